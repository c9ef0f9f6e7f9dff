// sealvane remove: the NAMEs given out of the archive.
#include "cli_paths.h"
#include "console_callback.h"
#include "console_change.h"
#include "console_opening.h"
#include "named_entries.h"
#include "operation_commands.h"
#include "operations/remove.h"

OperationResult RemoveCommand(const ConsoleRun& run) {
    const std::string archivePath = AbsolutePath(run.request.archive);
    CPayloadArchive archive;
    // Opening may end failed, with a wrong pass phrase or cancelled; any result but Done becomes
    // the command's own result.
    const OpenOutcome opened = OpenForCommand(archivePath, run.engine, archive, run.console, run.ui, run.passPhrase);
    if (opened.result != OperationResult::Done) return opened.result;
    if (run.console.Stopped()) return OperationResult::Cancelled;

    // The entry indexes start empty and are filled by NamedEntries from the operands; when it
    // returns false, the command fails before RemoveEntries runs.
    RemoveRequest request{archivePath, {}, opened.identity};
    if (!NamedEntries(run.request, opened.entries, run.console, request.entryIndexes)) return OperationResult::Failed;
    ConsoleRemoval removal(run.console, run.ui, archivePath);
    const ChangeOutcome outcome = RemoveEntries(request, run.engine, archive, removal);
    // The modified-archive notice is held and only said once the run ends with exit code 0.
    if (outcome.result == OperationResult::Done) run.console.SayOnSuccess(ARCHIVE_MODIFIED_TEXT);
    return outcome.result;
}
