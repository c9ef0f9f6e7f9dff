// Every operation with its library missing, with a library lacking its export, and with an
// export that reports a failure: the message, its caption and icon, and the result, in
// both programs.
#include <cstring>
#include <filesystem>
#include <functional>

#include "bindings_fixture.h"
#include "platform/files.h"
#include "archive/sefileinfo.h"

namespace bindings_test {
namespace {

// Selects which folder LibraryFolder hands to the bindings. Missing and WrongExports build a fresh
// folder under root, while Real points straight at the build output folder and copies nothing.
enum class Libraries {
    Missing,        // the library folder is empty
    WrongExports,   // each library is a copy of the other one under its name
    Real,           // the built libraries; the call itself fails
};

// The last message an operation shows, and its return value, for one program. An empty caption
// means the message has no caption. Only the Real rows set reason.
struct Expected {
    const char* text;
    const char* caption;
    MsgIcon icon;
    int result;
    // Where a system call failed: the line after the text names the file and ends in this.
    const char* reason = nullptr;
};

// Built fresh in each test and passed by non-const reference to a case's run, so the test can
// check afterwards that paths[0] still holds the path it was given.
struct Scene {
    std::string root, work, destination;
    std::vector<std::string> paths;  // the source path list handed to the creation side
};

// One operation in one library state. The name becomes the test name and must stay unique. main
// and selfDecryptor differ where the two programs word the same failure differently.
struct FailureCase {
    const char* name;
    Libraries libraries;
    std::function<int(CEngineBindings&, Scene&)> run;
    Expected main;
    Expected selfDecryptor;
};

// Short aliases that keep each row of kCases on a line or two.
const MsgIcon kStop = MsgIcon::Stop;
const MsgIcon kPlain = MsgIcon::None;

// A valid encrypted entry file (the library is never reached when it is not).
int DecryptOne(CEngineBindings& b, Scene& s, int code) {
    // Twelve bytes: eight filler bytes and then a four-byte tail. The tail is built with an
    // explicit length of 4 because the const char* constructor alone would stop at the first
    // embedded zero and keep only one byte.
    WriteFile(s.work + "x.txt.~en", std::string(8, 'c') + std::string("\x05\0\0\0", 4));
    // The test has already written x.txt into the destination, so an overwrite question can come
    // before the failure. The test answers it with the Yes it queues.
    return b.DecryptEntryFile("x.txt.~en", code, false, true);
}

// Each wrapper below fixes one call's arguments so that rows sharing an operation share exactly
// the same call.
int GenerateSessionKey(CEngineBindings& b, Scene&) { return b.GenerateSessionKey(); }
int DerivePassPhraseKeys(CEngineBindings& b, Scene&) { return b.DerivePassPhraseKeys(); }
int WrapSessionKey(CEngineBindings& b, Scene&) { return b.WrapSessionKey(1); }
int UnwrapSessionKey(CEngineBindings& b, Scene&) { return b.UnwrapSessionKey(); }
// The first path is both the file to process and the first item of the path list. The test later
// checks that the call leaves that item unchanged.
int EncryptEntryFile(CEngineBindings& b, Scene& s) { return b.EncryptEntryFile(s.paths[0], FLAG_3DES, s.paths, 0); }
int CompressEntryFile(CEngineBindings& b, Scene& s) { return b.CompressEntryFile(s.paths[0], s.paths, 0); }
// Code 6 lets the call reach the library export. DecryptEntryFileCallFails passes 0 instead, which
// the export itself rejects.
int DecryptEntryFile(CEngineBindings& b, Scene& s) { return DecryptOne(b, s, 6); }
// Nothing writes x.txt.gz. With the real libraries the export fails on the missing file, and its
// reason ends in "x.txt.gz: No such file or directory".
int UncompressEntryFile(CEngineBindings& b, Scene&) { return b.UncompressEntryFile("x.txt.gz", FLAG_COMPRESSED, true); }
// Selector 1 digests the created archive, which the test points at the 100-byte archive.enc.
int ComputeCreated(CEngineBindings& b, Scene&) { return b.ComputeArchiveFingerprint(1); }
// Redirects the opened archive to a file that never exists, then digests the opened archive with
// selector 0, so with the real library the digest itself fails.
int ComputeOpenedMissing(CEngineBindings& b, Scene& s) {
    b.SetOpenedArchivePath(s.root + "missing.enc");
    return b.ComputeArchiveFingerprint(0);
}
int VerifyArchiveFingerprint(CEngineBindings& b, Scene&) { return b.VerifyArchiveFingerprint(); }

// Messages are copied verbatim, spelling and capitals included, because the test compares them
// exactly. The result is fixed per operation: -2 for decrypt, uncompress and verify, and -1 for
// the rest. The exception is the fingerprint computation, which returns -2 only when its library
// is missing.
const FailureCase kCases[] = {
    // Library missing.
    {"GenerateSessionKeyNoLibrary", Libraries::Missing, GenerateSessionKey,
     {"Couldn't find vaskorno10.dll file.", "", kStop, -1}, {"Couldn't find vaskorno10.dll file.", "", kStop, -1}},
    {"DerivePassPhraseKeysNoLibrary", Libraries::Missing, DerivePassPhraseKeys,
     {"Error occurred while loading the Dynamic Link Library.", "", kStop, -1},
     {"Error occurred while loading the Dynamic Link Library:digest PWD.", "", kStop, -1}},
    {"WrapSessionKeyNoLibrary", Libraries::Missing, WrapSessionKey,
     {"Error occurred while loading the Dynamic Link Library.", "", kStop, -1},
     {"Error occurred while loading the Dynamic Link Library.", "", kStop, -1}},
    {"UnwrapSessionKeyNoLibrary", Libraries::Missing, UnwrapSessionKey,
     {"Error occurred while loading the Dynamic Link Library.", "", kStop, -1},
     {"Error occurred while loading the Dynamic Link Library.", "", kStop, -1}},
    {"EncryptEntryFileNoLibrary", Libraries::Missing, EncryptEntryFile,
     {"Error occurred while loading vaskorno10.dll.", "", kStop, -1},
     {"Error occurred while loading vaskorno10.dll.", "", kStop, -1}},
    {"CompressEntryFileNoLibrary", Libraries::Missing, CompressEntryFile,
     {"Couldn't load compression.dll", "", kStop, -1}, {"Couldn't load compression.dll", "", kStop, -1}},
    {"DecryptEntryFileNoLibrary", Libraries::Missing, DecryptEntryFile,
     {"Error occurred while loading the Dynamic Link Library.", "", kStop, -2},
     {"Error occurred while loading the Dynamic Link Library.", "", kStop, -2}},
    {"UncompressEntryFileNoLibrary", Libraries::Missing, UncompressEntryFile,
     {"Couldn't load dll file", "", kStop, -2}, {"Couldn't load the Dynamic Link Library.", "", kStop, -2}},
    {"ComputeArchiveFingerprintNoLibrary", Libraries::Missing, ComputeCreated,
     {"Couldn't Find the dll File", "", kPlain, -2}, {"Couldn't Find the dll File", "", kPlain, -2}},
    {"VerifyArchiveFingerprintNoLibrary", Libraries::Missing, VerifyArchiveFingerprint,
     {"Couldn't find \"vaskorn10.dll file \"", "", kPlain, -2}, {"Couldn't Find the dll File", "", kPlain, -2}},

    // Export missing.
    {"GenerateSessionKeyNoExport", Libraries::WrongExports, GenerateSessionKey,
     {"Error occurred while generating random number.", "", kStop, -1},
     {"Error occurred while generating random number.", "", kStop, -1}},
    {"DerivePassPhraseKeysNoExport", Libraries::WrongExports, DerivePassPhraseKeys,
     {"Error occurred while generating Finger Print of Key.", "", kStop, -1},
     {"Error occurred while generating Finger Print of Key.", "", kStop, -1}},
    {"WrapSessionKeyNoExport", Libraries::WrongExports, WrapSessionKey,
     {"Error occurred while Encrypting session Key.", "", kStop, -1},
     {"Error occurred while Encrypting session Key.", "", kStop, -1}},
    {"UnwrapSessionKeyNoExport", Libraries::WrongExports, UnwrapSessionKey,
     {"Error occurred while Encrypting session Key.", "", kStop, -1},
     {"Error occurred while Encrypting session Key.", "", kStop, -1}},
    {"EncryptEntryFileNoExport", Libraries::WrongExports, EncryptEntryFile,
     {"Error occurred while encrypting the file(s).", "", kStop, -1},
     {"Error occurred while encrypting the file(s).", "", kStop, -1}},
    {"CompressEntryFileNoExport", Libraries::WrongExports, CompressEntryFile,
     {"Error occurred while compressing the file(s).", "", kStop, -1},
     {"Error occurred while compressing the file(s).", "", kStop, -1}},
    {"DecryptEntryFileNoExport", Libraries::WrongExports, DecryptEntryFile,
     {"Error occurred while decrypting the file(s).", "", kStop, -2},
     {"Error occurred while decrypting the file(s).", "", kStop, -2}},
    {"UncompressEntryFileNoExport", Libraries::WrongExports, UncompressEntryFile,
     {"Error occurred while Uncompressing the file.", "", kStop, -2},
     {"Error occurred while Uncompressing the file.", "", kStop, -2}},
    {"ComputeArchiveFingerprintNoExport", Libraries::WrongExports, ComputeCreated,
     {"Get Proc Failed:", "", kPlain, -1}, {"Get Proc Failed:", "", kPlain, -1}},
    {"VerifyArchiveFingerprintNoExport", Libraries::WrongExports, VerifyArchiveFingerprint,
     {"Err occured during digesting file", "Error No1002", kPlain, -2}, {"Get Proc Failed:", "", kPlain, -2}},

    // The export reports a failure (missing input files, an operation code out of range).
    {"EncryptEntryFileCallFails", Libraries::Real,
     [](CEngineBindings& b, Scene& s) { return b.EncryptEntryFile(s.root + "missing", FLAG_DES, s.paths, 0); },
     {"Error occurred while encrypting the file(s).", "", kStop, -1, "/missing: No such file or directory"},
     {"Error occurred while encrypting the file(s).", "", kStop, -1, "/missing: No such file or directory"}},
    {"CompressEntryFileCallFails", Libraries::Real,
     [](CEngineBindings& b, Scene& s) { return b.CompressEntryFile(s.root + "missing", s.paths, 0); },
     {"Error occurred while compressing the file(s).", "", kStop, -1, "/missing: No such file or directory"},
     {"Error occurred while compressing the file(s).", "", kStop, -1, "/missing: No such file or directory"}},
    {"DecryptEntryFileCallFails", Libraries::Real, [](CEngineBindings& b, Scene& s) { return DecryptOne(b, s, 0); },
     {"Error occurred while decrypting the file(s).", "", kStop, -2},
     {"Error occurred while decrypting the file(s).", "", kStop, -2}},
    {"UncompressEntryFileCallFails", Libraries::Real, UncompressEntryFile,
     {"Error occurred while Uncompressing the file.", "", kStop, -2, "x.txt.gz: No such file or directory"},
     {"Error occurred while Uncompressing the file.", "", kStop, -2, "x.txt.gz: No such file or directory"}},
    {"ComputeArchiveFingerprintCallFails", Libraries::Real, ComputeOpenedMissing,
     {"Internal Error", "", kPlain, -1}, {"Internal Error", "", kPlain, -1}},
    {"VerifyArchiveFingerprintCallFails", Libraries::Real,
     [](CEngineBindings& b, Scene& s) {
         // Replaces the archive.enc set up by the test with a missing file, so the digest fails
         // inside the library rather than before it.
         b.SetOpenedArchivePath(s.root + "missing.enc");
         return b.VerifyArchiveFingerprint();
     },
     {"Internal Error:Couldn't digestFile", "Error No 1001", kPlain, -2}, {"Internal Error", "", kPlain, -2}},
};

// Pairs a row with a program. The pointer refers into kCases, which has static storage and so
// outlives every test instance.
struct FlavouredCase {
    const FailureCase* failure;
    BindingFlavour flavour;
};

// Yields two entries per row, main program first, so the 26 rows give 52 test instances.
std::vector<FlavouredCase> AllCases() {
    std::vector<FlavouredCase> cases;
    for (const FailureCase& failure : kCases) {
        cases.push_back({&failure, BindingFlavour::MainProgram});
        cases.push_back({&failure, BindingFlavour::SelfDecryptor});
    }
    return cases;
}

// Found by googletest through argument-dependent lookup, so a failing instance prints as "name
// main" or "name self-decryptor" instead of the raw bytes of the struct.
void PrintTo(const FlavouredCase& c, std::ostream* out) {
    *out << c.failure->name << (c.flavour == BindingFlavour::MainProgram ? " main" : " self-decryptor");
}

class BindingFailure : public BindingsTest, public ::testing::WithParamInterface<FlavouredCase> {
protected:
    // For WrongExports, each library file name loads, but the loaded file holds the other
    // library's exports. Each lookup of an expected export therefore fails.
    std::string LibraryFolder(Libraries libraries) {
        if (libraries == Libraries::Real) return SEALVANE_BIN_DIR;
        const std::string folder = root + "libraries/";
        // EXPECT, not ASSERT, because googletest's ASSERT macros only compile inside functions
        // returning void.
        EXPECT_TRUE(plat::CreateFolderTree(folder));
        if (libraries == Libraries::WrongExports) {
            const std::string bin = std::string(SEALVANE_BIN_DIR) + "/";
            std::filesystem::copy_file(bin + COMPRESSION_LIBRARY, folder + ENGINE_LIBRARY);
            std::filesystem::copy_file(bin + ENGINE_LIBRARY, folder + COMPRESSION_LIBRARY);
        }
        return folder;
    }
};

// Each instance checks the return value, the wording, caption, icon and buttons of the last
// message, and that neither the path list nor the destination changed.
TEST_P(BindingFailure, ShowsItsMessageAndReturnsItsResult) {
    const FailureCase& failure = *GetParam().failure;
    const BindingFlavour flavour = GetParam().flavour;
    const Expected& expected = flavour == BindingFlavour::MainProgram ? failure.main : failure.selfDecryptor;

    // A single source path, which must exist so that the creation-side calls get as far as the
    // library. The CallFails rows pass root + "missing" instead.
    Scene scene{root, work, destination, {root + "source.txt"}};
    WriteFile(scene.paths[0], "source bytes");
    // Both archive paths are set to this existing file, so the fingerprint operations are stopped
    // only by the library state.
    WriteFile(root + "archive.enc", std::string(100, 'a'));
    // An existing target, checked byte for byte at the end, so a failed extraction that had
    // overwritten it would be caught.
    WriteFile(destination + "x.txt", "existing");
    CEngineBindings bindings = Bindings(flavour, LibraryFolder(failure.libraries));
    bindings.SetCreatedArchivePath(root + "archive.enc");
    bindings.SetOpenedArchivePath(root + "archive.enc");
    ui.QueueAnswer(MsgAnswer::Yes);  // for the overwrite question before the library is reached

    EXPECT_EQ(failure.run(bindings, scene), expected.result);

    const auto messages = ui.Messages();
    // ASSERT so that back() is never called on an empty list.
    ASSERT_FALSE(messages.empty());
    const RecordedMessage& shown = messages.back();
    // With a reason, the message is the text, a newline, and a line that names a file and ends in
    // the reason. The file name carries the per-run root, so only the head and the tail are
    // compared.
    if (expected.reason) {
        const std::string head = std::string(expected.text) + "\n";
        EXPECT_EQ(shown.text.substr(0, head.size()), head);
        EXPECT_TRUE(shown.text.size() > head.size() &&
                    shown.text.compare(shown.text.size() - strlen(expected.reason), std::string::npos,
                                       expected.reason) == 0)
            << shown.text;
    } else {
        EXPECT_EQ(shown.text, expected.text);
    }
    EXPECT_EQ(shown.caption, expected.caption);
    EXPECT_EQ(shown.icon, expected.icon);
    EXPECT_EQ(shown.buttons, MsgButtons::Ok);
    // Every message except the last may only be the overwrite question.
    for (size_t i = 0; i + 1 < messages.size(); ++i)
        EXPECT_EQ(messages[i].text, "Overwrite existing file?") << "only the question may come first";

    EXPECT_EQ(scene.paths[0], root + "source.txt") << "the row keeps its path";
    EXPECT_EQ(ReadBytes(destination + "x.txt"), "existing");
    // The destination must hold exactly x.txt, so any partial or temporary output left by a failed
    // call fails here.
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"x.txt"}) << "no temporary file is left";
}

// Builds names such as GenerateSessionKeyNoLibrary_Main. Googletest requires these names to be
// unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryOperation, BindingFailure, ::testing::ValuesIn(AllCases()), [](const auto& test) {
    return std::string(test.param.failure->name) +
           (test.param.flavour == BindingFlavour::MainProgram ? "_Main" : "_SelfDecryptor");
});

// An empty library folder means the bare name, looked up beside the running program
// (here the test folder, which holds neither library).
TEST_F(BindingsTest, LibraryPathsAreBareNamesOrBelowTheLibraryFolder) {
    CEngineBindings bare(ui, BindingFlavour::MainProgram);
    // With no folder, the path is the bare library name.
    EXPECT_EQ(bare.LibraryPath(ENGINE_LIBRARY), "vaskorn10.dll");
    CEngineBindings placed(ui, BindingFlavour::SelfDecryptor, "/some/folder");
    // A folder without a trailing slash gets one.
    EXPECT_EQ(placed.LibraryPath(COMPRESSION_LIBRARY), "/some/folder/Compression.dll");
    CEngineBindings slashed(ui, BindingFlavour::SelfDecryptor, "/some/folder/");
    // A trailing slash is kept as it is, with no second slash added.
    EXPECT_EQ(slashed.LibraryPath(ENGINE_LIBRARY), "/some/folder/vaskorn10.dll");
    // LibraryFolder returns the folder as given, without the slash added to library paths.
    EXPECT_EQ(bare.LibraryFolder(), "");
    EXPECT_EQ(placed.LibraryFolder(), "/some/folder");

    // The bare name is not found beside the test program, so the call returns -1 after exactly one
    // message.
    EXPECT_EQ(bare.GenerateSessionKey(), -1);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Couldn't find vaskorno10.dll file."});
}

}  // namespace
}  // namespace bindings_test
