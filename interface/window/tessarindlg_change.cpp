// What every change of an archive on disk shares: the change lock beside the archive with
// the check that the archive is still the one read, reopening an archive another program
// changed, and destroying the originals the new archive holds.
#include <cerrno>

#include "archive/archivelock.h"
#include "bindings/changemessages.h"
#include "platform/destroyfile.h"
#include "platform/systemreason.h"
#include "port/progressmodel.h"
#include "window/tessarindlg.h"

namespace {

constexpr char ERROR_CAPTION[] = "Error Occured";

}  // namespace

bool CTessarinDlg::BeginArchiveChange(CArchiveChangeLock& lock, const std::string& path,
                                      const plat::FileIdentity& whenRead, bool opened) {
    switch (lock.Acquire(path)) {
        case CArchiveChangeLock::Result::Locked: break;
        case CArchiveChangeLock::Result::Busy:
            ui.MessageBox(ArchiveBusyText(path), ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
            return false;
        case CArchiveChangeLock::Result::Failed:
        case CArchiveChangeLock::Result::Unusable:
            ui.MessageBox(LockFailureText(path, lock.LockPath(), lock.Error()), ERROR_CAPTION, MsgButtons::Ok,
                          MsgIcon::Stop);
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

void CTessarinDlg::DestroyArchivedOriginals(const std::vector<ArchivedOriginal>& originals,
                                            const std::string& archivePath, CProgressModel* progress) {
    std::string otherLinks;
    for (const ArchivedOriginal& original : originals) {
        if (progress) progress->SetFileLabel(original.path);
        // Only a file the archive in place gives back byte for byte is destroyed.
        const int readBack = original.digested ? engine.EntryDecodesTo(archivePath, original.entryIndex, original.digest)
                                               : -1;
        std::string text;
        if (readBack == 1) {
            // The archive gives back other bytes than the digest taken while reading it.
            text = original.path + " changed while it was being archived; it was not deleted";
        } else if (readBack != 0) {
            text = original.path + (original.digested
                                        ? " could not be read back from the archive to check it; it was not deleted"
                                        : " could not be read again to check it; it was not deleted");
        } else {
            const plat::DestroyResult result = plat::DestroyFileByIdentity(original.path, original.identity);
            text = DestroyOutcomeText(original.path, result);
            if (result.outcome == plat::DestroyOutcome::OtherLinksRemain) {
                otherLinks += "\n" + text;
                text.clear();
            }
        }
        if (!text.empty()) ui.MessageBox(text, "Error", MsgButtons::Ok, MsgIcon::None);
        if (progress) progress->StepFile();
    }
    if (!otherLinks.empty())
        ui.MessageBox(otherLinks.substr(1), "Delete Original", MsgButtons::Ok, MsgIcon::Information);
}

ArchivedOriginal CTessarinDlg::ReadOriginal(CEngineBindings& engine, const std::string& path, int entryIndex) {
    ArchivedOriginal original;
    original.path = path;
    original.entryIndex = entryIndex;
    original.digested = engine.DigestOriginal(path, original.digest, &original.identity) == 0;
    return original;
}
