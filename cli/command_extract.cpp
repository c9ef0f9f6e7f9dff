// sealvane extract: every file, or the NAMEs given, into the output folder.
#include "cli_paths.h"
#include "command_runner.h"
#include "console_host.h"
#include "interrupt.h"
#include "platform/files.h"
#include "run_outcome.h"
#include "window/tessarindlg.h"

bool CommandRunner::Extract() {
    if (!OpenArchive() || !NotInterrupted()) return false;
    if (!request_.operands.empty()) {
        if (!SelectNamedRows()) return false;
    } else {
        for (int row = 0; row < window_.list.RowCount(); ++row) window_.list.SetSelected(row, false);
    }
    const std::string output = AbsolutePath(request_.outputFolder);
    if (!plat::CreateFolderTree(output)) {
        host_.Fail("cannot create the folder " + request_.outputFolder);
        return false;
    }
    DialogAnswers answers;
    answers.folder = output;
    host_.Expect(std::move(answers));
    // Named files are extracted on this thread without a progress window: Ctrl-C and an
    // answer of end of input stop them before the next file.
    host_.SetStopFlag(&window_.stopSelected);
    SetInterruptTarget(&window_.stopSelected);
    window_.OnCreateAction();  // the Create button reads "Extract" on an opened archive
    window_.JoinWorker();
    ClearInterruptTarget(&window_.stopSelected);
    host_.SetStopFlag(nullptr);
    return !outcome_.Failed() && !Interrupted();
}
