// Creation: what is stored, when originals go, and how a run that cannot finish ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>

#include <ostream>

#include "pipeline_fixture.h"
#include "platform/files.h"

namespace {

// Every creation in this file uses this pass phrase, and the first test must give it again to
// reopen and extract what it made.
constexpr char PASS_PHRASE[] = "creation";

class CreationTest : public PipelineTest {
protected:
    // Looks through the recorded pipeline calls and returns true at the first "AskNewPassPhrase".
    // It stays false when a run ended before the new pass phrase dialog, which is how the
    // too-large test proves its refusal came first.
    bool PassPhraseWasAsked() {
        for (const auto& call : ui_.PipelineCalls())
            if (call == "AskNewPassPhrase") return true;
        return false;
    }
};

TEST_F(CreationTest, DeleteOriginalDestroysOnlyMarkedFilesOnceTheArchiveIsInPlace) {
    const std::string kept = Source("kept.txt", "stays on disk");
    const std::string marked = Source("marked.txt", std::string(5000, 's') + "secret");
    // A second name for the marked file's bytes: its data is not overwritten, only the
    // marked name goes.
    const std::string witness = Root() + "witness";
    // A hard link gives the marked file's bytes a second name, so destroying the marked name must
    // leave data that another name still reaches; the expected message says exactly that.
    ASSERT_EQ(link(marked.c_str(), witness.c_str()), 0);

    EnterNew("d.enc");
    AddFile(kept);
    AddFile(marked);
    ApplyRowSpec(W().List(), 0, {true, "3DES", true, false});
    ApplyRowSpec(W().List(), 1, {true, "DES", true, true});
    ASSERT_TRUE(Create(PASS_PHRASE));
    // Only the marked row gives a message; the kept row has Delete Original off and is never
    // touched.
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{marked + " has other links; its data was not overwritten"});

    EXPECT_EQ(ReadFile(kept), "stays on disk");
    EXPECT_FALSE(plat::FileExists(marked));
    EXPECT_EQ(ReadFile(witness), std::string(5000, 's') + "secret");
    const auto entries = Entries(Root() + "d.enc");
    ASSERT_EQ(entries.size(), 2u);
    // Index 1 is the marked file, so the stored entries keep the order in which the rows were
    // added.
    EXPECT_EQ(entries[1].flags, FLAG_DES | FLAG_COMPRESSED | FLAG_DELETE_ORIGINAL);

    // The archive holds the destroyed file.
    W().OnClose();
    // Reopening checks that the Delete Original mark survives the round trip and shows as IMAGE_ON
    // in its column.
    ASSERT_TRUE(Open(Root() + "d.enc", {PASS_PHRASE}));
    EXPECT_EQ(W().List().GetCell(1, COL_DELETE_ORIGINAL).image, IMAGE_ON);
    const std::string out = NewFolder("out");
    // Extraction brings back the marked file's bytes from the archive even though its original
    // name is gone.
    ExtractAll(out);
    EXPECT_EQ(ReadFile(out + "marked.txt"), std::string(5000, 's') + "secret");
}

TEST_F(CreationTest, AnOriginalThatCannotBeDestroyedStaysWithItsMessage) {
    const std::string target = Source("target.txt", "target");
    const std::string link = Root() + "link.txt";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EnterNew("l.enc");
    AddFile(link);
    ApplyRowSpec(W().List(), 0, {true, "3DES", false, true});
    ASSERT_TRUE(Create(PASS_PHRASE));
    // The link is not followed: what it points to was never chosen for destruction.
    EXPECT_EQ(TakeMessages(),
              std::vector<std::string>{link + " is not a regular file; it was not deleted"});
    EXPECT_EQ(ReadFile(target), "target");
    ExpectValidArchive(Root() + "l.enc");
}

// A FIFO sits at the lock name the run would use. Opening a FIFO for reading can block until a
// writer appears, so Create runs on another thread and a hang becomes a failure after 20 seconds.
TEST_F(CreationTest, ALockNameHoldingAFifoEndsTheRunAtOnceWithItsName) {
    const std::string fifo = Root() + ".f.enc.lock";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EnterNew("f.enc");
    AddFile(Source("f.txt", "content"));
    auto creating = std::async(std::launch::async, [&] { return Create(PASS_PHRASE); });
    if (creating.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the run blocked on the FIFO";
        // A non-blocking write-open of a FIFO succeeds only while a reader waits. Here it releases
        // the stuck open so the thread can be joined before returning, and it is closed only if it
        // was obtained.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets a blocked open go
        creating.wait();
        if (writer >= 0) close(writer);
        return;
    }
    EXPECT_FALSE(creating.get());
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Couldn't lock " + Root() + "f.enc for the change:\n" + fifo +
                                                       " is not a regular file"});
    // The refused lock must leave no archive behind and the window still in NewArchive mode.
    EXPECT_FALSE(PathExists(Root() + "f.enc"));
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
}

TEST_F(CreationTest, ArchiveNamesUpToTheLongestTheFileSystemTakesAreMadeAndChanged) {
    // The name is length minus 4 'n's plus ".enc", so it is exactly 250 or 255 characters. 255 is
    // the usual per-name limit, so both the creation and a later add must succeed without any
    // message.
    for (const size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        W().OnClose();
        const std::string name = std::string(length - 4, 'n') + ".enc";
        EnterNew(name);
        AddFile(Source("long-" + std::to_string(length) + ".txt", "long name"));
        // On failure, the collected messages are printed so the reason shows in the test output.
        ASSERT_TRUE(Create(PASS_PHRASE)) << ::testing::PrintToString(TakeMessages());
        AddToOpened({Source("more-" + std::to_string(length) + ".txt", "more")}, {RowSpec{}});
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
        EXPECT_EQ(Entries(Root() + name).size(), 2u);
        ExpectValidArchive(Root() + name);
    }
}

TEST_F(CreationTest, PlainRowIsStoredFromItsOriginalUntouched) {
    const std::string content = PatternBytes(777, 5);
    const std::string path = Source("plain.bin", content);
    EnterNew("p.enc");
    AddFile(path);
    // With encryption and compression both off, the flags are 0 and the stored bytes must equal
    // the source byte for byte, with the source left unchanged.
    ApplyRowSpec(W().List(), 0, {false, "3DES", false, false});
    ASSERT_TRUE(Create(PASS_PHRASE));
    const auto entries = Entries(Root() + "p.enc");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "plain.bin");
    EXPECT_EQ(entries[0].flags, 0u);
    EXPECT_EQ(StoredBytes(Root() + "p.enc", entries[0]), content);
    EXPECT_EQ(ReadFile(path), content);
}

TEST_F(CreationTest, CompressedRowStoresStandardGzip) {
    // The content is 10000 'q' plus "end". The stored name gets ".gz" appended, and the stored
    // bytes must gunzip back to the input.
    const std::string content = std::string(10000, 'q') + "end";
    EnterNew("g.enc");
    AddFile(Source("g.txt", content));
    ApplyRowSpec(W().List(), 0, {false, "3DES", true, false});
    ASSERT_TRUE(Create(PASS_PHRASE));
    const auto entries = Entries(Root() + "g.enc");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "g.txt.gz");
    EXPECT_EQ(entries[0].flags, FLAG_COMPRESSED);
    EXPECT_EQ(Gunzip(StoredBytes(Root() + "g.enc", entries[0])), content);
}

TEST_F(CreationTest, OnlyALowerCaseExeNameMakesASelfDecryptingExecutable) {
    // The check is case-sensitive: "lower.exe" gives three entries, a file that starts with the
    // stub bytes and the owner execute bit, while "upper.EXE" gives one plain entry.
    for (const std::string name : {"lower.exe", "upper.EXE"}) {
        SCOPED_TRACE(name);
        W().OnClose();
        EnterNew(name);
        AddFile(Source("f-" + name + ".txt", "x"));
        ASSERT_TRUE(Create(PASS_PHRASE));
        const auto entries = Entries(Root() + name);
        const bool special = name == "lower.exe";
        ASSERT_EQ(entries.size(), special ? 3u : 1u);
        EXPECT_EQ(ReadFile(Root() + name).substr(0, StubBytes().size()) == StubBytes(), special);
        struct stat st;
        ASSERT_EQ(stat((Root() + name).c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & S_IXUSR) != 0, special);  // a runnable copy of the stub
    }
}

TEST_F(CreationTest, ProgressStepsFollowTheRowCount) {
    EnterNew("seven.enc");
    for (int i = 0; i < 7; ++i) AddFile(Source("r" + std::to_string(i) + ".txt", "row"));
    for (int i = 0; i < 7; ++i) ApplyRowSpec(W().List(), i, {false, "3DES", false, false});
    ASSERT_TRUE(Create(PASS_PHRASE));
    bool sawStep10 = false;
    for (const auto& frame : ui_.ProgressFrames())
        if (frame.part == ProgressPart::ProcessBar && frame.processBar.step == 10) sawStep10 = true;
    EXPECT_TRUE(sawStep10);
    const auto frames = ui_.ProgressFrames();
    ASSERT_FALSE(frames.empty());
    // The final frame is hidden, at position 100, with the cancel flag set to 1.
    EXPECT_FALSE(frames.back().visible);
    EXPECT_EQ(frames.back().processBar.position, 100);
    EXPECT_EQ(frames.back().cancelFlag, 1);  // finished, as Cancel would have set it
}

TEST_F(CreationTest, EmptyPassPhraseIsRefused) {
    EnterNew("e.enc");
    AddFile(Source("e.txt", "e"));
    // An empty pass phrase gives exactly one message, no archive and an unchanged mode.
    EXPECT_FALSE(Create(""));
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_FALSE(plat::FileExists(Root() + "e.enc"));
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
}

TEST_F(CreationTest, CancelledPassPhraseChangesNothing) {
    EnterNew("c.enc");
    AddFile(Source("c.txt", "c"));
    const auto paths = W().SourcePaths();
    // StartCreation and JoinWorker are called directly so that the queued Cancel answers the new
    // pass phrase dialog. Afterwards there are no messages, no file and the same source paths, and
    // any progress window is hidden.
    ui_.QueueNewPassPhrase(DIALOG_CANCEL);
    W().StartCreation();
    W().JoinWorker();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_FALSE(plat::FileExists(Root() + "c.enc"));
    EXPECT_EQ(W().SourcePaths(), paths);
    EXPECT_FALSE(W().Progress() && W().Progress()->Visible());
}

TEST_F(CreationTest, FileTooLargeForAnArchiveIsRefusedBeforeAnythingIsAsked) {
    const std::string huge = Root() + "huge.bin";
    {
        FILE* file = std::fopen(huge.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // 2147483648 is 2^31, one more than the largest signed 32-bit value. ftruncate makes the
        // file sparse, so it uses no disk space.
        ASSERT_EQ(ftruncate(fileno(file), 2147483648LL), 0);  // sparse: no space used
        std::fclose(file);
    }
    EnterNew("h.enc");
    AddFile(Source("small.txt", "small"));
    AddFile(huge);
    EXPECT_FALSE(Create(PASS_PHRASE));
    const auto messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    // The single message must name the oversized file, not the small one beside it.
    EXPECT_NE(messages[0].find(huge), std::string::npos) << messages[0];
    EXPECT_FALSE(PassPhraseWasAsked());
    EXPECT_FALSE(plat::FileExists(Root() + "h.enc"));
}

// Runs that cannot finish: each leaves the list and both path lists as they were, no
// archive (an existing file of that name untouched), no working files, every original.
struct Breakage {
    const char* name;
    std::string archiveName;
    // The row spec for the victim file, chosen so that the breakage hits the intended stage.
    RowSpec spec;
    // Breaks something after the rows are listed; returns a text the messages must hold.
    std::function<std::string(const std::string& source, const std::string& programFolder)> breakIt;
};
// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo(const Breakage& value, std::ostream* out) { *out << value.name; }

class CreationFailure : public CreationTest, public ::testing::WithParamInterface<Breakage> {};

TEST_P(CreationFailure, EndsCleanlyAndKeepsEverything) {
    const Breakage& breakage = GetParam();
    const std::string archivePath = Root() + breakage.archiveName;
    // An older file already sits at the archive path, and the failed run must leave it exactly as
    // written.
    ASSERT_TRUE(WriteFile(archivePath, "an older file of that name"));
    const std::string good = Source("good.txt", "good");
    const std::string victim = Source("victim.txt", std::string(3000, 'v'));
    EnterNew(breakage.archiveName);
    AddFile(good);
    AddFile(victim);
    ApplyRowSpec(W().List(), 0, {true, "3DES", true, true});
    ApplyRowSpec(W().List(), 1, breakage.spec);
    const std::vector<std::string> originals = {good, victim};
    // breakIt runs after the rows are listed and before Create, and it returns the text that one
    // of the messages must contain.
    const std::string expected = breakage.breakIt(victim, ProgramFolder());

    EXPECT_FALSE(Create(PASS_PHRASE));
    const auto messages = TakeMessages();
    std::string all;
    for (const auto& message : messages) all += message + "\n";
    EXPECT_NE(all.find(expected), std::string::npos) << all;
    // A failure must be reported as itself, never as a user cancel.
    EXPECT_EQ(all.find("canceled"), std::string::npos) << all;

    ExpectNewArchiveAsBefore(originals, 2);
    EXPECT_EQ(ReadFile(archivePath), "an older file of that name");
    EXPECT_EQ(ReadFile(good), "good");  // marked Delete Original, never destroyed
    // No entry anywhere under the root may contain ".part ".
    for (const auto& entry : SnapshotTree(Root())) EXPECT_EQ(entry.find(".part "), std::string::npos) << entry;
    ExpectNoUnscriptedCalls();
}

INSTANTIATE_TEST_SUITE_P(
    Breakages, CreationFailure,
    ::testing::Values(
        Breakage{"SourceGoneBeforeCompression", "f.enc", {true, "DES", true, false},
                 [](const std::string& source, const std::string&) {
                     // With the victim compressed, its disappearance is reported at compression.
                     std::remove(source.c_str());
                     return source + "\ncould not be compressed.";
                 }},
        Breakage{"SourceGoneBeforeEncryption", "f.enc", {true, "DES", false, false},
                 [](const std::string& source, const std::string&) {
                     // Encrypted but not compressed, the same loss is reported at encryption.
                     std::remove(source.c_str());
                     return source + "\ncould not be encrypted.";
                 }},
        Breakage{"SourceGoneBeforeWriting", "f.enc", {false, "NULL", false, false},
                 [](const std::string& source, const std::string&) {
                     // With neither encryption nor compression, the loss surfaces only when the
                     // file is read for writing.
                     std::remove(source.c_str());
                     return "Couldn't read " + source;
                 }},
        Breakage{"UnknownAlgorithmText", "f.enc", {true, "ROT13", false, false},
                 [](const std::string&, const std::string&) { return std::string("Internal Error"); }},
        Breakage{"StubMissing", "f.exe", {true, "3DES", true, false},
                 [](const std::string&, const std::string& program) {
                     std::remove((program + "pindrel10.exe").c_str());
                     return program + "pindrel10.exe is missing";
                 }},
        Breakage{"CompressionComponentMissing", "f.exe", {true, "3DES", true, false},
                 [](const std::string&, const std::string& program) {
                     // Here a Compression.dll removed from the program folder must be named in the
                     // message for an .exe archive with a compressed row.
                     std::remove((program + "Compression.dll").c_str());
                     return program + "Compression.dll is missing";
                 }}),
    [](const ::testing::TestParamInfo<Breakage>& info) { return info.param.name; });

}  // namespace
