// Construction, the list of files, the simple commands and the end of the window.
#include "stub/selfdecryptordlg.h"

#include <algorithm>
#include <cctype>

#include "archive/entryname.h"
#include "bindings/workfolder.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "stub/destinationsafety.h"

const char* const STUB_COLUMN_HEADERS[3] = {
    "File Name   ",
    "Size (Bytes..)                    ",
    "Path                               ",
};

std::string StubTooltip(int control) {
    switch (control) {
        case IDC_HELP: return "Shows help for this self-decryptor";
        case IDC_ABOUT: return "Displays About Dialog box";
        case IDC_EXTRACT: return "Extracts and Decrypts the Selected files in the list control";
        case IDC_EXTRACT_ALL: return "Extracts and Decrypts all the files inside this exe";
        case IDC_EXIT: return "To Quit";
        case IDC_BROWSE: return "To Browse the target directory";
        default: return "";
    }
}

namespace {

// The folder's path, or a path no library can be loaded from when it could not be made
// (never "", which would mean loading by bare name).
void CreatePrivateFolder(CPrivateFolder& folder, const std::string& tempFolder) {
    if (tempFolder.empty()) return;
    // Whatever an earlier run could not clean up goes first.
    SweepDeadWorkFolders(tempFolder);
    folder.Create(tempFolder);
}

// A name of its own for each window's libraries in memory.
std::string NewLibraryTag() {
    static std::atomic<int> windows{0};
    return "stub" + std::to_string(++windows) + "/";
}

}  // namespace

CSelfDecryptorDlg::CSelfDecryptorDlg(UiHost& ui, std::string archivePath, std::string programPath,
                                     std::string tempFolder, std::string homeFolder)
    : ui_(ui),
      archivePath_(std::move(archivePath)),
      programPath_(std::move(programPath)),
      // Never a folder where another user could rename the private folder and put theirs.
      tempFolder_(SafeTemporaryFolder(tempFolder.empty() ? plat::TempFolder() : tempFolder)),
      libraryTag_(NewLibraryTag()),
      engineMessages_(ui),
      // The libraries are only ever reached in memory, never through a file.
      engine_(engineMessages_, BindingFlavour::SelfDecryptor, plat::kMemoryLibraryFolder + libraryTag_) {
    CreatePrivateFolder(private_, tempFolder_);
    engineMessages_.SetFolders(private_.Path(), tempFolder_);
    engineMessages_.SetDamagedLine(DamagedFileLine());
    // A folder of the person's own, never a shared one.
    destinationFolder = DefaultDestination(programPath_, homeFolder.empty() ? HomeFolder() : homeFolder);
    engine_.SetOpenedArchivePath(archivePath_);
}

CSelfDecryptorDlg::~CSelfDecryptorDlg() { End(); }

int CSelfDecryptorDlg::EntryForRow(int row) const {
    if (row < 0 || row >= RowCount()) return -1;
    return RowCount() - row + 1;
}

bool CSelfDecryptorDlg::FillFileList() {
    rows_.clear();
    if (archive_.ReadDirectory(archivePath_) != ARCHIVE_SUCCESS) {
        ui_.MessageBox("Archive contains No files Inside\n" + DamagedFileLine(), "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    engine_.SetWrappedKeyRead(archive_.WrappedSessionKey());
    engine_.SetStoredFileFingerprint(archive_.StoredFileFingerprint());
    // Newest entry first.
    rows_.reserve(static_cast<size_t>(std::max(archive_.GetEntryCount() - 2, 0)));
    for (int i = archive_.GetEntryCount() - 1; i >= 2; --i) {
        const PayloadEntry entry = archive_.GetEntry(i);
        StubRow row;
        row.fileName = DisplayName(entry.name, entry.flags);
        row.size = std::to_string(entry.storedSize);
        row.folder = DisplayFolder(entry.name);
        const auto dot = row.fileName.rfind('.');
        row.extension = dot == std::string::npos ? row.fileName : row.fileName.substr(dot);
        row.entry = i;
        rows_.push_back(std::move(row));
    }
    return true;
}

bool CSelfDecryptorDlg::Browse() {
    if (Busy()) return false;
    const std::string folder = ui_.ChooseFolder("Select Folder", "Extract to the folder ", "");
    if (folder.empty()) return false;
    destinationFolder = folder;
    return true;
}

std::string CSelfDecryptorDlg::HelpText() const {
    std::string name = plat::FileNameOf(programPath_);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return "To Extract all the files in \"" + name +
           "\" Press \"Extract All\"\n Instead of extracting all the files ,you may select the files you "
           "want and click \"Extract\"\n\n You may select the folder where you want to extract files by "
           "pressing the Browse button\n This folder will be created if it doesn't exist ";
}

void CSelfDecryptorDlg::Help() { ui_.MessageBox(HelpText(), STUB_HELP_CAPTION, MsgButtons::Ok, MsgIcon::None); }

void CSelfDecryptorDlg::About() { ui_.ShowAbout(); }

bool CSelfDecryptorDlg::CommandEnabled(int control) const {
    if (control == IDC_EXIT) return true;
    if (Busy()) return false;
    if (control == IDC_EXTRACT || control == IDC_EXTRACT_ALL) return RowCount() > 0;
    return true;
}

void CSelfDecryptorDlg::CancelExtraction() {
    if (progress_) progress_->RequestCancel();
}

void CSelfDecryptorDlg::End() {
    if (Busy()) CancelExtraction();
    // Secrets go first; the folder with the libraries and any working copy after them.
    engine_.WipeSecrets();
    engine_.SetWorkFolder("");
    private_.Remove();
    ended_ = true;
}
