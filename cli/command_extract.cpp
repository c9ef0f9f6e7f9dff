// sealvane extract: every file, or the NAMEs given, into the output folder.
#include "cli_paths.h"
#include "command_runner.h"
#include "console_host.h"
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
    window_.OnCreateAction();  // the Create button reads "Extract" on an opened archive
    window_.JoinWorker();
    return !outcome_.Failed();
}
