// What every change of an archive on disk shares: the change lock beside the archive with
// the check that the archive is still the one read, reopening an archive another program
// changed, and destroying the originals the new archive holds.
#include <cerrno>

#include "archive/archivelock.h"
#include "platform/destroyfile.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "window/tessarindlg.h"

namespace {

constexpr char ERROR_CAPTION[] = "Error Occured";
constexpr char CHANGED_TEXT[] = " was changed by another program since it was opened; open it again.";

}  // namespace

bool CTessarinDlg::BeginArchiveChange(CArchiveChangeLock& lock, const std::string& path,
                                      const plat::FileIdentity& whenRead, bool opened) {
    switch (lock.Acquire(path)) {
        case CArchiveChangeLock::Result::Locked: break;
        case CArchiveChangeLock::Result::Busy:
            ui.MessageBox(path + " is being changed by another program; try again.", ERROR_CAPTION, MsgButtons::Ok,
                          MsgIcon::Stop);
            return false;
        case CArchiveChangeLock::Result::Failed:
            ui.MessageBox(plat::WithSystemReason("Couldn't lock " + path + " for the change", lock.Error()),
                          ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
            return false;
    }
    // Temporary archives of changes that were killed go now, under the lock.
    lock.SweepTemporaryArchives();
    if (lock.ArchiveIsStill(whenRead)) return true;
    lock.Release();
    if (opened) {
        ReportArchiveChangedElsewhere();
    } else {
        ui.MessageBox(path + " was changed by another program while this archive was being made; nothing was "
                             "written. Create it again.",
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
    }
    return false;
}

void CTessarinDlg::ReportArchiveChangedElsewhere() {
    archiveChangedElsewhere_.store(1);
    ui.MessageBox(openedArchivePath + CHANGED_TEXT, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
}

bool CTessarinDlg::OfferReopen() {
    if (archiveChangedElsewhere_.exchange(0) == 0 || IsBusy()) return false;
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

void CTessarinDlg::DestroyArchivedOriginals(const std::vector<ArchivedOriginal>& originals,
                                            CProgressModel* progress) {
    std::string otherLinks;
    for (const ArchivedOriginal& original : originals) {
        if (progress) progress->SetFileLabel(original.path);
        const plat::DestroyResult result = plat::DestroyFileByIdentity(original.path, original.identity);
        std::string kept;
        switch (result.outcome) {
            case plat::DestroyOutcome::Destroyed: break;
            case plat::DestroyOutcome::OtherLinksRemain: otherLinks += "\n" + original.path + OTHER_LINKS_TEXT; break;
            case plat::DestroyOutcome::Changed:
                kept = original.path + " was changed after it was archived; it was kept.";
                break;
            case plat::DestroyOutcome::NotOwned:
                kept = original.path + " belongs to another user; it was kept.";
                break;
            case plat::DestroyOutcome::NotRegularFile:
                kept = original.path + " is not a regular file (a link, a folder or a special file); it was kept.";
                break;
            case plat::DestroyOutcome::Missing:
                kept = plat::WithSystemReason("Error Occured:Couldn't delete " + original.path, result.error);
                break;
            case plat::DestroyOutcome::Failed:
                kept = plat::WithSystemReason("Error Occured:Couldn't delete " + original.path, result.error);
                break;
        }
        if (!kept.empty()) ui.MessageBox(kept, "Error", MsgButtons::Ok, MsgIcon::None);
        if (progress) progress->StepFile();
    }
    if (!otherLinks.empty())
        ui.MessageBox(otherLinks.substr(1), "Delete Original", MsgButtons::Ok,
                      MsgIcon::Information);
}
