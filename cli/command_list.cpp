// sealvane list: one line per user file of the archive.
#include <cstdio>

#include "archive/entryname.h"
#include "archive/sefileinfo.h"
#include "bindings/enginebindings.h"
#include "cli_paths.h"
#include "console_callback.h"
#include "console_opening.h"
#include "listed_name.h"
#include "operations/algorithmnames.h"
#include "operation_commands.h"
#include "progress_bar.h"
#include "terminal.h"

namespace {

const char* YesNo(bool on) { return on ? "yes" : "no"; }

}  // namespace

// Opens the archive by its absolute path and prints one tab-separated row per entry. Each row
// holds the printable name, the algorithm text, yes or no for compression, storedSize as an
// unsigned number, and yes or no for deleting the original.
OperationResult ListCommand(const ConsoleRun& run) {
    CPayloadArchive archive;
    const OpenOutcome opened =
        OpenForCommand(AbsolutePath(run.request.archive), run.engine, archive, run.console, run.ui, run.passPhrase);
    if (opened.result != OperationResult::Done) return opened.result;

    // The header line is printed only on a terminal, so redirected output holds data rows alone.
    if (StdoutIsTerminal()) std::printf("NAME\tALGORITHM\tCOMPRESSED\tSIZE\tDELETE-ORIGINAL\n");
    for (const ListedEntry& entry : opened.entries) {
        std::printf("%s\t%s\t%s\t%u\t%s\n", PrintableText(ListedName(entry.name, entry.flags)).c_str(),
                    AlgorithmText(entry.flags), YesNo(entry.flags & FLAG_COMPRESSED), entry.storedSize,
                    YesNo(entry.flags & FLAG_DELETE_ORIGINAL));
    }
    // The printf results are never checked, so a write error is caught here by flushing and
    // testing the stream, and reported as a failed command.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        run.console.Fail("cannot write the list to standard output");
        return OperationResult::Failed;
    }
    return OperationResult::Done;
}
