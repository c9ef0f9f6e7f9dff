// sealvane extract: every file, or the NAMEs given, into the output folder.
#include "cli_paths.h"
#include "console_callback.h"
#include "console_extraction.h"
#include "console_opening.h"
#include "named_entries.h"
#include "operation_commands.h"
#include "operations/archiverows.h"
#include "operations/creationreport.h"
#include "platform/files.h"

OperationResult ExtractCommand(const ConsoleRun& run) {
    const std::string archivePath = AbsolutePath(run.request.archive);
    CPayloadArchive archive;
    const OpenOutcome opened = OpenForCommand(archivePath, run.engine, archive, run.console, run.ui, run.passPhrase);
    if (opened.result != OperationResult::Done) return opened.result;
    if (run.console.Stopped()) return OperationResult::Cancelled;

    ExtractRequest request;
    request.archivePath = archivePath;
    request.archiveIdentity = opened.identity;
    request.firstEntry = FirstUserEntry(archivePath);
    const bool named = !run.request.operands.empty();
    if (named) {
        if (!NamedEntries(run.request, opened.entries, run.console, request.entries)) return OperationResult::Failed;
    } else {
        request.everyEntry = true;
    }
    const std::string output = AbsolutePath(run.request.outputFolder);
    if (!plat::CreateFolderTree(output)) {
        run.console.Fail("cannot create the folder " + run.request.outputFolder);
        return OperationResult::Failed;
    }
    request.destinationFolder = output;
    request.overwrite =
        run.request.overwrite == OverwriteOption::Overwrite ? OverwritePolicy::Replace : OverwritePolicy::Ask;
    // Named files are extracted one after another, as they are asked for.
    request.threads = named ? 1 : RunThreads(run.request.threads);

    const int count = named ? static_cast<int>(request.entries.size()) : static_cast<int>(opened.entries.size());
    // Every file shows the progress line; named files are extracted quietly.
    ConsoleExtraction extraction(run.console, run.ui, count, !named);
    OperationResult result = ExtractEntries(run.engine, request, extraction);
    run.console.EndProgress();
    if (result == OperationResult::Cancelled && !named) SayProcessCancelled(run.ui);
    // A file kept at the person's word is no failure.
    if (result == OperationResult::Partly && run.console.Reported().empty()) result = OperationResult::Done;
    // Said only when every named file came out.
    if (result == OperationResult::Done && named && !extraction.KeptAny()) run.console.SayOnSuccess(EXTRACTION_DONE_TEXT);
    return result;
}
