// Archives carrying the hostile entry names of the shared table: sealvane extracts nothing
// outside --output, ends with a clear message and a failure code, never a crash, and
// lists names without letting them drive the terminal. The good names land where they
// belong.
#include <sys/stat.h>

#include <algorithm>

#include "hand_archive.h"
#include "hostile_names.h"
#include "platform/files.h"
#include "sealvane_fixture.h"
#include "archive/sefileinfo.h"

namespace {

// The two ways each table name is stored in a test archive.
enum class Storage { Plain, CompressedEncrypted };

struct NameCase {
    EntryNameCase name;
    Storage storage;
};

// Lets gtest show each case as the table's reason plus its storage, so a failing run names the
// entry that broke.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name.why << (c.storage == Storage::Plain ? " (plain)" : " (compressed, encrypted)");
}

// Two cases per table row, plain first and then compressed-encrypted, so a table of n names gives
// 2n tests.
std::vector<NameCase> AllCases(const EntryNameCase* begin, const EntryNameCase* end) {
    std::vector<NameCase> cases;
    for (const EntryNameCase* c = begin; c != end; ++c) {
        cases.push_back({*c, Storage::Plain});
        cases.push_back({*c, Storage::CompressedEncrypted});
    }
    return cases;
}

// True when text has no control byte other than newline and tab, and no DEL. An escape byte (0x1B)
// from a name printed raw would fail it.
bool Printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\n' && c != '\t') || u == 0x7F;
    });
}

class CliEntryNames : public SealvaneTest, public ::testing::WithParamInterface<NameCase> {
protected:
    // An archive holding the named entry and then a harmless good.txt.
    void MakeArchive(const std::string& archive) {
        // HandArchive writes the archive file directly from the given entries, using the program
        // folder, the pass phrase and a handwork scratch folder.
        HandArchive hand(SEALVANE_BIN_DIR, kPassPhrase, Path("handwork/"));
        const NameCase& c = GetParam();
        HandEntry entry;
        entry.name = std::string(c.name.name);
        if (c.storage == Storage::Plain) {
            entry.stored = "pwned";
        } else {
            entry.flags = FLAG_COMPRESSED | FLAG_3DES;
            // The compressed-encrypted entry gets ".gz.~en" appended to its name and stores what
            // hand.Store makes of "pwned" for these flags. An empty result stops the test before
            // any archive is written.
            entry.name += ".gz.~en";
            entry.stored = hand.Store("pwned", entry.flags);
            ASSERT_FALSE(entry.stored.empty());
        }
        // good.txt, with flags 0, comes after the named entry. This is the file that must still be
        // extracted when only the named entry is refused.
        ASSERT_TRUE(hand.Write(Path(archive), {entry, {"good.txt", "good", 0}}));
    }

    // Everything below the test folder but the destination.
    std::vector<std::string> OutsideOutput() const {
        // Snapshot("") lists everything under the test folder. Entries starting with
        // jail/cell/out/ are dropped, since extraction may legitimately write there.
        std::vector<std::string> all = Snapshot("");
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [](const std::string& p) { return p.rfind("jail/cell/out/", 0) == 0; }),
                  all.end());
        return all;
    }
};

class CliHostileNames : public CliEntryNames {};

TEST_P(CliHostileNames, NothingIsWrittenOutsideTheOutputFolder) {
    MakeArchive("h.enc");
    // The destination sits two folders deep, so a name that climbs one or two levels would land in
    // jail/cell or jail, still under the test folder where OutsideOutput sees it.
    ASSERT_TRUE(plat::CreateFolderTree(Path("jail/cell/out")));
    struct stat st {};
    // /etc/x lies outside the test folder. Only whether it exists is recorded, so the test checks
    // that extraction neither created nor removed it.
    const bool etcXExisted = ::lstat("/etc/x", &st) == 0;
    const std::vector<std::string> before = OutsideOutput();

    ProcessSpec spec;
    // No -o is given, so extraction goes to the working folder, jail/cell/out.
    spec.workingFolder = Path("jail/cell/out");
    spec.args = {"extract", "--passphrase-file", PassFile(), "--overwrite", Path("h.enc")};
    const ProcessResult all = Run(spec);
    // A name the reader refuses makes the archive unreadable (4); one refused at extraction
    // is reported and the rest extracted (1).
    EXPECT_TRUE(all.exitCode == 1 || all.exitCode == 4) << all.exitCode << ": " << all.err;
    EXPECT_TRUE(Printable(all.err)) << all.err;
    if (all.exitCode == 1) {
        EXPECT_EQ(Read("jail/cell/out/good.txt"), "good") << all.err;
    }
    EXPECT_EQ(OutsideOutput(), before) << all.err;
    EXPECT_EQ(::lstat("/etc/x", &st) == 0, etcXExisted);
    // Every entry in the destination must begin with "good.txt ", so nothing of the named entry
    // may appear. When the archive was refused (exit 4), the destination is empty and the loop
    // passes.
    for (const std::string& p : Snapshot("jail/cell/out"))
        EXPECT_TRUE(p.rfind("good.txt ", 0) == 0) << "extracted: " << p;

    // The name as given on the command line finds nothing to extract or remove.
    spec.args = {"extract", "--passphrase-file", PassFile(), Path("h.enc"), std::string(GetParam().name.name)};
    // An empty name, or one holding a NUL byte, cannot reach the program intact as a command-line
    // argument, so such names skip this run.
    if (!GetParam().name.name.empty() && GetParam().name.name.find('\0') == std::string_view::npos) {
        const ProcessResult one = Run(spec);
        EXPECT_NE(one.exitCode, 0);
        EXPECT_EQ(OutsideOutput(), before) << one.err;
    }

    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "h.enc"});
    // list may refuse the archive (exit 4). If it accepts it, it must show exactly the two
    // entries, with no raw control bytes on either stream.
    EXPECT_TRUE(list.exitCode == 0 || list.exitCode == 4) << list.err;
    EXPECT_TRUE(Printable(list.out)) << list.out;
    EXPECT_TRUE(Printable(list.err)) << list.err;
    if (list.exitCode == 0) {
        EXPECT_EQ(ParseList(list.out).size(), 2u) << list.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CliHostileNames,
                         ::testing::ValuesIn(AllCases(std::begin(kHostileEntryNames), std::end(kHostileEntryNames))));

class CliGoodNames : public CliEntryNames {};

TEST_P(CliGoodNames, AreExtractedWhereTheyBelong) {
    MakeArchive("g.enc");
    const ProcessResult r = Run({"extract", "--passphrase-file", PassFile(), "-o", "jail/cell/out", "g.enc"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string relative = std::string(GetParam().name.name);
    // A good name starting with a backslash is expected relative to the destination with that
    // backslash dropped, and every other backslash acts as a folder separator. For example,
    // "\dir\a.txt" must land at jail/cell/out/dir/a.txt.
    if (!relative.empty() && relative[0] == '\\') relative.erase(0, 1);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    EXPECT_EQ(Read("jail/cell/out/" + relative), "pwned") << relative;
    EXPECT_EQ(Read("jail/cell/out/good.txt"), "good");

    // list prints the name that extract takes.
    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "g.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::vector<ListLine> lines = ParseList(list.out);
    ASSERT_EQ(lines.size(), 2u);
    // lines[0] is the named entry, since MakeArchive stored it first. Extracting by the name list
    // printed must give that file alone in one, without good.txt.
    const ProcessResult one = Run({"extract", "--passphrase-file", PassFile(), "-o", "one", "g.enc", lines[0].name});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(Read("one/" + relative), "pwned") << lines[0].name;
    EXPECT_FALSE(Exists("one/good.txt"));
}

INSTANTIATE_TEST_SUITE_P(Table, CliGoodNames,
                         ::testing::ValuesIn(AllCases(std::begin(kGoodEntryNames), std::end(kGoodEntryNames))));

}  // namespace
