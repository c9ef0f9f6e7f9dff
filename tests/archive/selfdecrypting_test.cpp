// A self-decrypting executable from a stand-in stub: the stub's bytes first, the archive
// after them with offsets counted from the stub's first byte, and the copy runnable.
#include <gtest/gtest.h>
#include <errno.h>
#include <sys/stat.h>

#include "archive_bytes.h"
#include "platform/files.h"
#include "run_command.h"
#include "archive/selfextractor.h"

namespace {

// The keys CraftArchive writes, so that its bytes can be compared with the writer's.
struct CraftedKeys {
    uint8_t passPhraseFingerprint[16];
    uint8_t wrappedKey[32];
    CraftedKeys() {
        // The fingerprint is the 16 ascending bytes from 0xA0 and the wrapped key the 32 ascending
        // bytes from 0xC0, fixed so that CraftArchive can write the very same values.
        for (int i = 0; i < 16; ++i) passPhraseFingerprint[i] = static_cast<uint8_t>(0xA0 + i);
        for (int i = 0; i < 32; ++i) wrappedKey[i] = static_cast<uint8_t>(0xC0 + i);
    }
};

// A stub that runs: a shell script that ends before the archive's bytes are reached.
const std::string kStub = "#!/bin/sh\nexit 7\n";

// Only the permission bits are returned, and a path that cannot be stat'ed gives 0, so a missing
// file fails any mode comparison.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class SelfDecrypting : public ::testing::Test {
protected:
    // The stub is made executable before any test copies it, and each entry's data is written to
    // its own file before being added, because the builder reads entry data from those files.
    void SetUp() override {
        ASSERT_TRUE(WriteFile(stub, kStub));
        ASSERT_EQ(chmod(stub.c_str(), 0755), 0);
        for (const CraftedEntry& e : entries) {
            ASSERT_TRUE(WriteFile(temp / e.name, e.data));
            ASSERT_TRUE(archive.AddEntry(temp / e.name, e.flags));
        }
    }
    // The writer leaves off the final 16 bytes that CraftArchive emits, so every byte comparison
    // below is made only after these 16 ascending bytes from 0xF0 have been appended.
    void AppendFingerprint(const std::string& path) {
        Bytes bytes = ReadFileBytes(path);
        for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<uint8_t>(0xF0 + i));
        ASSERT_TRUE(WriteFile(path, bytes));
    }

    ScratchFolder temp;
    const std::string stub = temp / "pindrel10.exe";
    const std::string target = temp / "made.exe";
    // The first two entries carry no flags. The third is compressed and 3DES-encrypted, and its
    // name carries both suffixes.
    const std::vector<CraftedEntry> entries = {
        {"vaskorn10.dll", "engine library bytes", 0},
        {"Compression.dll", "compression component bytes", 0},
        {"user.txt.gz.~en", "user file", FLAG_COMPRESSED | FLAG_3DES},
    };
    CraftedKeys keys;
    CPayloadArchive archive;
};

TEST_F(SelfDecrypting, StubFirstThenTheArchiveWithOffsetsFromTheStub) {
    ASSERT_EQ(archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey),
              ARCHIVE_SUCCESS);
    // The 17-byte stub comes first, so the first entry's data starts at offset 17 of the
    // executable.
    EXPECT_EQ(archive.GetEntry(0).dataOffset, kStub.size());
    AppendFingerprint(target);
    const Bytes written = ReadFileBytes(target);
    EXPECT_EQ(written, CraftArchive(entries, {}, Bytes(kStub.begin(), kStub.end())));
    EXPECT_EQ(std::string(written.begin(), written.begin() + kStub.size()), kStub);

    CPayloadArchive reader;
    ASSERT_EQ(reader.ReadDirectory(target), ARCHIVE_SUCCESS);
    ASSERT_EQ(reader.GetEntryCount(), 3);
    EXPECT_EQ(reader.GetEntry(0).dataOffset, kStub.size());
    // The data lengths are 20, 27 and 9 bytes, so the first record sits after the stub and all
    // three data blocks, at 17 + 56 = 73.
    EXPECT_EQ(reader.GetEntry(0).recordPosition, kStub.size() + 20 + 27 + 9);
    EXPECT_EQ(reader.GetEntry(2).name, "user.txt.gz.~en");
}

TEST_F(SelfDecrypting, CopyKeepsTheStubRunnable) {
    ASSERT_EQ(archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey),
              ARCHIVE_SUCCESS);
    AppendFingerprint(target);
    EXPECT_EQ(ModeOf(target), 0755u);
    // The shell stub exits with 7 before it reaches the archive bytes, which shows that the copy
    // still runs as a script.
    EXPECT_EQ(RunCommand({target}), 7);
}

// The executable's mode is 0777 less the umask, whatever the stub's own mode.
TEST_F(SelfDecrypting, ModeFollowsTheUmaskNotTheStub) {
    ASSERT_EQ(chmod(stub.c_str(), 0751), 0);
    // The stub's 0751 is ignored: the result is 0777 with the umask bits cleared, so 077 gives
    // 0700, 022 gives 0755 and 002 gives 0775.
    for (const auto& [mask, expected] : {std::pair<mode_t, mode_t>{077, 0700}, {022, 0755}, {002, 0775}}) {
        const mode_t previous = umask(mask);
        const int result = archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey);
        // The previous umask is restored before the assertion, so a failure here cannot leave the
        // process with a changed mask.
        umask(previous);
        ASSERT_EQ(result, ARCHIVE_SUCCESS);
        EXPECT_EQ(ModeOf(target), expected) << std::oct << mask;
    }
}

// A missing stub is named, with the system's reason, for the message.
TEST_F(SelfDecrypting, MissingStubIsNamed) {
    EXPECT_EQ(archive.CreateSelfDecryptingFile(temp / "pindrel10-gone.exe", target, keys.passPhraseFingerprint,
                                               keys.wrappedKey),
              ARCHIVE_STUB_COPY_FAILED);
    EXPECT_EQ(archive.LastSystemError(), ENOENT);
    EXPECT_EQ(archive.LastFailedPath(), temp / "pindrel10-gone.exe");
    // A write that fails half-way names the output and its reason.
    {
        // A size cap of 27 bytes lets the 17-byte stub through but not the 20 bytes of data after
        // it, so the write fails part-way with EFBIG.
        const FileSizeLimit limit(kStub.size() + 10);
        EXPECT_EQ(archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey),
                  ARCHIVE_FILE_ERROR);
    }
    EXPECT_EQ(archive.LastSystemError(), EFBIG);
    EXPECT_EQ(archive.LastFailedPath(), target);
    // A success leaves no failure behind.
    ASSERT_EQ(archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey),
              ARCHIVE_SUCCESS);
    // A successful call clears the error and path recorded by the earlier failures.
    EXPECT_EQ(archive.LastSystemError(), 0);
    EXPECT_EQ(archive.LastFailedPath(), "");
}

TEST_F(SelfDecrypting, ExistingTargetIsReplaced) {
    // The old target is longer than nothing written to it and has mode 0600, yet afterwards it
    // holds exactly the new bytes with mode 0755.
    ASSERT_TRUE(WriteFile(target, std::string(5000, 'o')));
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey),
              ARCHIVE_SUCCESS);
    AppendFingerprint(target);
    EXPECT_EQ(ReadFileBytes(target), CraftArchive(entries, {}, Bytes(kStub.begin(), kStub.end())));
    EXPECT_EQ(ModeOf(target), 0755u);
}

TEST_F(SelfDecrypting, MissingStubGives1003AndNoTarget) {
    EXPECT_EQ(archive.CreateSelfDecryptingFile(temp / "missing.exe", target, keys.passPhraseFingerprint,
                                               keys.wrappedKey),
              ARCHIVE_STUB_COPY_FAILED);
    // When the stub cannot be copied, no target is created at all.
    EXPECT_FALSE(plat::FileExists(target));
    // A target that is a folder cannot receive the copy either.
    ASSERT_TRUE(plat::CreateFolderTree(temp / "folder.exe"));
    EXPECT_EQ(archive.CreateSelfDecryptingFile(stub, temp / "folder.exe", keys.passPhraseFingerprint,
                                               keys.wrappedKey),
              ARCHIVE_STUB_COPY_FAILED);
    // The copy is refused without putting anything inside the folder.
    EXPECT_TRUE(TreeWithContents(temp / "folder.exe").empty());
    // Nor can a target in a folder that does not exist.
    EXPECT_EQ(archive.CreateSelfDecryptingFile(stub, temp / "no/such/x.exe", keys.passPhraseFingerprint,
                                               keys.wrappedKey),
              ARCHIVE_STUB_COPY_FAILED);
}

TEST_F(SelfDecrypting, EmptyTableGives1004AndNoTarget) {
    // With no entries the call fails before the stub is copied, so no target appears.
    archive.ResetEntries();
    EXPECT_EQ(archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey),
              ARCHIVE_NO_ENTRIES);
    EXPECT_FALSE(plat::FileExists(target));
}

TEST_F(SelfDecrypting, VanishedSourceGives1006WithTheStubAndPartOfTheArchive) {
    ASSERT_EQ(remove((temp / "user.txt.gz.~en").c_str()), 0);
    EXPECT_EQ(archive.CreateSelfDecryptingFile(stub, target, keys.passPhraseFingerprint, keys.wrappedKey),
              ARCHIVE_SOURCE_OPEN_FAILED);
    // With the third entry's source removed, the target keeps the stub and the first two entries'
    // data, then ends where the missing file would have been read.
    EXPECT_EQ(ReadFile(target), kStub + "engine library bytes" + "compression component bytes");
}

TEST(IsSelfDecryptingPath, EndsInLowerCaseExe) {
    const struct { const char* path; bool expected; } cases[] = {
        {"a.exe", true},       {"/home/u/archive.exe", true}, {"exe", true},
        {"a.EXE", false},      {"a.Exe", false},              {"a.exe.enc", false},
        {"a.enc", false},      {"ex", false},                 {"", false},
        {"/tmp/nameexe", true},
    };
    // The test is a case-sensitive check that the path ends in "exe", with no dot required, so
    // "exe" and "/tmp/nameexe" match.
    for (const auto& c : cases) EXPECT_EQ(IsSelfDecryptingPath(c.path), c.expected) << c.path;
}

}  // namespace
