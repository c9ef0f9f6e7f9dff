#include "operations/openingreport.h"

#include "bindings/changemessages.h"
#include "port/uihost.h"

namespace {

constexpr char NOT_AN_ARCHIVE_TEXT[] = "Not a valid Encrypted File";
constexpr char NO_FILES_TEXT[] = "Archive contains No files Inside";
constexpr char CORRUPTED_TEXT[] = "Corrupted File..";
constexpr char READ_FAILED_TEXT[] = "Internal Error..";

void Say(UiHost& ui, const std::string& text) { ui.MessageBox(text, "", MsgButtons::Ok, MsgIcon::None); }

}  // namespace

void OpeningReport::WaitWhileChecking(const std::atomic<int>& running) { ui_.RunWaitDialog(running); }

bool OpeningReport::AskPassPhrase(std::string& passPhrase) { return ui_.AskPassPhrase(passPhrase) == DIALOG_OK; }

void OpeningReport::WrongPassPhrase(int attempt, int attempts) {
    Say(ui_, attempt < attempts ? "Incorrect passphrase,Please try again" : "Sorry,Incorrect passphrase");
}

void OpeningReport::Failed(const OperationFailure& failure) {
    switch (failure.kind) {
        case FailureKind::ArchiveUnreadable:
            // A file that cannot be read is not damaged: the message says which file and why.
            Say(ui_, (step_ == OpenStep::Tail ? std::string(READ_FAILED_TEXT) + "\n" : std::string()) +
                         UnreadableArchiveText(failure.path, failure.systemError));
            break;
        case FailureKind::NotAnArchive: Say(ui_, NOT_AN_ARCHIVE_TEXT); break;
        case FailureKind::ArchiveDamaged:
            // The engine has said so about the fingerprint.
            if (step_ != OpenStep::Fingerprint) Say(ui_, CORRUPTED_TEXT);
            break;
        case FailureKind::ArchiveEmpty: Say(ui_, NO_FILES_TEXT); break;
        default: break;  // the bindings have shown their own text
    }
}
