// Copying entries into a private work folder (CopyEntryToWorkFolder): straight to the
// working name, whatever was left there (a link included, never followed), the entry's
// last four bytes handed back, and nothing left behind by a copy that fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "archive/selfextractor.h"
#include "archive_bytes.h"
#include "platform/files.h"

namespace {

std::string Pattern(size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
    return bytes;
}

// The last four bytes of data, zeros first when it is shorter.
std::string LastFour(const std::string& data) {
    return data.size() >= 4 ? data.substr(data.size() - 4) : std::string(4 - data.size(), '\0') + data;
}

class WorkFolderCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::CreateFolderTree(work));
        ASSERT_TRUE(WriteFile(archivePath, CraftArchive({{"a.txt", "", 0},
                                                         {"b.txt", "xy", 0},
                                                         {"c.txt", Pattern(3116, 1), 0},
                                                         {"d.txt", Pattern(300001, 2), 0},
                                                         {"e.txt", Pattern(5, 3), 0}})));
        ASSERT_EQ(archive.ReadDirectory(archivePath), ARCHIVE_SUCCESS);
        in = fopen(archivePath.c_str(), "rb");
        ASSERT_NE(in, nullptr);
    }
    void TearDown() override {
        if (in) fclose(in);
    }
    std::string Data(int index) {
        const PayloadEntry entry = archive.GetEntry(index);
        Bytes bytes = ReadFileBytes(archivePath);
        return std::string(bytes.begin() + entry.dataOffset, bytes.begin() + entry.dataOffset + entry.storedSize);
    }
    int Copy(int index, const std::string& name, std::string* last, const std::atomic<int>* stop = nullptr) {
        uint8_t bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        const int result = archive.CopyEntryToWorkFolder(in, index, work, name, bytes, stop);
        last->assign(reinterpret_cast<const char*>(bytes), 4);
        return result;
    }

    ScratchFolder temp;
    const std::string work = temp / "work/";
    const std::string archivePath = temp / "t.enc";
    CPayloadArchive archive;
    FILE* in = nullptr;
};

// In and out of order, across the stream's buffer and the copy's pieces.
TEST_F(WorkFolderCopy, EveryEntryArrivesWholeWithItsLastFourBytes) {
    for (const int index : {0, 1, 2, 3, 4, 2, 0, 3}) {
        SCOPED_TRACE(index);
        const std::string name = "e" + std::to_string(index) + "~copy";
        std::string last;
        ASSERT_EQ(Copy(index, name, &last), ARCHIVE_SUCCESS);
        EXPECT_TRUE(ReadFile(work + name) == Data(index));
        EXPECT_TRUE(last == LastFour(Data(index)));
    }
}

// A file or a link left at the working name is replaced; the link's target is untouched.
TEST_F(WorkFolderCopy, WhatWasLeftAtTheNameIsReplacedNeverFollowed) {
    ASSERT_TRUE(WriteFile(work + "left", "an older copy, longer than the new one"));
    ASSERT_TRUE(WriteFile(temp / "elsewhere", "not to be written"));
    ASSERT_EQ(symlink((temp / "elsewhere").c_str(), (work + "link").c_str()), 0);
    std::string last;
    ASSERT_EQ(Copy(1, "left", &last), ARCHIVE_SUCCESS);
    ASSERT_EQ(Copy(2, "link", &last), ARCHIVE_SUCCESS);
    EXPECT_EQ(ReadFile(work + "left"), "xy");
    struct stat st;
    ASSERT_EQ(lstat((work + "link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(ReadFile(work + "link") == Data(2));
    EXPECT_EQ(ReadFile(temp / "elsewhere"), "not to be written");
}

// A short archive, a raised stop and a name that is not a plain file name leave nothing.
TEST_F(WorkFolderCopy, AFailedCopyLeavesNothingAtTheName) {
    std::string last;
    std::atomic<int> stop{1};
    errno = 0;
    EXPECT_EQ(Copy(3, "stopped", &last, &stop), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(errno, ECANCELED);
    for (const char* refused : {"", ".", "..", "sub/x", "a\\b"}) EXPECT_EQ(Copy(1, refused, &last), ARCHIVE_FILE_ERROR);
    ASSERT_EQ(truncate(archivePath.c_str(), archive.GetEntry(3).dataOffset + 1000), 0);
    errno = 0;
    EXPECT_EQ(Copy(3, "cut", &last), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(errno, 0);  // the data ended early: no system failure
    EXPECT_TRUE(TreeWithContents(work).empty());
}

}  // namespace
