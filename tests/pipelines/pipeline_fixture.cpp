/*
 * Drives a main window through a scripted UI host and checks the archives it writes with outside
 * tools. Each fixture helper queues the host's answers first and then calls the window action that
 * will ask for them. Actions that run on a worker are followed by JoinWorker, so later checks see
 * the finished state. The free functions recompute what the engine should have stored: a
 * fingerprint, and decryption and decompression done by the openssl and gzip commands through a
 * temporary file, checked against entry bytes read straight from the archive file.
 */
#include "pipeline_fixture.h"

#include "bindings/workfolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "bindings/enginebindings.h"
#include "fingerprint_prefix.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "run_command.h"

namespace fs = std::filesystem;

// Unencrypted rows get ALGORITHM_NULL in the algorithm cell whatever spec.algorithm says.
void ApplyRowSpec(CFileListModel& list, int row, const RowSpec& spec) {
    list.SetCell(row, COL_ENCRYPT, spec.encrypt ? IMAGE_ON : IMAGE_OFF, "");
    list.SetCell(row, COL_ALGORITHM, IMAGE_NONE, spec.encrypt ? spec.algorithm : std::string(ALGORITHM_NULL));
    list.SetCell(row, COL_COMPRESS, spec.compress ? IMAGE_ON : IMAGE_OFF, "");
    list.SetCell(row, COL_DELETE_ORIGINAL, spec.deleteOriginal ? IMAGE_ON : IMAGE_OFF, "");
}

namespace {

// The file is deleted only after use returns, so the command can still read it; the result is
// whatever use returned.
std::string WithTempFile(const std::string& content, const std::function<std::string(const std::string&)>& use) {
    const std::string path = plat::CreateUniqueTempFile(plat::TempFolder(), "tool");
    WriteFile(path, content);
    const std::string result = use(path);
    std::remove(path.c_str());
    return result;
}

}  // namespace

std::string IndependentFingerprint(const std::string& archivePath) {
    const std::string archive = ReadFile(archivePath);
    // An archive of 16 bytes or less has nothing before its trailing fingerprint, so the result is
    // empty and cannot match. Otherwise, for a 100-byte archive, the hash covers the prefix
    // followed by the first 84 bytes.
    if (archive.size() <= 16) return std::string();
    return WithTempFile(std::string(vaskorn::kFingerprintPrefix, vaskorn::kFingerprintPrefixLength) +
                            archive.substr(0, archive.size() - 16),
                        [](const std::string& path) { return CommandOutput({"openssl", "dgst", "-md5", "-binary", path}); });
}

std::string Gunzip(const std::string& compressed) {
    return WithTempFile(compressed, [](const std::string& path) { return CommandOutput({"gzip", "-dc", path}); });
}

std::string DecodeIndependently(const std::string& stored, uint32_t flags, const uint8_t key[32]) {
    std::string plain = stored;
    if (flags & FLAG_ALGORITHMS) {
        // Stored bytes are ciphertext followed by a 4-byte plaintext length, and the ciphertext
        // must be whole 8-byte blocks: 28 stored bytes pass (24 + 4), while 27 or 3 give "".
        if (stored.size() < 4 || (stored.size() - 4) % 8 != 0) return std::string();
        const auto* tail = reinterpret_cast<const uint8_t*>(stored.data() + stored.size() - 4);
        // Little-endian: tail bytes 0x15 0x00 0x00 0x00 give a length of 21.
        const uint32_t length = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<uint32_t>(tail[3]) << 24;
        // The 32-byte key is cut into four 8-byte hex strings: the first is the IV, and the other
        // three build the cipher key.
        const std::string iv = ToHex(key, 8), x = ToHex(key + 8, 8), y = ToHex(key + 16, 8), z = ToHex(key + 24, 8);
        std::vector<std::string> cipher;
        // DES uses the second quarter alone, and DES-X and 3DES use the last three in order. Any
        // other flag set falls to the final branch, which puts the last quarter on both sides of
        // the third.
        if (flags & FLAG_DES) cipher = {"-des-cbc", "-provider", "legacy", "-provider", "default", "-K", x};
        else if (flags & FLAG_DESX) cipher = {"-desx-cbc", "-provider", "legacy", "-provider", "default", "-K", x + y + z};
        else if (flags & FLAG_3DES) cipher = {"-des-ede3-cbc", "-K", x + y + z};
        else cipher = {"-des-ede3-cbc", "-K", z + y + z};
        // With -nopad the output is exactly as long as the ciphertext. The length word is cut off
        // before decryption.
        plain = WithTempFile(stored.substr(0, stored.size() - 4), [&](const std::string& path) {
            std::vector<std::string> argv = {"openssl", "enc", "-d", "-nopad"};
            argv.insert(argv.end(), cipher.begin(), cipher.end());
            argv.insert(argv.end(), {"-iv", iv, "-in", path});
            return CommandOutput(argv);
        });
        // A failed command shows up as a size mismatch. A recorded length beyond the decrypted
        // bytes is rejected; otherwise the padding is cut, so 24 decrypted bytes with length 21
        // keep 21.
        if (plain.size() != stored.size() - 4 || length > plain.size()) return std::string();
        plain.resize(length);
    }
    // Decompression follows decryption and works on the trimmed plaintext; unencrypted entries
    // reach here unchanged.
    return (flags & FLAG_COMPRESSED) ? Gunzip(plain) : plain;
}

std::string StoredBytes(const std::string& archivePath, const PayloadEntry& entry) {
    const std::string bytes = ReadFile(archivePath);
    // The sum is done in 64 bits so a large offset plus size cannot wrap round past the check.
    if (static_cast<uint64_t>(entry.dataOffset) + entry.storedSize > bytes.size()) return std::string();
    return bytes.substr(entry.dataOffset, entry.storedSize);
}

bool WriteHandArchive(const std::string& path, const std::vector<HandEntry>& entries,
                      const std::string& libraryFolder, const std::string& passPhrase) {
    return HandArchive(libraryFolder, passPhrase).Write(path, entries);
}

void PipelineTest::SetUp() {
    ASSERT_FALSE(Root().empty());
    programFolder_ = Root() + "program/";
    ASSERT_TRUE(plat::CreateFolderTree(programFolder_));
    // The window loads its libraries from programFolder_, so copies of both built libraries go
    // there first; a missing one stops the test.
    const std::string bin = plat::WithTrailingSeparator(SEALVANE_BIN_DIR);
    for (const char* library : {ENGINE_LIBRARY, COMPRESSION_LIBRARY}) {
        std::error_code error;
        fs::copy_file(bin + library, programFolder_ + library, fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << "missing built library " << bin + library;
    }
    // A stand-in for the self-decryptor: the builder copies it byte for byte.
    stubBytes_ = "\x7f" "ELF stand-in stub\n" + PatternBytes(3000, 77);
    ASSERT_TRUE(WriteFile(programFolder_ + "pindrel10.exe", stubBytes_));
    chmod((programFolder_ + "pindrel10.exe").c_str(), 0755);

    // The window is built only after the folder is filled, since it is handed programFolder_.
    window_ = std::make_unique<CTessarinDlg>(ui_, programFolder_);
    ASSERT_TRUE(W().Initialise({}));
}

void PipelineTest::TearDown() {
    window_.reset();  // before the scratch folder goes
}

std::string PipelineTest::Source(const std::string& relative, const std::string& content) {
    const std::string path = SourceFolder() + relative;
    EXPECT_TRUE(WriteFile(path, content)) << path;
    return path;
}

std::string PipelineTest::NewFolder(const std::string& name) {
    const std::string folder = Root() + name + "/";
    EXPECT_TRUE(plat::CreateFolderTree(folder));
    return folder;
}

void PipelineTest::EnterNew(const std::string& archiveName) {
    // The save path is queued before OnNew, so the host answers New's save dialog with a path
    // below the test root.
    ui_.QueueSavePath(Root() + archiveName);
    ASSERT_TRUE(W().OnNew(false));
    ASSERT_EQ(W().Mode(), WindowMode::NewArchive);
}

void PipelineTest::AddFile(const std::string& path) { ASSERT_EQ(W().AddFileRow(path, ""), 1) << path; }

void PipelineTest::AddFolder(const std::string& folder) { W().AddFolderFiles(folder, ""); }

bool PipelineTest::Create(const std::string& passPhrase) {
    ui_.QueueNewPassPhrase(PASS_PHRASE_ACCEPTED, passPhrase);
    W().StartCreation();
    // JoinWorker waits for the creation worker, so the mode read next reflects the finished
    // creation.
    W().JoinWorker();
    return W().Mode() == WindowMode::OpenedArchive;
}

bool PipelineTest::Open(const std::string& path, const std::vector<std::string>& passPhrases) {
    ui_.QueueOpenPaths({path});
    // Answers are queued in order, one per prompt. Success also needs at least one row.
    for (const auto& passPhrase : passPhrases) ui_.QueuePassPhrase(DIALOG_OK, passPhrase);
    W().OnOpenArchive();
    return W().Mode() == WindowMode::OpenedArchive && W().List().RowCount() > 0;
}

void PipelineTest::ExtractAll(const std::string& destination) {
    ui_.QueueFolder(destination);
    W().ExtractAll();
    W().JoinWorker();
}

void PipelineTest::Select(const std::vector<int>& rows) {
    for (int row = 0; row < W().List().RowCount(); ++row) W().List().SetSelected(row, false);
    for (const int row : rows) W().List().SetSelected(row, true);
}

int PipelineTest::ExtractSelected(const std::vector<int>& rows, const std::string& destination) {
    Select(rows);
    ui_.QueueFolder(destination);
    return W().ExtractSelected("", true);
}

void PipelineTest::AddToOpened(const std::vector<std::string>& paths, const std::vector<RowSpec>& specs,
                               std::function<void(CAddFileDlg&)> beforeOk) {
    ui_.QueueOpenPaths(paths);
    ui_.QueueAddFileDialog([specs, beforeOk](CAddFileDlg& dialog) {
        for (int row = 0; row < dialog.list.RowCount() && row < static_cast<int>(specs.size()); ++row)
            ApplyRowSpec(dialog.list, row, specs[row]);
        if (beforeOk) beforeOk(dialog);
        // A refused OK makes the callback report false. Otherwise it polls every millisecond until
        // the dialog says it has finished, so OnAddFiles returns after the dialog's work is done.
        if (!dialog.OnOK()) return false;
        while (!dialog.Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    W().OnAddFiles();
}

std::vector<std::string> PipelineTest::ListNames() {
    std::vector<std::string> names;
    for (const auto& row : W().List().Rows()) names.push_back(row.cells[COL_NAME].text);
    return names;
}

std::vector<PayloadEntry> PipelineTest::Entries(const std::string& archivePath) {
    CPayloadArchive archive;
    std::vector<PayloadEntry> entries;
    if (archive.ReadDirectory(archivePath) != ARCHIVE_SUCCESS) return entries;
    for (int i = 0; i < archive.GetEntryCount(); ++i) entries.push_back(archive.GetEntry(i));
    return entries;
}

void PipelineTest::ExpectValidArchive(const std::string& archivePath) {
    const std::string bytes = ReadFile(archivePath);
    ASSERT_GT(bytes.size(), 16u) << archivePath;
    // The last 16 bytes are the fingerprint stored in the file; both the bindings and the openssl
    // MD5 must agree with them.
    const std::string stored = bytes.substr(bytes.size() - 16);

    // A separate silent host receives whatever the bindings show, so any message fails the test
    // without touching ui_'s messages.
    ScriptedUiHost quiet;
    CEngineBindings bindings(quiet, BindingFlavour::MainProgram, programFolder_);
    bindings.SetOpenedArchivePath(archivePath);
    bindings.SetStoredFileFingerprint(reinterpret_cast<const uint8_t*>(stored.data()));
    EXPECT_EQ(bindings.VerifyArchiveFingerprint(), 0) << archivePath;
    EXPECT_TRUE(quiet.MessageTexts().empty());

    CPayloadArchive archive;
    EXPECT_EQ(archive.ReadDirectory(archivePath), ARCHIVE_SUCCESS) << archivePath;
    EXPECT_EQ(IndependentFingerprint(archivePath), stored) << archivePath;
}

bool PipelineTest::WorkFolderEmptyOrGone() {
    std::error_code error;
    // fs::exists with an error code returns false on failure, so a folder that cannot be checked
    // counts as gone.
    if (!fs::exists(W().WorkFolder(), error)) return true;
    // The marker that says the folder is alive is no working file.
    for (const auto& entry : fs::directory_iterator(W().WorkFolder(), error))
        if (entry.path().filename() != WORK_FOLDER_MARKER) return false;
    return true;
}

void PipelineTest::ExpectNewArchiveAsBefore(const std::vector<std::string>& originals, int rows) {
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
    EXPECT_EQ(W().List().RowCount(), rows);
    EXPECT_EQ(W().SourcePaths(), originals);
    EXPECT_EQ(W().CompanionPaths(), originals);
    EXPECT_EQ(W().BusyFlag().load(), 0);
    EXPECT_FALSE(W().Progress() && W().Progress()->Visible());
    EXPECT_TRUE(WorkFolderEmptyOrGone());
}

std::vector<std::string> PipelineTest::TakeMessages() {
    const std::vector<std::string> all = ui_.MessageTexts();
    // messagesSeen_ counts the messages already handed out. With 5 messages and 3 seen, this
    // returns the last 2 and sets the count to 5; min gives an empty result if fewer are held.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(messagesSeen_, all.size())), all.end());
    messagesSeen_ = all.size();
    return fresh;
}

void PipelineTest::ExpectNoUnscriptedCalls() {
    for (const auto& call : ui_.UnscriptedCalls()) ADD_FAILURE() << "unscripted: " << call;
}
