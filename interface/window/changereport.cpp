#include "window/changereport.h"

#include "archive/archivelock.h"
#include "bindings/changemessages.h"
#include "platform/systemreason.h"
#include "window/tessarindlg.h"

namespace {

constexpr char ERROR_CAPTION[] = "Error Occured";

}  // namespace

WindowChangeReport::WindowChangeReport(CTessarinDlg& window, std::string archivePath, bool opened)
    : window_(window), archivePath_(std::move(archivePath)), opened_(opened) {}

void WindowChangeReport::Failed(const OperationFailure& failure) {
    if (OwnFailure(failure)) return;
    UiHost& ui = window_.ui;
    const std::string& path = archivePath_;
    if (step_ == ChangeStep::Lock) {
        switch (failure.kind) {
            case FailureKind::ArchiveLocked:
                ui.MessageBox(ArchiveBusyText(path), ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return;
            case FailureKind::ArchiveNotWritten:
                ui.MessageBox(LockFailureText(path, failure.path, failure.systemError), ERROR_CAPTION,
                              MsgButtons::Ok, MsgIcon::Stop);
                return;
            case FailureKind::ArchiveChangedElsewhere:
                if (opened_)
                    window_.ReportArchiveChangedElsewhere();
                else
                    ui.MessageBox(path + " was changed by another program while this archive was being made; "
                                         "nothing was written. Create it again.",
                                  ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return;
            default: break;
        }
    }
    if (step_ == ChangeStep::Place) {
        // The messages name the file the new archive was renamed to.
        const std::string target = ResolveArchiveTarget(path);
        std::string text = "Couldn't create " + target;
        if (failure.kind == FailureKind::ArchiveNotWritten)
            text = plat::WithSystemReason(text, failure.systemError);
        else if (failure.path == target)
            text += ":\nanother file took its name as the new archive was renamed there";
        else
            text += ":\n" + failure.path + " was replaced by another file before it could be renamed; " + target +
                    " was left as it was";
        ui.MessageBox(text, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::None);
    }
}
