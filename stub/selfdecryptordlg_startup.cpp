// The start-up sequence: the archive at the end of the program's own file, the private
// folder, the two libraries, the integrity check and the pass phrase.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "stub/selfdecryptordlg.h"

namespace {

constexpr int MAX_PROMPTS = 3;
constexpr char WORK_SUBFOLDER[] = "work/";

// The names the builder gives the two libraries, entries 0 and 1.
constexpr const char* SUPPORT_LIBRARIES[2] = {ENGINE_LIBRARY, COMPRESSION_LIBRARY};

// Messages of an OK button alone, kept to be shown later.
class DeferredMessages : public UiHost {
public:
    struct Message {
        std::string text;
        std::string caption;
        MsgIcon icon;
    };
    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons, MsgIcon icon) override {
        messages.push_back({text, caption, icon});
        return MsgAnswer::Ok;
    }
    std::vector<Message> messages;
};

}  // namespace

bool CSelfDecryptorDlg::Start() {
    prompts_ = 0;
    if (!FillFileList() || !MakeWorkFolder() || !ExtractSupportLibraries() || !CheckIntegrity() ||
        !PassPhraseLoop() || engine_.UnwrapSessionKey() != 0) {
        End();
        return false;
    }
    return true;
}

bool CSelfDecryptorDlg::MakeWorkFolder() {
    if (!plat::FolderExists(tempFolder_)) {
        ui_.MessageBox("Couldn't find the temp folder", "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    // Made at construction, so that the libraries' folder is fixed before anything runs.
    if (private_.Path().empty()) {
        ui_.MessageBox("Couldn't create temproary file", "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    const std::string work = private_.Path() + WORK_SUBFOLDER;
    if (mkdir(work.c_str(), 0700) != 0) {
        ui_.MessageBox("Unable to create a temp folder", "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    engine_.workFolder = work;
    return true;
}

bool CSelfDecryptorDlg::ExtractSupportLibraries() {
    const int count = archive_.GetEntryCount();
    if (count <= 2) ui_.MessageBox("Archive contains no files", "", MsgButtons::Ok, MsgIcon::None);
    // Without both libraries nothing can be checked or decrypted.
    if (count < 2) return false;
    for (int index = 0; index < 2; ++index) {
        // Only the two names the builder gives: an entry 0 or 1 under another name would
        // otherwise place a file of its choosing beside the libraries.
        if (archive_.GetEntry(index).name != SUPPORT_LIBRARIES[index]) continue;
        archive_.ExtractEntry(index, archivePath_, private_.Path());
    }
    // A library that is missing now is reported by the first binding that loads it.
    return true;
}

bool CSelfDecryptorDlg::CheckIntegrity() {
    // The check's messages are kept until its window has gone, so that no box of the
    // check can end up hidden behind it; each is then shown as the check gave it.
    DeferredMessages deferred;
    CEngineBindings checker(deferred, BindingFlavour::SelfDecryptor, engine_.LibraryFolder());
    checker.openedArchivePath = archivePath_;
    std::copy(std::begin(engine_.storedFileFingerprint), std::end(engine_.storedFileFingerprint),
              checker.storedFileFingerprint);
    checkRunning_.store(1);
    int result = -1;
    std::thread worker([this, &checker, &result] {
        result = checker.VerifyArchiveFingerprint();
        checkRunning_.store(0);
    });
    ui_.RunWaitDialog(checkRunning_);
    worker.join();
    for (const auto& message : deferred.messages) ui_.MessageBox(message.text, message.caption, MsgButtons::Ok, message.icon);
    // A damaged file is not read any further: nothing is extracted from it.
    if (result != 0) return false;
    if (!compressionHold_) compressionHold_ = plat::LoadLibrary(engine_.LibraryPath(COMPRESSION_LIBRARY));
    return true;
}

int CSelfDecryptorDlg::VerifyPassPhrase() {
    std::string typed;
    if (ui_.AskPassPhrase(typed) != DIALOG_OK) return -2;
    engine_.passPhrase = typed;
    std::fill(typed.begin(), typed.end(), '\0');
    if (engine_.DerivePassPhraseKeys() != 0) return -1;
    return std::memcmp(engine_.computedPassPhraseFingerprint, archive_.PassPhraseFingerprint(),
                       FINGERPRINT_LENGTH) == 0
               ? 0
               : -1;
}

bool CSelfDecryptorDlg::PassPhraseLoop() {
    for (;;) {
        ++prompts_;
        const int result = VerifyPassPhrase();
        if (result == 0) return true;
        if (result == -2) {
            promptCancelled_ = true;
            return false;
        }
        if (prompts_ >= MAX_PROMPTS) {
            ui_.MessageBox("Sorry,Incorrect passphrase", "", MsgButtons::Ok, MsgIcon::None);
            return false;
        }
        ui_.MessageBox("Incorrect passphrase,Please try again", "", MsgButtons::Ok, MsgIcon::None);
    }
}
