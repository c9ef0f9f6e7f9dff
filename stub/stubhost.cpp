/*
 * Implements the self-decryptor's UiHost on top of the shared FLTK host: message boxes, the
 * pass-phrase prompt, the progress window and the about box. The dialogs are built inside
 * RunOnUiThread, so their FLTK widgets are created on the UI thread even when a worker asks for
 * them. With the echo environment variable set, message and event lines also go to standard error.
 */
#include "stub/stubhost.h"

#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"
#include "stub/stubaboutdlg.h"
#include "stub/stubpassphrasedlg.h"
#include "stub/stubprogressdlg.h"
#include "stub/stubsettings.h"

namespace {

// One line: line breaks shown as "\n".
std::string OneLine(const std::string& text) {
    std::string line;
    // Keeps each echoed message on a single stderr line.
    for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    return line;
}

}  // namespace

std::string StubProgramTitle(const std::string& programPath) {
    const std::string name = plat::FileNameOf(programPath);
    const auto dot = name.rfind('.');
    // Drops the last extension but keeps a name with no dot or only a leading dot: "a.b.exe" gives
    // "a.b", and ".cfg" stays ".cfg".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void EchoEventForTests(const std::string& what) {
    if (!std::getenv(STUB_ECHO_MESSAGES_VARIABLE)) return;
    std::fprintf(stderr, "event: %s\n", what.c_str());
    std::fflush(stderr);
}

MsgAnswer StubHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                               MsgIcon icon) {
    if (std::getenv(STUB_ECHO_MESSAGES_VARIABLE)) {
        // An empty caption is echoed as the program title.
        std::fprintf(stderr, "message: %s: %s\n", OneLine(caption.empty() ? ProgramTitle() : caption).c_str(),
                     OneLine(text).c_str());
        std::fflush(stderr);
    }
    return FltkHost<UiHost>::MessageBox(text, caption, buttons, icon);
}

int StubHost::AskPassPhrase(std::string& passPhrase) {
    int result = DIALOG_CANCEL;
    RunOnUiThread([&] {
        CStubPassPhraseDlg dialog;
        result = dialog.DoModal();
        // The pass phrase is copied out only when OK is pressed.
        if (result == DIALOG_OK) passPhrase = dialog.PassPhrase();
    });
    return result;
}

void StubHost::ShowProgress(CProgressModel& progress) {
    FltkHost<UiHost>::ShowProgress(progress);
    RunOnUiThread([&] {
        CProgressDlg* window = ProgressWindow();
        if (!window || !OwnerWindow()) return;
        // Named apart from the message boxes, which carry the program's title alone.
        window->copy_label((ProgramTitle() + " - Extracting").c_str());
        CStubProgressDlg::Place(*window, *OwnerWindow());
    });
}

void StubHost::ShowAbout() {
    RunOnUiThread([&] {
        CStubAboutDlg about(*this);
        about.DoModal();
    });
}
