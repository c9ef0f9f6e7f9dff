// Another user who can write to the recipient's temporary folder swaps the self-decryptor's
// private folder while the pass phrase is asked for, planting a library of their own under
// the names of the two support libraries: none of it is ever loaded and no plaintext of the
// extraction ends up in their hands.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "archive/sefileinfo.h"
#include "platform/files.h"
#include "platform/library.h"
#include "run_command.h"
#include "stub_fixture.h"
#include "test_bytes.h"
#include "test_files.h"

namespace stub_test {
namespace {

using ::testing::IsEmpty;

// A user of the machine's own for the length of one test.
class SecondUser {
public:
    SecondUser() : name_("svswap" + std::to_string(getpid())) {
        RunCommand({"useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", name_});
        if (const passwd* entry = getpwnam(name_.c_str())) {
            uid_ = entry->pw_uid;
            gid_ = entry->pw_gid;
        }
    }
    ~SecondUser() {
        if (uid_ != 0) RunCommand({"userdel", name_});
    }
    bool Exists() const { return uid_ != 0; }
    uid_t Uid() const { return uid_; }
    gid_t Gid() const { return gid_; }

private:
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// While the prompt is up, the second user renames every folder of ours in the temporary
// folder away and puts a folder of theirs in its place holding the planted library under
// both library names.
class SwappingHost : public ScriptedUiHost {
public:
    SwappingHost(const SecondUser& user, std::string tempFolder, std::string planted)
        : user_(user), temp_(std::move(tempFolder)), planted_(ReadFile(planted)) {}

    int AskPassPhrase(std::string& passPhrase) override {
        for (const auto& name : OurFolders()) swapped += Swap(temp_ + name) ? 1 : 0;
        return ScriptedUiHost::AskPassPhrase(passPhrase);
    }
    int swapped = 0;

private:
    std::vector<std::string> OurFolders() const {
        std::vector<std::string> names;
        if (DIR* folder = opendir(temp_.c_str())) {
            while (const dirent* item = readdir(folder))
                if (std::strncmp(item->d_name, "vas", 3) == 0) names.push_back(item->d_name);
            closedir(folder);
        }
        return names;
    }

    // Done by the second user in a process of their own; everything is prepared before
    // the fork.
    bool Swap(const std::string& folder) const {
        const std::string away = folder + "-away";
        const std::string engine = folder + "/" + ENGINE_LIBRARY;
        const std::string compression = folder + "/" + COMPRESSION_LIBRARY;
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(user_.Gid()) != 0 || setuid(user_.Uid()) != 0) _exit(10);
            if (rename(folder.c_str(), away.c_str()) != 0) _exit(11);
            if (mkdir(folder.c_str(), 0777) != 0 || chmod(folder.c_str(), 0777) != 0) _exit(12);
            for (const std::string* path : {&engine, &compression}) {
                const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL, 0755);
                if (fd < 0 || write(fd, planted_.data(), planted_.size()) != static_cast<ssize_t>(planted_.size()))
                    _exit(13);
                close(fd);
            }
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    const SecondUser& user_;
    std::string temp_;
    std::string planted_;
};

struct SharedFolderCase {
    const char* what;
    mode_t mode;
};

void PrintTo(const SharedFolderCase& c, std::ostream* out) { *out << c.what; }

class LibrarySwapTest : public StubTest, public ::testing::WithParamInterface<SharedFolderCase> {};

TEST_P(LibrarySwapTest, NoLibraryOfAnotherUserIsEverLoaded) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to add a second user (useradd)";
    const SecondUser user;
    ASSERT_TRUE(user.Exists()) << "useradd failed";
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{
        {"", "a.txt", std::string(4000, 'a'), FLAG_3DES | FLAG_COMPRESSED},
        {"\\docs\\", "b.txt", "plain", 0},
        {"", "c.bin", "des", FLAG_DES},
    }));
    // The recipient's TMPDIR is the second user's folder.
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);  // the second user reaches their folder
    const std::string shared = scratch / "theirs/";
    ASSERT_TRUE(plat::CreateFolderTree(shared));
    ASSERT_EQ(chown(shared.c_str(), user.Uid(), user.Gid()), 0);
    ASSERT_EQ(chmod(shared.c_str(), GetParam().mode), 0);
    const std::string marker = scratch / "planted-marker";
    setenv("SEALVANE_PLANTED_MARKER", marker.c_str(), 1);

    SwappingHost host(user, shared, STUB_PLANTED_LIBRARY);
    host.QueuePassPhrase(DIALOG_OK, "not it");
    host.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
    {
        CSelfDecryptorDlg window(host, program, program, shared);
        const bool started = window.Start();
        EXPECT_TRUE(started);
        if (started) {
            window.destinationFolder = destination;
            window.ExtractAll();
            window.Extract({0, 1, 2});
        }
    }
    EXPECT_EQ(ReadFile(destination + "a.txt"), std::string(4000, 'a'));
    EXPECT_EQ(ReadFile(destination + "docs/b.txt"), "plain");
    EXPECT_EQ(ReadFile(destination + "c.bin"), "des");
    unsetenv("SEALVANE_PLANTED_MARKER");
    EXPECT_FALSE(PathExists(marker)) << "the planted library was loaded: " << ReadFile(marker);
    // The private folder with the working copies was never made where they could swap it.
    EXPECT_EQ(host.swapped, 0);
    EXPECT_THAT(host.MessageTexts(), ::testing::ElementsAre("Incorrect passphrase,Please try again"));
    // Nothing of the extraction lies in the second user's folder.
    for (const auto& item : Listing(shared)) {
        EXPECT_EQ(item.find(".txt"), std::string::npos) << item;
        EXPECT_EQ(item.find(".bin"), std::string::npos) << item;
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, LibrarySwapTest,
                         ::testing::Values(SharedFolderCase{"everybody writes, not sticky", 0777},
                                           SharedFolderCase{"sticky, but the other user's", 01777}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace stub_test

namespace stub_test {
namespace {

TEST(LibraryFromMemory, IsLoadedOnceAndItsNameNeverReachesAFile) {
    const std::string engine = ReadFile(std::string(SEALVANE_BIN_DIR) + "/" + ENGINE_LIBRARY);
    ASSERT_FALSE(engine.empty());
    const std::string tag = "memtest" + std::to_string(getpid()) + "/";
    const std::string name = plat::LoadLibraryFromMemory(tag + ENGINE_LIBRARY, engine.data(), engine.size());
    ASSERT_EQ(name, std::string(plat::kMemoryLibraryFolder) + tag + ENGINE_LIBRARY);
    // The same name again, bytes that are no library, a name that is a path: nothing.
    EXPECT_EQ(plat::LoadLibraryFromMemory(tag + ENGINE_LIBRARY, engine.data(), engine.size()), "");
    EXPECT_EQ(plat::LoadLibraryFromMemory(tag + "junk.dll", "not an ELF file", 15), "");
    EXPECT_EQ(plat::LoadLibraryFromMemory("/abs/" + tag, engine.data(), engine.size()), "");

    // Loaded under its name, the export works; each load is the same object.
    plat::LibraryHandle first = plat::LoadLibrary(name);
    plat::LibraryHandle second = plat::LoadLibrary(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    using DigestPwd = int(const char*, unsigned char*, unsigned char*);
    auto* digest = reinterpret_cast<DigestPwd*>(plat::GetExport(first, "digestPWD"));
    ASSERT_NE(digest, nullptr);
    unsigned char material[32] = {}, fingerprint[16] = {};
    ASSERT_EQ(digest("abc", material, fingerprint), 0);
    // MD5("abc") (RFC 1321), the first half of the key material.
    EXPECT_EQ(ToHex(material, 16), "900150983cd24fb0d6963f7d28e17f72");
    plat::FreeLibrary(first);
    plat::FreeLibrary(second);
    // Still loaded: the run keeps it.
    EXPECT_NE(plat::LoadLibrary(name), nullptr);

    // A name under the memory folder that was never loaded from memory loads nothing, even
    // where a file of that relative name exists.
    ScratchFolder scratch("mem");
    ASSERT_TRUE(WriteFile(scratch / "memory:/x.dll", engine));
    char* const before = getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(chdir(scratch.Path().c_str()), 0);
    EXPECT_EQ(plat::LoadLibrary(std::string(plat::kMemoryLibraryFolder) + "x.dll"), nullptr);
    EXPECT_EQ(chdir(before), 0);
    free(before);
}

}  // namespace
}  // namespace stub_test
