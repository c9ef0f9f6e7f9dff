/*
 * Writes a self-decrypting file into the test's scratch folder. User files become stored entries
 * through a HandArchive, the two support libraries go first, and stub bytes prefix the archive
 * written to program. Window then builds the self-decryptor over that file. Listing gives a sorted
 * relative view of a folder for comparing what extraction produced.
 */
#include "stub_fixture.h"

#include <algorithm>
#include <filesystem>

#include "archive/sefileinfo.h"
#include "platform/files.h"
#include "stub_archives.h"
#include "test_files.h"

namespace stub_test {

std::string StoredName(const UserFile& file) {
    std::string name = file.folderPart + file.fileName;
    if (file.flags & FLAG_COMPRESSED) name += ".gz";
    if (file.flags & FLAG_ALGORITHMS) name += ".~en";
    return name;
}

std::string RelativePath(const UserFile& file) {
    std::string folder = file.folderPart.empty() ? "" : file.folderPart.substr(1);
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder + file.fileName;
}

bool StubTest::WriteSelfDecryptingFile(const std::vector<UserFile>& files) {
    // A fresh archive for each call, so the entries stored here and the archive written below
    // share one session key.
    hand = std::make_unique<HandArchive>(SEALVANE_BIN_DIR, PASS_PHRASE, scratch / "handwork/");
    std::vector<HandEntry> entries;
    for (const auto& file : files) {
        const std::string stored = hand->Store(file.content, file.flags);
        // Only flagged files need stored bytes; an unflagged file goes in as its plain content.
        if (file.flags != 0 && stored.empty()) return false;
        entries.push_back({StoredName(file), file.flags ? stored : file.content, file.flags});
    }
    return WriteSelfDecryptingFile(entries);
}

bool StubTest::WriteSelfDecryptingFile(const std::vector<HandEntry>& userEntries) {
    if (!hand) hand = std::make_unique<HandArchive>(SEALVANE_BIN_DIR, PASS_PHRASE, scratch / "handwork/");
    std::vector<HandEntry> entries = SupportLibraryEntries();
    // A library that could not be read comes back empty, and then nothing is written.
    if (entries[0].stored.empty() || entries[1].stored.empty()) return false;
    entries.insert(entries.end(), userEntries.begin(), userEntries.end());
    plat::CreateFolderTree(temp);
    // Taking sizeof minus one leaves out the literal's terminating NUL.
    return hand->Write(program, entries, std::string(STUB_BYTES, sizeof STUB_BYTES - 1));
}

CSelfDecryptorDlg& StubTest::Window() {
    plat::CreateFolderTree(temp);
    if (!window) window = std::make_unique<CSelfDecryptorDlg>(ui, program, program, temp);
    return *window;
}

bool StubTest::StartWithPassPhrase() {
    ui.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
    const bool ready = Window().Start();
    Window().destinationFolder = destination;
    return ready;
}

std::vector<std::string> StubTest::Listing(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return found;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::string relative = std::filesystem::relative(it->path(), folder, error).string();
        if (it->is_directory(error)) relative += "/";
        found.push_back(relative);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace stub_test
