// Entry files through the real engine and compression component: the encrypted layout,
// the work-folder road of a compressed and encrypted entry, overwrite questions, folders.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "bindings_fixture.h"
#include "bindings/scopedworkingfolder.h"
#include "bindings/workfolder.h"
#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "archive/sefileinfo.h"

namespace bindings_test {
namespace {

const std::string kFiveBytes = "hello";

// One algorithm row: the name titles the test, flags go to EncryptEntryFile, and decryptCode is
// the number DecryptEntryFile is given for an entry made with those flags.
struct AlgorithmCase {
    const char* name;
    uint32_t flags;
    int decryptCode;
};

void PrintTo(const AlgorithmCase& c, std::ostream* out) { *out << c.name; }

class EncryptedLayout : public BindingsTest, public ::testing::WithParamInterface<AlgorithmCase> {};

// Five bytes of plaintext fill one 8-byte cipher block and are followed by a 4-byte length field,
// so the entry file is 8 + 4 = 12 bytes.
TEST_P(EncryptedLayout, FiveBytesGiveOneBlockThenTheLengthAndDecryptBackExactly) {
    const AlgorithmCase& param = GetParam();
    const std::string source = root + "note.txt";
    WriteFile(source, kFiveBytes);

    CEngineBindings creator = Bindings();
    creator.SetWorkFolder(creationWork);
    // Only slot 1 holds the source; EncryptEntryFile is told to use index 1, so it must replace
    // that slot with the work-folder path and leave slot 0 as it was.
    std::vector<std::string> paths = {"unrelated", source};
    ASSERT_EQ(creator.EncryptEntryFile(source, param.flags, paths, 1), 0);
    EXPECT_EQ(paths[0], "unrelated");
    ASSERT_EQ(paths[1], creationWork + "note.txt.~en");

    const std::string entryFile = ReadBytes(paths[1]);
    ASSERT_EQ(entryFile.size(), 12u);
    // The last four bytes are the plaintext length, 5, lowest byte first.
    EXPECT_EQ(entryFile.substr(8), std::string("\x05\x00\x00\x00", 4));
    EXPECT_NE(entryFile.substr(0, 5), kFiveBytes);

    // The entry file is placed in the extraction work folder under the name the reader would use,
    // and DecryptEntryFile is then called with that name alone.
    WriteFile(work + "note.txt.~en", entryFile);
    CEngineBindings extractor = Bindings();
    // The question flag is on, but the destination holds no note.txt, so no question may be asked;
    // the message count is checked for exactly that.
    ASSERT_EQ(extractor.DecryptEntryFile("note.txt.~en", param.decryptCode, false, true), 0);
    EXPECT_EQ(ReadBytes(destination + "note.txt"), kFiveBytes);
    EXPECT_EQ(ReadBytes(work + "note.txt.~en"), entryFile) << "the working copy stays until the folder is cleared";
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"note.txt"});
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// Where several algorithm bits are set, DES, DES-X, 3DES, 2DES are tested in that order.
INSTANTIATE_TEST_SUITE_P(
    EachAlgorithm, EncryptedLayout,
    ::testing::Values(AlgorithmCase{"DES", FLAG_DES, 2}, AlgorithmCase{"DESX", FLAG_DESX, 4},
                      AlgorithmCase{"ThreeKey3DES", FLAG_3DES, 6}, AlgorithmCase{"TwoKey2DES", FLAG_2DES, 8},
                      AlgorithmCase{"DESBeforeOthers", FLAG_DES | FLAG_DESX | FLAG_3DES, 2},
                      AlgorithmCase{"DESXBefore3DES", FLAG_DESX | FLAG_3DES | FLAG_2DES, 4},
                      AlgorithmCase{"ThreeKeyBeforeTwoKey", FLAG_3DES | FLAG_2DES | FLAG_COMPRESSED, 6}),
    [](const auto& test) { return std::string(test.param.name); });

// The ciphertext of the triple-DES codes against the openssl tool: 3DES keys X,Y,Z;
// 2DES keys Z,Y,Z; the IV is bytes 0-7 of the session key.
TEST_F(BindingsTest, TripleDesEntriesMatchTheOpensslTool) {
    const std::string source = root + "plain.bin";
    const std::string plain = "seventeen bytes!!";
    WriteFile(source, plain);
    WriteFile(root + "padded.bin", plain + std::string(7, '\0'));

    CEngineBindings creator = Bindings();
    creator.SetWorkFolder(creationWork);
    // The key is read from the same bindings that encrypt, so the openssl run uses the very
    // session key the engine used.
    const uint8_t* key = creator.SessionKey();
    const std::string iv = ToHex(key, 8), x = ToHex(key + 8, 8), y = ToHex(key + 16, 8), z = ToHex(key + 24, 8);
    const struct {
        uint32_t flag;
        std::string opensslKey;
    } cases[] = {{FLAG_3DES, x + y + z}, {FLAG_2DES, z + y + z}};
    for (const auto& c : cases) {
        std::vector<std::string> paths = {source};
        // paths is rebuilt for each row so that slot 0 is the source again; the output is read
        // right away, before the next row writes its own.
        ASSERT_EQ(creator.EncryptEntryFile(source, c.flag, paths, 0), 0);
        const std::string expected = CommandOutput({"openssl", "enc", "-des-ede3-cbc", "-nopad", "-K", c.opensslKey,
                                                    "-iv", iv, "-in", root + "padded.bin"});
        // 24 bytes means openssl read the whole zero-padded input: 17 bytes plus 7 zeros is three
        // blocks, with no padding added because of -nopad.
        ASSERT_EQ(expected.size(), 24u) << "openssl enc failed";
        // The engine's file must be those three blocks followed by the length 17 as four
        // little-endian bytes.
        EXPECT_EQ(ReadBytes(paths[0]), expected + std::string("\x11\x00\x00\x00", 4)) << "flag " << c.flag;
    }
}

// Decryption against the openssl tool on stored bytes written by hand: whole blocks, and a
// ciphertext ending in a partial block, which is decrypted zero-filled.
TEST_F(BindingsTest, DecryptionStopsAtTheStoredLengthAsTheOpensslToolDecrypts) {
    CEngineBindings extractor = Bindings();
    const uint8_t* key = extractor.SessionKey();
    // The IV is key bytes 0-7, and bytes 8-31 go to openssl as a single 24-byte hex key.
    const std::string iv = ToHex(key, 8), xyz = ToHex(key + 8, 24);
    const struct {
        const char* label;
        std::string ciphertext;
        uint32_t length;
    } cases[] = {{"whole blocks", "0123456789abcdefghijklmnopqrstuv", 27},
                 {"partial block", "0123456789abcdefghijk", 19},
                 {"empty", "", 0}};
    for (const auto& c : cases) {
        // Rounds up to whole blocks: 21 % 8 = 5 adds (8 - 5) % 8 = 3 zeros to make 24; 32 and 0
        // add (8 - 0) % 8 = 0.
        const std::string padded = c.ciphertext + std::string((8 - c.ciphertext.size() % 8) % 8, '\0');
        WriteFile(root + "padded.bin", padded);
        std::string expected;
        // openssl is not run on empty input; expected stays empty and the size check still holds
        // at 0 == 0.
        if (!padded.empty())
            expected = CommandOutput({"openssl", "enc", "-d", "-des-ede3-cbc", "-nopad", "-K", xyz, "-iv", iv, "-in",
                                      root + "padded.bin"});
        ASSERT_EQ(expected.size(), padded.size()) << "openssl enc failed";
        // Every length here is below 256, so only the lowest byte of the field is set.
        const unsigned char field[4] = {static_cast<unsigned char>(c.length), 0, 0, 0};
        // The partial case stores its 21 bytes unpadded, and the 4-byte length follows right after
        // them.
        WriteFile(work + "x.bin.~en", c.ciphertext + std::string(reinterpret_cast<const char*>(field), 4));
        // The previous case's output is removed so that a failed decryption cannot be compared
        // against old bytes left in the destination.
        std::filesystem::remove(destination + "x.bin");
        ASSERT_EQ(extractor.DecryptEntryFile("x.bin.~en", 6, false, false), 0) << c.label;
        // The plaintext stops at the stored length: 27 of 32 decrypted bytes, 19 of 24.
        EXPECT_EQ(ReadBytes(destination + "x.bin"), expected.substr(0, c.length)) << c.label;
    }
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// Rows whose files share a name, short or as long as a name can be, each keep working files
// of their own in the work folder itself, without a folder per row; each compressed file
// is its own source through gzip, each encrypted file carries its own length.
TEST_F(BindingsTest, RowsSharingANameKeepTheirWorkingFilesApartWithoutFolders) {
    // 250 letters plus ".txt" gives a 254-byte name, so the working names, with their tag and
    // suffixes, must still fit MAX_FILE_NAME_BYTES.
    const std::string longName = std::string(250, 'n') + ".txt";
    for (const std::string& name : {std::string("x.txt"), longName}) {
        SCOPED_TRACE(name.size());
        std::filesystem::remove_all(creationWork);
        std::filesystem::create_directories(creationWork);
        std::vector<std::string> sources;
        for (const char* folder : {"a", "b"}) {
            std::filesystem::create_directories(root + folder);
            sources.push_back(root + folder + "/" + name);
            // Each source holds 3000 copies of its folder's letter plus the letter itself, 3001
            // bytes, so the two rows' contents differ.
            WriteFile(sources.back(), std::string(3000, folder[0]) + folder);
        }
        CEngineBindings creator = Bindings();
        creator.SetWorkFolder(creationWork);
        std::vector<std::string> compressed = sources, encrypted = sources;
        for (int row = 0; row < 2; ++row) {
            // The row scope keeps the work folder as its path; rows are told apart inside that
            // folder, not by a subfolder.
            const ScopedWorkingFolder scope(creator, ROW_WORKING_TAG, row);
            EXPECT_EQ(scope.Path(), creationWork);
            ASSERT_EQ(creator.CompressEntryFile(sources[row], compressed, row), 0);
            // The compressed file is encrypted through a copy of the vector, so compressed keeps
            // the .gz path for the checks below.
            std::vector<std::string> both = compressed;
            ASSERT_EQ(creator.EncryptEntryFile(compressed[row], FLAG_3DES, both, row), 0);
            ASSERT_EQ(creator.EncryptEntryFile(sources[row], FLAG_DES, encrypted, row), 0);
            // One row's compressed-then-encrypted file and its encrypted-only file must have
            // different names.
            EXPECT_NE(both[row], encrypted[row]);
        }
        EXPECT_EQ(creator.WorkFolder(), creationWork);
        EXPECT_NE(compressed[0], compressed[1]);
        EXPECT_NE(encrypted[0], encrypted[1]);
        for (int row = 0; row < 2; ++row) {
            // rfind at position 0 checks that the path begins with the work folder, and the next
            // line checks that no separator follows it.
            EXPECT_EQ(compressed[row].rfind(creationWork, 0), 0u) << compressed[row];
            EXPECT_EQ(compressed[row].find('/', creationWork.size()), std::string::npos) << compressed[row];
            EXPECT_LE(plat::FileNameOf(compressed[row]).size(), MAX_FILE_NAME_BYTES);
            // Each .gz must unpack to its own row's source, so row 1 did not overwrite row 0's
            // working file.
            EXPECT_EQ(CommandOutput({"gzip", "-dc", compressed[row]}), ReadBytes(sources[row]));
            const std::string stored = ReadBytes(encrypted[row]);
            // 3001 bytes round up to 376 blocks, 3008 bytes, and the length field holds 3001,
            // which is 0x0BB9, lowest byte first.
            ASSERT_EQ(stored.size(), 3008u + 4u);
            EXPECT_EQ(stored.substr(3008), std::string("\xb9\x0b\0\0", 4));
        }
        for (const auto& item : std::filesystem::directory_iterator(creationWork))
            EXPECT_FALSE(item.is_directory()) << item.path();
    }
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// Entries of an extraction keep their working files apart by a name prefix, as rows do:
// no folder is made, and two entries of the same name never meet.
TEST_F(BindingsTest, EntryScopesKeepSameNamedEntriesApartWithoutAFolder) {
    CEngineBindings extractor = Bindings();
    extractor.SetWorkFolder(work);
    WriteFile(root + "same.txt", std::string(900, 's'));
    MakeEncryptedEntry(root + "same.txt", FLAG_COMPRESSED | FLAG_DES, "same.txt.gz.~en");
    // The entry's stored bytes are kept and the unprefixed file is removed, so only the prefixed
    // copies written below exist.
    const std::string stored = ReadBytes(work + "same.txt.gz.~en");
    std::filesystem::remove(work + "same.txt.gz.~en");
    for (const int index : {7, 8}) {
        // Tag 'e' with index 7 gives the prefix "e7~"; the path and the bindings' work folder stay
        // the plain work folder.
        const ScopedWorkingFolder scope(extractor, 'e', index);
        const std::string prefix = "e" + std::to_string(index) + "~";
        EXPECT_EQ(scope.Path(), work);
        EXPECT_EQ(extractor.WorkFolder(), work);
        EXPECT_EQ(scope.WorkingName("same.txt"), prefix + "same.txt");
        WriteFile(work + scope.WorkingName("same.txt.gz.~en"), stored);
        // The unprefixed name is passed, so the bindings themselves add the scope's prefix; true
        // keeps the plaintext in the work folder and no question is asked.
        ASSERT_EQ(extractor.DecryptEntryFile("same.txt.gz.~en", 2, true, false), 0);
        ASSERT_EQ(extractor.UncompressInWorkFolder("same.txt.gz.~en", FLAG_COMPRESSED | FLAG_DES), 0);
        EXPECT_EQ(ReadBytes(work + prefix + "same.txt"), std::string(900, 's'));
    }
    EXPECT_EQ(extractor.WorkFolder(), work);
    // Each entry leaves three prefixed files: the stored copy, the decrypted .gz and the
    // uncompressed file.
    EXPECT_EQ(FilesBelow(work), (std::vector<std::string>{"e7~same.txt", "e7~same.txt.gz", "e7~same.txt.gz.~en",
                                                          "e8~same.txt", "e8~same.txt.gz", "e8~same.txt.gz.~en"}));
    for (const auto& item : std::filesystem::directory_iterator(work)) EXPECT_FALSE(item.is_directory()) << item.path();
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(BindingsTest, EncryptWithoutAnAlgorithmIsAnInternalError) {
    const std::string source = root + "plain.bin";
    WriteFile(source, "abc");
    CEngineBindings creator = Bindings();
    std::vector<std::string> paths = {source};
    // Compression and delete-original bits, but no algorithm bit: the call fails with -1 before it
    // writes anything.
    EXPECT_EQ(creator.EncryptEntryFile(source, FLAG_COMPRESSED | FLAG_DELETE_ORIGINAL, paths, 0), -1);
    EXPECT_EQ(paths[0], source);
    ASSERT_EQ(ui.MessageCount(), 1u);
    // Exactly one message, with this text and no icon.
    EXPECT_EQ(ui.Messages()[0].text, "Internal Error:Invalid Option");
    EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::None);
    EXPECT_TRUE(FilesBelow(work).empty());
}

TEST_F(BindingsTest, CompressReplacesTheRowWithTheWorkFolderFileAndCreatesTheFolder) {
    const std::string source = root + "data.txt";
    WriteFile(source, std::string(5000, 'z'));
    CEngineBindings creator = Bindings();
    // The folder is missing and has no trailing separator: compression must create it and add the
    // separator before the file name.
    creator.SetWorkFolder(root + "not/yet/there");  // no trailing separator either
    std::vector<std::string> paths = {source};
    ASSERT_EQ(creator.CompressEntryFile(source, paths, 0), 0);
    EXPECT_EQ(paths[0], root + "not/yet/there/data.txt.gz");
    EXPECT_EQ(CommandOutput({"gzip", "-dc", paths[0]}), std::string(5000, 'z'));
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// A compressed and encrypted entry: decrypted into the work folder without a question,
// then uncompressed into the destination, which alone may ask.
class CompressedAndEncrypted : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        WriteFile(root + "a.txt", original);
        MakeEncryptedEntry(root + "a.txt", flags, "a.txt.gz.~en");
        // A stale .gz under the working name must be replaced by the decrypted file without a
        // question being asked.
        WriteFile(work + "a.txt.gz", "stale working file");
        WriteFile(destination + "a.txt", existing);
    }
    int Extract(bool ask) {
        CEngineBindings extractor = Bindings();
        const int decrypted = extractor.DecryptEntryFile("a.txt.gz.~en", 6, true, ask);
        EXPECT_EQ(decrypted, 0);
        EXPECT_EQ(ui.MessageCount(), 0u) << "the work-folder step never asks";
        // The uncompress step is named by the stored entry name and given the entry's full flags,
        // as in the other two-step extractions here.
        return extractor.UncompressEntryFile("a.txt.gz.~en", flags, ask);
    }
    const uint32_t flags = FLAG_3DES | FLAG_COMPRESSED;
    const std::string original = std::string(3000, 'q') + "tail";
    // The explicit length of 16 keeps the embedded NUL, so the byte-for-byte check covers NUL and
    // CR LF bytes too.
    const std::string existing = std::string("existing\0bytes\r\n", 16);
};

TEST_F(CompressedAndEncrypted, NoKeepsTheExistingFileByteForByte) {
    ui.QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(Extract(true), -1);
    EXPECT_EQ(ReadBytes(destination + "a.txt"), existing);
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"a.txt"});
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Overwrite existing file?");
    EXPECT_EQ(messages[0].caption, "a.txt");
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
    // The one queued answer was used, and no further question ran the host out of answers.
    EXPECT_FALSE(ui.RanOutOfAnswers());
}

TEST_F(CompressedAndEncrypted, YesReplacesTheExistingFile) {
    ui.QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(Extract(true), 0);
    EXPECT_EQ(ReadBytes(destination + "a.txt"), original);
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ui.MessageCount(), 1u);
    EXPECT_FALSE(ui.RanOutOfAnswers());
}

TEST_F(CompressedAndEncrypted, WithoutTheAskFlagReplacesSilently) {
    EXPECT_EQ(Extract(false), 0);
    EXPECT_EQ(ReadBytes(destination + "a.txt"), original);
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// An encrypted, uncompressed entry asks in its own (only) step.
class EncryptedOverExisting : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        WriteFile(root + "b.doc", original);
        MakeEncryptedEntry(root + "b.doc", FLAG_DESX, "b.doc.~en");
        WriteFile(destination + "b.doc", existing);
    }
    const std::string original = "new content of b.doc";
    // The existing file is longer than the new content, so a replacement that only wrote over the
    // front of the file would fail the exact comparison.
    const std::string existing = "old content, longer than the new one by a good few bytes";
};

TEST_F(EncryptedOverExisting, NoKeepsTheExistingFileAndLeavesNothingBehind) {
    ui.QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(Bindings().DecryptEntryFile("b.doc.~en", 4, false, true), -1);
    EXPECT_EQ(ReadBytes(destination + "b.doc"), existing);
    // After No, only the original b.doc remains; no temporary or partial file is left beside it.
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"b.doc"});
    ASSERT_EQ(ui.MessageCount(), 1u);
    EXPECT_EQ(ui.Messages()[0].caption, "b.doc");
}

TEST_F(EncryptedOverExisting, YesReplacesItWithExactlyThePlaintext) {
    ui.QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(Bindings().DecryptEntryFile("b.doc.~en", 4, false, true), 0);
    EXPECT_EQ(ReadBytes(destination + "b.doc"), original);
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"b.doc"});
}

// No answer is queued; the scripted host's empty queue counts as No, so the call fails and the
// file is kept.
TEST_F(EncryptedOverExisting, AnUnansweredQuestionIsTakenAsNo) {
    EXPECT_EQ(Bindings().DecryptEntryFile("b.doc.~en", 4, false, true), -1);
    EXPECT_EQ(ReadBytes(destination + "b.doc"), existing);
    EXPECT_TRUE(ui.RanOutOfAnswers());
}

TEST_F(BindingsTest, FolderPartsLandInCreatedSubfoldersOfTheDestination) {
    WriteFile(root + "report.txt", "report");
    WriteFile(root + "data.bin", std::string(100, '\x01'));
    WriteFile(root + "top.txt", "top");
    MakeEncryptedEntry(root + "report.txt", FLAG_2DES, "report.txt.~en");
    MakeEncryptedEntry(root + "data.bin", FLAG_COMPRESSED, "data.bin.gz");
    MakeEncryptedEntry(root + "top.txt", FLAG_DES, "top.txt.~en");

    CEngineBindings extractor = Bindings();
    extractor.SetDestinationFolder(root + "destination");  // without the trailing separator
    // Backslash-separated folder parts in an entry name become created subfolders of the
    // destination; codes 8 and 2 pair with 2DES and DES here.
    EXPECT_EQ(extractor.DecryptEntryFile("\\docs\\2000\\report.txt.~en", 8, false, true), 0);
    // A deeper folder below one made by the previous entry is also created.
    EXPECT_EQ(extractor.UncompressEntryFile("\\docs\\2000\\more\\data.bin.gz", FLAG_COMPRESSED, true), 0);
    EXPECT_EQ(extractor.DecryptEntryFile("top.txt.~en", 2, false, true), 0);

    EXPECT_EQ(FilesBelow(destination),
              (std::vector<std::string>{"docs/2000/more/data.bin", "docs/2000/report.txt", "top.txt"}));
    EXPECT_EQ(ReadBytes(destination + "docs/2000/report.txt"), "report");
    EXPECT_EQ(ReadBytes(destination + "docs/2000/more/data.bin"), std::string(100, '\x01'));
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// Both extraction steps hand the person files with the usual mode, not the owner-only
// mode of their temporary names.
TEST_F(BindingsTest, ExtractedFilesGetTheDefaultMode) {
    WriteFile(root + "c.txt", "c");
    WriteFile(root + "d.txt", "d");
    MakeEncryptedEntry(root + "c.txt", FLAG_3DES, "c.txt.~en");
    MakeEncryptedEntry(root + "d.txt", FLAG_COMPRESSED, "d.txt.gz");
    // Under umask 022 a new file's 0666 becomes 0644; that is the expected mode, although working
    // files are 0600.
    const mode_t saved = umask(022);
    CEngineBindings extractor = Bindings();
    EXPECT_EQ(extractor.DecryptEntryFile("c.txt.~en", 6, false, false), 0);
    EXPECT_EQ(extractor.UncompressEntryFile("d.txt.gz", FLAG_COMPRESSED, false), 0);
    // The umask is restored before any ASSERT, so a failed check cannot leave it set for later
    // tests.
    umask(saved);
    for (const char* name : {"c.txt", "d.txt"}) {
        struct stat st;
        ASSERT_EQ(stat((destination + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << name;
    }
}

// Both programs leave an entry's working files in the work folder until it is cleared, so
// that the self-decryptor's clearing can tell each one: decrypted, then uncompressed.
TEST_F(BindingsTest, BothProgramsKeepTheUsedWorkingFilesUntilTheFolderIsCleared) {
    WriteFile(root + "kept.txt", std::string(700, 'k'));
    for (const BindingFlavour flavour : {BindingFlavour::MainProgram, BindingFlavour::SelfDecryptor}) {
        SCOPED_TRACE(static_cast<int>(flavour));
        // Work and destination are rebuilt for each flavour, so the listing at the end shows only
        // that flavour's files.
        std::filesystem::remove_all(work);
        std::filesystem::remove_all(destination);
        ASSERT_TRUE(plat::CreateFolderTree(work));
        ASSERT_TRUE(plat::CreateFolderTree(destination));
        MakeEncryptedEntry(root + "kept.txt", FLAG_COMPRESSED | FLAG_DES, "kept.txt.gz.~en");
        CEngineBindings extractor = Bindings(flavour);
        ASSERT_EQ(extractor.DecryptEntryFile("kept.txt.gz.~en", 2, true, false), 0);
        ASSERT_EQ(extractor.UncompressEntryFile("kept.txt.gz.~en", FLAG_COMPRESSED | FLAG_DES, false), 0);
        EXPECT_EQ(ReadBytes(destination + "kept.txt"), std::string(700, 'k'));
        // Only the stored copy and the decrypted .gz stay in the work folder; the uncompressed
        // file went to the destination.
        EXPECT_EQ(FilesBelow(work), (std::vector<std::string>{"kept.txt.gz", "kept.txt.gz.~en"}));
    }
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// Every file the bindings make in a work folder, the libraries' outputs included, is
// owner-only whatever the umask: in a work folder made as the programs make theirs, and in
// any other folder given to the bindings.
TEST_F(BindingsTest, WorkingFilesAreOwnerOnlyUnderAnOpenUmask) {
    const mode_t saved = umask(022);
    ScratchFolder temp{"tmp"};
    // TMPDIR points into a scratch folder, so MakeWorkFolder creates its folder there, and the
    // variable is unset right after.
    setenv("TMPDIR", temp.Path().c_str(), 1);
    std::string made;
    const int madeResult = MakeWorkFolder(ui, made);
    unsetenv("TMPDIR");
    ASSERT_EQ(madeResult, WORK_FOLDER_OK);
    const std::string source = root + "open.txt";
    WriteFile(source, std::string(3000, 'o'));
    for (const std::string& folder : {made, root + "plain/"}) {
        SCOPED_TRACE(folder);
        ASSERT_TRUE(plat::CreateFolderTree(folder));
        // The folder itself is set to 0700 here; the walk below does not visit it and checks only
        // the entries inside it.
        chmod(folder.c_str(), 0700);
        CEngineBindings bindings = Bindings();
        bindings.SetWorkFolder(folder);
        std::vector<std::string> paths = {source};
        {
            // In the row scope, compress and then encrypt, each replacing paths[0], so the
            // encrypted .gz is what the entry scope copies.
            const ScopedWorkingFolder row(bindings, ROW_WORKING_TAG, 0);
            ASSERT_EQ(bindings.CompressEntryFile(paths[0], paths, 0), 0);
            ASSERT_EQ(bindings.EncryptEntryFile(paths[0], FLAG_3DES, paths, 0), 0);
        }
        {
            const ScopedWorkingFolder entry(bindings, 'e', 3);
            // The entry's stored bytes, as the archive reader copies them (owner-only).
            const std::string copied = entry.Path() + entry.WorkingName("open.txt.gz.~en");
            WriteFile(copied, ReadBytes(paths[0]));
            // Set to 0600 as a reader's copy would be; what is checked is the mode of the files
            // the bindings make from it.
            chmod(copied.c_str(), 0600);
            ASSERT_EQ(bindings.DecryptEntryFile("open.txt.gz.~en", 6, true, false), 0);
            ASSERT_EQ(bindings.UncompressInWorkFolder("open.txt.gz.~en", FLAG_COMPRESSED | FLAG_3DES), 0);
            EXPECT_EQ(ReadBytes(entry.Path() + entry.WorkingName("open.txt")), std::string(3000, 'o'));
        }
        std::vector<std::string> files;
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
            struct stat st;
            ASSERT_EQ(lstat(item.path().c_str(), &st), 0);
            if (S_ISDIR(st.st_mode)) {
                EXPECT_EQ(st.st_mode & 0777, 0700u) << item.path();
            }
            // Links and other non-regular entries are skipped; every regular file and every
            // subfolder must be owner-only.
            if (!S_ISREG(st.st_mode)) continue;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << item.path();
            files.push_back(item.path().filename().string());
        }
        // At least four: compressed, encrypted, decrypted and uncompressed; the copied stored file
        // makes a fifth.
        EXPECT_GE(files.size(), 4u) << "compressed, encrypted, decrypted and uncompressed files";
    }
    umask(saved);
    // Clearing the folder made by MakeWorkFolder must succeed, since it holds only owner-only
    // working files.
    EXPECT_TRUE(ClearWorkFolder(made));
    EXPECT_EQ(ui.MessageCount(), 0u);
}

}  // namespace
}  // namespace bindings_test
