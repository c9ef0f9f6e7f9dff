// Reopening an archive another program changed since the window read it.
#include "bindings/changemessages.h"
#include "window/tessarindlg.h"

namespace {

constexpr char ERROR_CAPTION[] = "Error Occured";

}  // namespace

void CTessarinDlg::ReportArchiveChangedElsewhere() {
    archiveChangedElsewhere_.store(1);
    ui.MessageBox(ArchiveChangedText(openedArchivePath), ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
}

bool CTessarinDlg::OfferReopen() {
    // Asked once, and never while a worker still runs.
    if (IsBusy() || archiveChangedElsewhere_.exchange(0) == 0) return false;
    if (ui.MessageBox("Open " + openedArchivePath + REOPEN_QUESTION_END, "Quorvel Sealvane",
                      MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    ReopenArchive();
    return Mode() == WindowMode::OpenedArchive;
}

void CTessarinDlg::ReopenArchive() {
    const std::string path = openedArchivePath;
    ResetWindow();
    SetTitle(TITLE_AFTER_OPEN + FileNamePart(path));
    openedArchivePath = path;
    OpenCurrentArchive();
}

bool CTessarinDlg::ArchiveChangedElsewhere() const { return archiveChangedElsewhere_.load() != 0; }
