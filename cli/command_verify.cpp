// sealvane verify: the archive's tail, file fingerprint and directory, without a pass phrase.
#include <cstdio>

#include "bindings/enginebindings.h"
#include "cli_paths.h"
#include "console_callback.h"
#include "console_opening.h"
#include "operation_commands.h"
#include "operations/verify.h"

OperationResult VerifyCommand(const ConsoleRun& run) {
    const std::string archivePath = AbsolutePath(run.request.archive);
    // A missing path or one that is not a regular file fails before the engine is used.
    if (!ArchiveFileIsThere(archivePath, run.console)) return OperationResult::Failed;
    ConsoleOpening checks(run.console, run.ui, run.passPhrase);
    const OperationResult result = VerifyArchive(archivePath, run.engine, checks);
    if (result != OperationResult::Done) return result;
    // The OK line goes to stdout, apart from the stderr messages, and names the archive as it was
    // typed, not its absolute path.
    std::printf("%s: OK\n", run.request.archive.c_str());
    // When the OK line cannot be flushed, the run fails rather than returning Done.
    if (std::fflush(stdout) != 0) return OperationResult::Failed;
    return OperationResult::Done;
}
