#pragma once
// Self-decrypting files written in-process with the real engine and compression libraries
// (the stub part is any bytes: the window logic reads the archive from the file's end), and
// the self-decryptor's window logic run on them against the scripted host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hand_archive.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "stub/selfdecryptordlg.h"

namespace stub_test {

constexpr char PASS_PHRASE[] = "open sesame";
constexpr char STUB_BYTES[] = "\x7f" "ELF stand-in for the self-decryptor program";

// One user file: where it was (folder part, file name), what it holds, how it is stored.
struct UserFile {
    std::string folderPart;  // "" or "\docs\2000\"
    std::string fileName;
    std::string content;
    uint32_t flags = 0;
};

// The stored entry name of a user file.
std::string StoredName(const UserFile& file);
// Where the file lands below the destination ("docs/2000/report.doc").
std::string RelativePath(const UserFile& file);

class StubTest : public ::testing::Test {
protected:
    // Writes stub + archive(libraries, files) to `program`; false when the engine failed.
    bool WriteSelfDecryptingFile(const std::vector<UserFile>& files);
    // Same, with entries given as stored (names and bytes as they are).
    bool WriteSelfDecryptingFile(const std::vector<HandEntry>& userEntries);
    // The window logic on `program`, its temporary folder `temp`.
    CSelfDecryptorDlg& Window();
    // Queues the right pass phrase and runs the start-up; true when the window is ready.
    bool StartWithPassPhrase();
    // Relative paths of everything below folder (folders end in '/').
    static std::vector<std::string> Listing(const std::string& folder);

    ScriptedUiHost ui;
    ScratchFolder scratch{"stb"};
    const std::string program = scratch / "Holiday Photos.exe";
    const std::string temp = scratch / "tmp/";
    const std::string destination = scratch / "out/";
    std::unique_ptr<HandArchive> hand;
    std::unique_ptr<CSelfDecryptorDlg> window;
};

}  // namespace stub_test
