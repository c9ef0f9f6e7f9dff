#pragma once
// A main window on a scripted host, loading the real libraries from a private "program
// folder" (copies of the built libraries and a stand-in stub), with helpers that play the
// person through New, Create, Open, Extract, Add and Remove, and independent checks of
// the archives written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "window/addfiledlg.h"
#include "hand_archive.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "archive/selfextractor.h"
#include "window/tessarindlg.h"
#include "test_bytes.h"
#include "test_files.h"

// The options of one row, as the person sets them.
struct RowSpec {
    bool encrypt = true;
    std::string algorithm = "3DES";
    bool compress = true;
    bool deleteOriginal = false;
};
void ApplyRowSpec(CFileListModel& list, int row, const RowSpec& spec);

// MD5 of the engine's fingerprint prefix followed by the archive less its last 16 bytes,
// computed by the openssl command-line tool.
std::string IndependentFingerprint(const std::string& archivePath);
// gzip -dc of bytes, by the gzip tool.
std::string Gunzip(const std::string& compressed);
// The stored bytes of an entry decoded by the openssl and gzip tools alone, from the
// session key: decrypted with the algorithm its flags name (cut to the stored plaintext
// length), then uncompressed when compressed. "" when the layout is wrong.
std::string DecodeIndependently(const std::string& stored, uint32_t flags, const uint8_t sessionKey[32]);
// The stored bytes of entry `index` of an archive file.
std::string StoredBytes(const std::string& archivePath, const PayloadEntry& entry);

// An archive written by hand (entries stored as given, plain or not), carrying the
// pass-phrase fingerprint and wrapped session key of passPhrase and a valid file
// fingerprint.
bool WriteHandArchive(const std::string& path, const std::vector<HandEntry>& entries,
                      const std::string& libraryFolder, const std::string& passPhrase);

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CTessarinDlg& W() { return *window_; }
    const std::string& Root() const { return scratch_.Path(); }
    std::string ProgramFolder() const { return programFolder_; }
    const std::string& StubBytes() const { return stubBytes_; }

    // A file below the sources folder; returns its full path.
    std::string Source(const std::string& relative, const std::string& content);
    std::string SourceFolder() const { return Root() + "src/"; }
    // A fresh empty folder below the test root (ending in '/').
    std::string NewFolder(const std::string& name);

    // New confirmed with this archive name (below the test root); then rows.
    void EnterNew(const std::string& archiveName);
    void AddFile(const std::string& path);
    void AddFolder(const std::string& folder);
    // Create with the pass phrase; true when the window ends on the new archive.
    bool Create(const std::string& passPhrase);
    // Open with the given pass-phrase answers (DIALOG_OK each); true when rows appear.
    bool Open(const std::string& path, const std::vector<std::string>& passPhrases);
    void ExtractAll(const std::string& destination);
    int ExtractSelected(const std::vector<int>& rows, const std::string& destination);
    void Select(const std::vector<int>& rows);
    // Add Files in the opened archive with options per file; the dialog presses OK and
    // waits for the worker. beforeOk runs just before OK.
    void AddToOpened(const std::vector<std::string>& paths, const std::vector<RowSpec>& specs,
                     std::function<void(CAddFileDlg&)> beforeOk = nullptr);

    std::vector<std::string> ListNames();
    std::vector<PayloadEntry> Entries(const std::string& archivePath);
    // Checked three ways: the bindings' verification, the archive class reading the
    // directory, and an independent MD5 by the openssl tool.
    void ExpectValidArchive(const std::string& archivePath);
    bool WorkFolderEmptyOrGone();
    // A creation that did not finish: still a new archive of `rows` rows with its original
    // paths, no worker, no progress window, no working files.
    void ExpectNewArchiveAsBefore(const std::vector<std::string>& originals, int rows);
    // Messages shown since the last call.
    std::vector<std::string> TakeMessages();
    void ExpectNoUnscriptedCalls();

    ScriptedUiHost ui_;
    std::unique_ptr<CTessarinDlg> window_;

private:
    ScratchFolder scratch_{"ppl"};
    std::string programFolder_;
    std::string stubBytes_;
    size_t messagesSeen_ = 0;
};
