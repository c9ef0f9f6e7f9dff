// The whole road of an archive: create, open, extract all and selected, add, remove, open
// again, for every algorithm, with and without compression, as an archive file and as a
// self-decrypting executable.
#include <map>
#include <tuple>

#include "pipeline_fixture.h"

namespace {

constexpr char PASS_PHRASE[] = "correct horse";

// Any name other than the three listed maps to FLAG_2DES, including "2DES".
uint32_t AlgorithmBit(const std::string& algorithm) {
    if (algorithm == "DES") return FLAG_DES;
    if (algorithm == "DES-X") return FLAG_DESX;
    if (algorithm == "3DES") return FLAG_3DES;
    return FLAG_2DES;
}

using RoadParam = std::tuple<std::string, bool, std::string>;  // algorithm, compress, archive name

class WholeRoad : public PipelineTest, public ::testing::WithParamInterface<RoadParam> {};

TEST_P(WholeRoad, EveryFileComesBackByteIdentical) {
    const auto& [algorithm, compress, archiveName] = GetParam();
    const std::string archivePath = Root() + archiveName;
    // Only names ending in "exe" are self-decrypting. Such an archive starts with the stub and
    // holds the two libraries as entries 0 and 1, so the person's files begin at entry 2.
    const bool selfDecrypting = archiveName.size() >= 3 && archiveName.substr(archiveName.size() - 3) == "exe";
    const int first = selfDecrypting ? 2 : 0;

    // Sources: one file added alone, a folder with a sub-folder.
    std::map<std::string, std::string> contents = {
        {"top.txt", std::string(700, 'a') + "top of the list\n"},
        {"docs/report.doc", PatternBytes(5000, 1)},
        {"docs/2000/data.bin", PatternBytes(20000, 2)},
        {"docs/2000/tiny.txt", "tiny!"},
    };
    for (const auto& [relative, content] : contents) Source(relative, content);
    const auto sourcesBefore = SnapshotTree(SourceFolder());

    EnterNew(archiveName);
    AddFile(SourceFolder() + "top.txt");
    AddFolder(SourceFolder() + "docs");
    // In the expected list order, the lone file comes first, then the folder's files, with the
    // deeper sub-folder's files before report.doc.
    const std::vector<std::string> names = {"top.txt", "data.bin", "tiny.txt", "report.doc"};
    const std::vector<std::string> relatives = {"top.txt", "docs/2000/data.bin", "docs/2000/tiny.txt",
                                                "docs/report.doc"};
    ASSERT_EQ(ListNames(), names);
    const RowSpec spec{true, algorithm, compress, false};
    // Every row gets the same options, so every entry should carry the same flags.
    for (int row = 0; row < W().List().RowCount(); ++row) ApplyRowSpec(W().List(), row, spec);

    // Create.
    ASSERT_TRUE(Create(PASS_PHRASE)) << ::testing::PrintToString(TakeMessages());
    // The streamed TakeMessages above runs only when the assertion fails, so on success this call
    // still sees all of creation's messages.
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(W().OpenedArchivePath(), archivePath);
    EXPECT_EQ(W().BusyFlag().load(), 0);
    EXPECT_TRUE(W().SourcePaths().empty());
    EXPECT_TRUE(W().CompanionPaths().empty());
    EXPECT_EQ(ListNames(), names);
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    ASSERT_FALSE(W().Progress()->Visible());
    ExpectValidArchive(archivePath);

    std::vector<PayloadEntry> entries = Entries(archivePath);
    ASSERT_EQ(entries.size(), names.size() + first);
    const uint32_t flags = AlgorithmBit(algorithm) | (compress ? FLAG_COMPRESSED : 0);
    const std::string suffix = std::string(compress ? ".gz" : "") + ".~en";
    // Stored names carry ".gz" when compressed and ".~en" always. Files from the folder get
    // backslash paths with a leading separator, for example "\docs\report.doc.gz.~en", while the
    // lone file has none.
    const std::vector<std::string> storedNames = {"top.txt" + suffix, "\\docs\\2000\\data.bin" + suffix,
                                                  "\\docs\\2000\\tiny.txt" + suffix, "\\docs\\report.doc" + suffix};
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(entries[first + i].name, storedNames[i]);
        EXPECT_EQ(entries[first + i].flags, flags);
    }
    if (selfDecrypting) {
        EXPECT_EQ(ReadFile(archivePath).substr(0, StubBytes().size()), StubBytes());
        EXPECT_EQ(entries[0].name, "vaskorn10.dll");
        EXPECT_EQ(entries[1].name, "Compression.dll");
        // The library entries must be stored byte for byte as the copies in the program folder.
        EXPECT_EQ(StoredBytes(archivePath, entries[0]), ReadFile(ProgramFolder() + "vaskorn10.dll"));
        EXPECT_EQ(StoredBytes(archivePath, entries[1]), ReadFile(ProgramFolder() + "Compression.dll"));
    }

    // Open again: a wrong pass phrase first, the right one at the second attempt.
    W().OnClose();
    ASSERT_EQ(W().Mode(), WindowMode::NoArchive);
    ASSERT_TRUE(Open(archivePath, {"not it", PASS_PHRASE}));
    // Exactly one message is expected, from the wrong first answer.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Incorrect passphrase,Please try again"});
    ASSERT_EQ(ListNames(), names);
    // Path cells use backslashes, and the lone file's path is empty.
    const std::vector<std::string> paths = {"", "docs\\2000", "docs\\2000", "docs"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(W().List().GetCell(row, COL_PATH).text, paths[row]);
        EXPECT_EQ(W().List().GetCell(row, COL_ALGORITHM).text, algorithm);
        EXPECT_EQ(W().List().GetCell(row, COL_COMPRESS).image, compress ? IMAGE_ON : IMAGE_OFF);
        EXPECT_EQ(W().List().GetCell(row, COL_ENCRYPT).image, IMAGE_ON);
    }
    // The stored bytes are what the options promised, decoded by openssl and gzip alone.
    for (size_t i = 0; i < names.size(); ++i) {
        // The key comes from the window's engine after the open, so decoding succeeds only if the
        // recovered session key is the one the entries were encrypted with.
        EXPECT_EQ(DecodeIndependently(StoredBytes(archivePath, entries[first + i]), flags, W().Engine().SessionKey()),
                  contents[relatives[i]])
            << relatives[i];
    }

    // Extract all: the sub-folders are made, and nothing else lands in the destination.
    const std::string all = NewFolder("all");
    ExtractAll(all);
    EXPECT_TRUE(TakeMessages().empty());
    for (const auto& [relative, content] : contents) EXPECT_EQ(ReadFile(all + relative), content) << relative;
    // Four files plus docs/ and docs/2000/ make six items; any stray file would raise the count.
    EXPECT_EQ(SnapshotTree(all).size(), contents.size() + 2);  // the files and docs/, docs/2000/
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    EXPECT_EQ(W().BusyFlag().load(), 0);

    // Extract selected rows 1 and 3: entries 1 and 3, or 3 and 5 of an executable.
    const std::string selected = NewFolder("selected");
    // Rows 1 and 3 are data.bin and report.doc. In an executable their entries are 3 and 5, since
    // rows do not count the library entries.
    EXPECT_EQ(ExtractSelected({1, 3}, selected), 0);
    EXPECT_EQ(ReadFile(selected + "docs/2000/data.bin"), contents["docs/2000/data.bin"]);
    EXPECT_EQ(ReadFile(selected + "docs/report.doc"), contents["docs/report.doc"]);
    EXPECT_EQ(SnapshotTree(selected).size(), 4u);  // two files, docs/, docs/2000/

    // Add a file, remove the first row.
    const std::string added = Source("added/new.txt", "a file added later\n");
    AddToOpened({added}, {spec});
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"top.txt", "data.bin", "tiny.txt", "report.doc", "new.txt"}));
    ExpectValidArchive(archivePath);
    W().RemoveFromArchive({0});
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Archive has been successfully Modified"});
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"data.bin", "tiny.txt", "report.doc", "new.txt"}));
    ExpectValidArchive(archivePath);

    // Open once more and take everything out.
    W().OnClose();
    ASSERT_TRUE(Open(archivePath, {PASS_PHRASE}));
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"data.bin", "tiny.txt", "report.doc", "new.txt"}));
    const std::string again = NewFolder("again");
    ExtractAll(again);
    // The expected tree loses top.txt and gains new.txt at the top level, since new.txt was added
    // as a lone file.
    contents.erase("top.txt");
    contents["new.txt"] = "a file added later\n";
    for (const auto& [relative, content] : contents) EXPECT_EQ(ReadFile(again + relative), content) << relative;
    EXPECT_EQ(SnapshotTree(again).size(), contents.size() + 2);
    if (selfDecrypting) {
        EXPECT_EQ(ReadFile(archivePath).substr(0, StubBytes().size()), StubBytes());
    }

    // Nothing asked for the originals' destruction: they are as they were.
    EXPECT_EQ(SnapshotTree(SourceFolder()).size(), sourcesBefore.size() + 2);  // plus added/ and new.txt
    EXPECT_TRUE(TakeMessages().empty());
    ExpectNoUnscriptedCalls();
}

// Four algorithms, two compression choices and two archive kinds give 16 runs.
INSTANTIATE_TEST_SUITE_P(AllAlgorithms, WholeRoad,
                         ::testing::Combine(::testing::Values("DES", "DES-X", "3DES", "2DES"),
                                            ::testing::Bool(), ::testing::Values("road.enc", "road.exe")),
                         [](const ::testing::TestParamInfo<RoadParam>& info) {
                             std::string name = std::get<0>(info.param) + (std::get<1>(info.param) ? "_gz_" : "_raw_") +
                                                std::get<2>(info.param);
                             // Non-alphanumeric characters become '_', so ("DES-X", true,
                             // "road.exe") is named DES_X_gz_road_exe.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
