// Archives made on one thread and on several: the same entries, flags and stored sizes in
// the same order, and each extracts byte-identical with the other thread count.
#include "sealvane_fixture.h"

namespace {

class ThreadCounts : public SealvaneTest {
protected:
    // Files of every kind of size: empty, under one cipher block, around the compressor's
    // parallel threshold, random and text, in a folder with a sub-folder.
    void WriteSources() {
        contents_ = {{"src/empty", ""},
                     {"src/seven.txt", "seven b"},
                     {"src/text.txt", TextBytes(70001)},
                     {"src/noise.bin", PatternBytes(300000, 3)},
                     {"src/sub/large.txt", TextBytes(1536 * 1024 + 5)},
                     {"src/sub/large.bin", PatternBytes(1024 * 1024 - 8, 4)},
                     {"later/a.txt", TextBytes(4000) + "a"},
                     {"later/b.bin", PatternBytes(9000, 5)}};
        for (const auto& [path, content] : contents_) Write(path, content);
    }

    // create, then add with other options, both with the given thread count.
    std::string MakeArchive(const std::string& name, const std::string& threads) {
        const ProcessResult created =
            Run({"create", "--passphrase-file", PassFile(), "--threads", threads, name, "src"});
        EXPECT_EQ(created.exitCode, 0) << created.err;
        const ProcessResult added = Run({"add", "--passphrase-file", PassFile(), "--threads", threads, "--no-compress",
                                         "--algorithm", "DES-X", name, "later/a.txt", "later/b.bin"});
        EXPECT_EQ(added.exitCode, 0) << added.err;
        const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), name});
        EXPECT_EQ(list.exitCode, 0) << list.err;
        return list.out;
    }

    void ExpectExtractsWhole(const std::string& archive, const std::string& threads, const std::string& folder) {
        const ProcessResult extracted =
            Run({"extract", "--passphrase-file", PassFile(), "--threads", threads, "-o", folder, archive});
        ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
        for (const auto& [path, content] : contents_) {
            const std::string relative = path.rfind("later/", 0) == 0 ? path.substr(6) : path;
            EXPECT_EQ(Read(folder + "/" + relative), content) << archive << ": " << relative;
        }
    }

    std::map<std::string, std::string> contents_;
};

TEST_F(ThreadCounts, SameLayoutAndEachExtractsTheOther) {
    WriteSources();
    const std::string serial = MakeArchive("one.enc", "1");
    const std::string parallel = MakeArchive("three.enc", "3");
    // Names, algorithms, compression, stored sizes and marks, line by line in entry order.
    EXPECT_EQ(ParseList(serial).size(), contents_.size());
    EXPECT_EQ(parallel, serial);
    EXPECT_EQ(Read("three.enc").size(), Read("one.enc").size());

    ExpectExtractsWhole("one.enc", "3", "from-one");
    ExpectExtractsWhole("three.enc", "1", "from-three");
}

TEST_F(ThreadCounts, OutOfRangeCountsAreRefused) {
    Write("f.txt", "f");
    for (const char* count : {"0", "65", "-1", "two", ""}) {
        const ProcessResult r = Run({"create", "--passphrase-file", PassFile(), "--threads", count, "a.enc", "f.txt"});
        EXPECT_EQ(r.exitCode, 2) << count;
        EXPECT_NE(r.err.find("--threads"), std::string::npos) << r.err;
        EXPECT_FALSE(Exists("a.enc"));
    }
}

}  // namespace
