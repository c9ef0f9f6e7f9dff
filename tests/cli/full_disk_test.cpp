// A full disk: create, add and extract fail with the system's reason in the message, leave
// the archive and the originals as they were, and leave no partial file behind.
#include <algorithm>
#include <filesystem>

#include "run_command.h"
#include "sealvane_fixture.h"

namespace {

namespace fs = std::filesystem;

// The system's wording for ENOSPC, which each failing run must pass on in its message.
constexpr char NO_SPACE[] = "No space left on device";

class FullDisk : public SealvaneTest {
protected:
    void SetUp() override {
        SealvaneTest::SetUp();
        // small must be newly made. Mounting a 1 MiB tmpfs there needs the right to mount; without
        // it every test here is skipped rather than failed.
        ASSERT_TRUE(fs::create_directory(Path("small")));
        if (RunCommand({"mount", "-t", "tmpfs", "-o", "size=1m,mode=0700", "tmpfs", Path("small")}) != 0)
            GTEST_SKIP() << "no small tmpfs can be mounted here (needs root); full-disk runs skipped";
        mounted_ = true;
        // 3 MiB of bytes that do not compress, three times the 1 MiB disk, so writing big.bin into
        // small runs out of space whether it is compressed or not.
        big_ = PatternBytes(3 * 1024 * 1024, 21);  // does not compress: more than the disk holds
        Write("big.bin", big_);
        Write("note.txt", "a note");
    }
    void TearDown() override {
        if (mounted_) RunCommand({"umount", Path("small")});
    }
    // Names in the small disk's folder, hidden ones included.
    std::vector<std::string> OnSmallDisk() {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(Path("small")))
            names.push_back(fs::relative(entry.path(), Path("small")).string());
        // Sorted, so that two listings of the same contents compare equal whatever order the
        // directory returns them in.
        std::sort(names.begin(), names.end());
        return names;
    }

    bool mounted_ = false;
    std::string big_;
};

TEST_F(FullDisk, CreateSaysWhyAndLeavesNothing) {
    // The archive goes on the small disk and the originals stay outside it. Even with
    // --delete-originals, the failure must keep both originals and leave the small disk empty,
    // with no partial archive or working file.
    const ProcessResult r = Run({"create", "--passphrase-file", PassFile(), "--delete-originals", "small/a.enc",
                                 "note.txt", "big.bin"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(NO_SPACE), std::string::npos) << r.err;
    EXPECT_TRUE(OnSmallDisk().empty());
    EXPECT_EQ(Read("big.bin"), big_);
    EXPECT_EQ(Read("note.txt"), "a note");
}

TEST_F(FullDisk, AddSaysWhyAndKeepsTheArchive) {
    // note.txt alone fits on the small disk, so the archive and before describe its state ahead of
    // the add that cannot fit.
    CreateArchive("small/a.enc", {"note.txt"});
    const std::string archive = Read("small/a.enc");
    const auto before = OnSmallDisk();
    const ProcessResult r =
        Run({"add", "--passphrase-file", PassFile(), "--delete-originals", "small/a.enc", "big.bin"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(NO_SPACE), std::string::npos) << r.err;
    EXPECT_EQ(Read("small/a.enc"), archive);
    EXPECT_EQ(OnSmallDisk(), before);
    EXPECT_EQ(Read("big.bin"), big_);
}

TEST_F(FullDisk, ExtractSaysWhyAndLeavesNoPartialFile) {
    CreateArchive("a.enc", {"note.txt", "big.bin"});
    // The archive lives outside the small disk and is extracted into it: note.txt fits, big.bin
    // cannot.
    const ProcessResult r = Run({"extract", "--passphrase-file", PassFile(), "-o", "small", "a.enc"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(NO_SPACE), std::string::npos) << r.err;
    // Only a whole note.txt may be on the small disk afterwards; an empty small disk also passes.
    for (const std::string& name : OnSmallDisk()) {
        EXPECT_EQ(name, "note.txt") << "partial file left: " << name;
        EXPECT_EQ(Read("small/" + name), "a note");
    }
}

}  // namespace
