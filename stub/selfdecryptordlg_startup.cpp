// The start-up sequence: the archive at the end of the program's own file, the integrity
// check, the private folder, the two libraries (loaded from memory) and the pass phrase.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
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

// The largest library the stub reads into memory.
constexpr uint32_t MAX_LIBRARY_SIZE = 256u << 20;

}  // namespace

bool CSelfDecryptorDlg::Start() {
    prompts_ = 0;
    // Nothing carried in the file is written or loaded before the file is known intact.
    if (!FillFileList() || !CheckIntegrity() || !MakeWorkFolder() || !ExtractSupportLibraries() ||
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
    // Made at construction, so that the folder is fixed before anything runs.
    if (private_.Path().empty()) {
        ui_.MessageBox("Couldn't create temproary file", "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    const std::string work = private_.Path() + WORK_SUBFOLDER;
    if (mkdir(work.c_str(), 0700) != 0) {
        ui_.MessageBox("Unable to create a temp folder", "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    engine_.SetWorkFolder(work);
    return true;
}

bool CSelfDecryptorDlg::ExtractSupportLibraries() {
    const int count = archive_.GetEntryCount();
    if (count <= 2) ui_.MessageBox("Archive contains no files", "", MsgButtons::Ok, MsgIcon::None);
    // Without both libraries nothing can be checked or decrypted.
    if (count < 2) return false;
    for (int index = 0; index < 2; ++index) {
        // Only the two names the builder gives.
        const PayloadEntry entry = archive_.GetEntry(index);
        if (entry.name != SUPPORT_LIBRARIES[index] || entry.storedSize > MAX_LIBRARY_SIZE) continue;
        // Kept in memory for the whole run, loaded once from there: no file of it exists
        // that anybody could replace or read.
        std::vector<unsigned char> bytes;
        if (ownFile_.ReadBytes(entry.dataOffset, entry.storedSize, bytes))
            plat::LoadLibraryFromMemory(libraryTag_ + entry.name, bytes.data(), bytes.size());
    }
    // A library that is missing now is reported by the first binding that calls it.
    return true;
}

std::string CSelfDecryptorDlg::DamagedFileLine() const {
    return "\"" + plat::FileNameOf(programPath_) +
           "\" looks damaged or incompletely downloaded. Please get the file again.";
}

bool CSelfDecryptorDlg::CheckIntegrity() {
    // The fingerprint is computed by the program's own code, on a worker thread while the
    // wait dialog is up, through the descriptor the rest of the run reads from.
    FingerprintCheck result = FingerprintCheck::Unreadable;
    const bool opened = ownFile_.Open(archivePath_, archive_.ReadIdentity());
    checkRunning_.store(1);
    std::thread worker([this, opened, &result] {
        if (opened) result = ownFile_.CheckFingerprint();
        checkRunning_.store(0);
    });
    ui_.RunWaitDialog(checkRunning_);
    worker.join();
    switch (result) {
        case FingerprintCheck::Intact: return true;
        case FingerprintCheck::TooShort:
            ui_.MessageBox("Couldn't Decrypt this File\n" + DamagedFileLine(), "", MsgButtons::Ok, MsgIcon::None);
            return false;
        case FingerprintCheck::Changed:
        case FingerprintCheck::Unreadable: break;
    }
    ui_.MessageBox("Correcpted File:\n" + DamagedFileLine(), "", MsgButtons::Ok, MsgIcon::Stop);
    return false;
}

int CSelfDecryptorDlg::VerifyPassPhrase() {
    std::string typed;
    if (ui_.AskPassPhrase(typed) != DIALOG_OK) return -2;
    engine_.SetPassPhrase(typed);
    std::fill(typed.begin(), typed.end(), '\0');
    if (engine_.DerivePassPhraseKeys() != 0) return -1;
    return std::memcmp(engine_.PassPhraseFingerprint(), archive_.PassPhraseFingerprint(),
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
