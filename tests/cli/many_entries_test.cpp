// Archives of more than 256 files made, listed, verified and extracted by sealvane: the
// entry count as the file stores it, every file back, and the note that such an archive
// opens only with this suite, said once.
#include <algorithm>
#include <cstdint>

#include "sealvane_fixture.h"

namespace {

// Stored plain, so that the archive's bytes are the files' bytes.
const std::vector<std::string> kPlain = {"--algorithm", "none", "--no-compress"};
constexpr char kSuiteOnly[] = "opens only with Quorvel Sealvane";

class ManyEntries : public SealvaneTest {
protected:
    // count small files in `folder`/, each holding its own name.
    void MakeFiles(const std::string& folder, int count, int first = 0) {
        for (int i = first; i < first + count; ++i) {
            const std::string name = "f" + std::to_string(1000000 + i).substr(1);
            Write(folder + "/" + name, name);
        }
    }
    // The entry count field, 78 bytes from the end of the archive.
    uint32_t StoredCount(const std::string& archive) {
        const std::string bytes = Read(archive);
        EXPECT_GE(bytes.size(), 78u);
        if (bytes.size() < 78) return 0;
        uint32_t count = 0;
        for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<uint8_t>(bytes[bytes.size() - 78 + i]);
        return count;
    }
    static size_t Occurrences(const std::string& text, const std::string& part) {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    }
    // Lists, verifies and extracts the archive; every file of `folder` comes back.
    void ExpectRoundTrip(const std::string& archive, const std::string& folder, size_t files) {
        const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), archive});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        const std::vector<ListLine> lines = ParseList(list.out);
        ASSERT_EQ(lines.size(), files);
        EXPECT_EQ(lines.front().name, folder + "/f000000");
        EXPECT_EQ(lines.back().name, folder + "/f" + std::to_string(1000000 + files - 1).substr(1));

        const ProcessResult verify = Run({"verify", archive});
        EXPECT_EQ(verify.exitCode, 0) << verify.err;

        const std::string out = "out-" + archive;
        ProcessSpec extract;
        extract.args = {"extract", "--passphrase-file", PassFile(), "--output", out, archive};
        extract.timeoutSeconds = 300;
        const ProcessResult extracted = Run(extract);
        ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
        EXPECT_EQ(Snapshot(out + "/" + folder), Snapshot(folder));
    }
};

TEST_F(ManyEntries, ArchivesPastTheOld256LimitRoundTripAndSaySoOnce) {
    struct Case {
        int files;
        bool suiteOnly;
    } cases[] = {{256, false}, {257, true}, {1000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const std::string folder = "src" + std::to_string(c.files);
        const std::string archive = "a" + std::to_string(c.files) + ".enc";
        MakeFiles(folder, c.files);
        std::vector<std::string> args = {"create", "--passphrase-file", PassFile()};
        args.insert(args.end(), kPlain.begin(), kPlain.end());
        args.insert(args.end(), {archive, folder});
        const ProcessResult created = Run(args);
        ASSERT_EQ(created.exitCode, 0) << created.err;
        EXPECT_EQ(Occurrences(created.err, kSuiteOnly), c.suiteOnly ? 1u : 0u) << created.err;
        EXPECT_EQ(StoredCount(archive), static_cast<uint32_t>(c.files));
        ExpectRoundTrip(archive, folder, static_cast<size_t>(c.files));
    }
}

// An addition that takes an archive past 256 entries says so once; one to an archive
// already past it does not repeat it.
TEST_F(ManyEntries, AddingPastThe256thEntrySaysSoOnce) {
    MakeFiles("src", 250);
    std::vector<std::string> args = {"create", "--passphrase-file", PassFile()};
    args.insert(args.end(), kPlain.begin(), kPlain.end());
    args.insert(args.end(), {"a.enc", "src"});
    const ProcessResult created = Run(args);
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(Occurrences(created.err, kSuiteOnly), 0u) << created.err;

    struct Addition {
        int first, count;
        size_t says;
    } additions[] = {{250, 10, 1}, {260, 1, 0}};
    for (const Addition& a : additions) {
        SCOPED_TRACE(a.first);
        const std::string folder = "more" + std::to_string(a.first);
        MakeFiles(folder, a.count, a.first);
        ProcessSpec spec;
        spec.args = {"add", "--passphrase-file", PassFile()};
        spec.args.insert(spec.args.end(), kPlain.begin(), kPlain.end());
        spec.args.push_back("a.enc");
        for (int i = a.first; i < a.first + a.count; ++i)  // one by one: no folder part
            spec.args.push_back(folder + "/f" + std::to_string(1000000 + i).substr(1));
        const ProcessResult added = Run(spec);
        ASSERT_EQ(added.exitCode, 0) << added.err;
        EXPECT_EQ(Occurrences(added.err, kSuiteOnly), a.says) << added.err;
    }
    EXPECT_EQ(StoredCount("a.enc"), 261u);
    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(ParseList(list.out).size(), 261u);
}

// 100,000 one-line files in one archive: made once, listed, verified, extracted whole.
TEST_F(ManyEntries, OneHundredThousandEntriesRoundTrip) {
    constexpr int kFiles = 100000;
    MakeFiles("src", kFiles);
    ProcessSpec create;
    create.args = {"create", "--passphrase-file", PassFile()};
    create.args.insert(create.args.end(), kPlain.begin(), kPlain.end());
    create.args.insert(create.args.end(), {"big.enc", "src"});
    create.timeoutSeconds = 300;
    const ProcessResult created = Run(create);
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(Occurrences(created.err, kSuiteOnly), 1u) << created.err;
    EXPECT_EQ(StoredCount("big.enc"), static_cast<uint32_t>(kFiles));
    ExpectRoundTrip("big.enc", "src", kFiles);
}

}  // namespace
