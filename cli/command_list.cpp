// sealvane list: one line per user file of the archive.
#include <cstdio>

#include "command_runner.h"
#include "console_host.h"
#include "progress_bar.h"
#include "run_outcome.h"
#include "window/tessarindlg.h"
#include "terminal.h"

namespace {

const char* YesNo(const ListCell& cell) {
    return cell.image == IMAGE_ON ? "yes" : "no";
}

}  // namespace

bool CommandRunner::List() {
    if (!OpenArchive()) return false;
    if (StdoutIsTerminal()) std::printf("NAME\tALGORITHM\tCOMPRESSED\tSIZE\tDELETE-ORIGINAL\n");
    const int rows = window_.list.RowCount();
    for (int row = 0; row < rows; ++row) {
        const ListRow r = window_.list.Row(row);
        std::printf("%s\t%s\t%s\t%s\t%s\n", PrintableText(RowName(row)).c_str(),
                    PrintableText(r.cells[COL_ALGORITHM].text).c_str(), YesNo(r.cells[COL_COMPRESS]),
                    r.cells[COL_SIZE].text.c_str(), YesNo(r.cells[COL_DELETE_ORIGINAL]));
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        host_.Fail("cannot write the list to standard output");
        return false;
    }
    return true;
}
