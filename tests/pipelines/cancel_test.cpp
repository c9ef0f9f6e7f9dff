// Cancel at each cancel point of each worker: at the named points, and at every single
// change of the progress window in turn; and inside one large file, where the step stops
// without reading the rest of it.
#include <dirent.h>

#include <functional>

#include <ostream>

#include "archive/entryname.h"
#include "cancel_probe.h"
#include "pipeline_fixture.h"
#include "platform/files.h"

namespace {

constexpr char PASS_PHRASE[] = "pass phrase";
constexpr char CANCELED[] = "Process canceled by user..";
constexpr char EXECUTION_CANCELED[] = "Execution canceled by user..";

using Arm = std::function<void(ScriptedUiHost&)>;

Arm WhenShown() {
    return [](ScriptedUiHost& ui) { ui.CancelWhenShown(); };
}
Arm WhenLabel(const std::string& text) {
    return [text](ScriptedUiHost& ui) { ui.CancelWhenLabelShows(text); };
}

class CancelTest : public PipelineTest {
protected:
    // A new archive of two rows, both marked Delete Original: one compressed and encrypted,
    // one encrypted only. Returns the originals' paths in row order.
    std::vector<std::string> PrepareNew(const std::string& archiveName) {
        const std::vector<std::string> originals = {Source("one.txt", std::string(3000, 'x') + "one"),
                                                    Source("sub/two.bin", PatternBytes(4000, 9))};
        EnterNew(archiveName);
        AddFile(originals[0]);
        AddFile(originals[1]);
        ApplyRowSpec(W().List(), 0, {true, "3DES", true, true});
        ApplyRowSpec(W().List(), 1, {true, "DES", false, true});
        return originals;
    }

    // A fresh window, as if the program had been started again.
    void Restart() {
        window_.reset();
        window_ = std::make_unique<CTessarinDlg>(ui_, ProgramFolder());
        ASSERT_TRUE(W().Initialise({}));
    }

    bool LeftoverPartFiles() {
        bool found = false;
        if (DIR* dir = opendir(Root().c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) found = true;
            }
            closedir(dir);
        }
        return found;
    }

    // What every cancelled creation leaves: the new archive's list as it was, ready for
    // another Create.
    void ExpectCanceledCreation(const std::vector<std::string>& originals, const std::string& archivePath) {
        const auto messages = TakeMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), CANCELED);
        ExpectNewArchiveAsBefore(originals, 2);
        EXPECT_FALSE(LeftoverPartFiles());
        // An archive, if one was put in place, is whole; an original is gone only when it
        // is in that archive.
        const bool written = plat::FileExists(archivePath);
        if (written) ExpectValidArchive(archivePath);
        for (const auto& original : originals) {
            if (!plat::FileExists(original)) {
                EXPECT_TRUE(written) << original;
            }
        }
    }

    // A cancel that came once the archive was in place: the run finished as if none had
    // come, every marked original destroyed.
    void ExpectFinishedCreation(const std::vector<std::string>& originals, const std::string& archivePath) {
        for (const auto& message : TakeMessages()) EXPECT_NE(message, CANCELED);
        EXPECT_EQ(W().Mode(), WindowMode::OpenedArchive);
        EXPECT_EQ(W().OpenedArchivePath(), archivePath);
        EXPECT_EQ(W().BusyFlag().load(), 0);
        EXPECT_FALSE(LeftoverPartFiles());
        EXPECT_TRUE(WorkFolderEmptyOrGone());
        ExpectValidArchive(archivePath);
        for (const auto& original : originals) EXPECT_FALSE(PathExists(original)) << original;
    }
};

struct NamedCancel {
    const char* name;
    Arm arm;
    bool archiveWritten;
    bool originalsDestroyed;  // the run finished: too late to cancel
};
void PrintTo(const NamedCancel& value, std::ostream* out) { *out << value.name; }

class CreationCancel : public CancelTest, public ::testing::WithParamInterface<NamedCancel> {};

TEST_P(CreationCancel, LeavesTheNewArchiveAsItWas) {
    const NamedCancel& point = GetParam();
    const auto originals = PrepareNew("c.enc");
    const std::string archivePath = Root() + "c.enc";
    point.arm(ui_);
    EXPECT_EQ(Create(PASS_PHRASE), point.originalsDestroyed);
    EXPECT_EQ(ui_.PendingCancels(), 0u) << "the cancel point was never reached";
    if (point.originalsDestroyed)
        ExpectFinishedCreation(originals, archivePath);
    else
        ExpectCanceledCreation(originals, archivePath);
    EXPECT_EQ(plat::FileExists(archivePath), point.archiveWritten);
    for (const auto& original : originals) EXPECT_EQ(plat::FileExists(original), !point.originalsDestroyed);

    // The person can press Create again.
    if (!point.originalsDestroyed) {
        ASSERT_TRUE(Create(PASS_PHRASE));
        ExpectValidArchive(archivePath);
    }
    ExpectNoUnscriptedCalls();
}

INSTANTIATE_TEST_SUITE_P(
    CancelPoints, CreationCancel,
    ::testing::Values(NamedCancel{"WhenShown", WhenShown(), false, false},
                      NamedCancel{"WhileCompressing", WhenLabel("Compressing..."), false, false},
                      NamedCancel{"WhileEncrypting", WhenLabel("Encrypting.."), false, false},
                      NamedCancel{"BeforeWriting", WhenLabel("Adding Files..."), false, false},
                      NamedCancel{"BeforeFingerprint", WhenLabel("Finding File Finger Print..."), false, false},
                      NamedCancel{"BeforeDeleting", WhenLabel("Deleting Files"), true, true},
                      NamedCancel{"WhileRemovingTempFiles", WhenLabel("Removing temp files"), true, true}),
    [](const ::testing::TestParamInfo<NamedCancel>& info) { return info.param.name; });

// Files are prepared one at a time, and on three threads at once (more than the rows).
constexpr int kThreadCounts[] = {1, 3};

TEST_F(CancelTest, CreationCanceledAtEveryChangeOfTheProgressWindow) {
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // One run without a cancel counts the changes.
        std::remove((Root() + "sweep.enc").c_str());
        Restart();
        W().SetThreadCount(threads);
        auto originals = PrepareNew("sweep.enc");
        const size_t before = ui_.ProgressFrames().size();
        ASSERT_TRUE(Create(PASS_PHRASE));
        const auto frames = ui_.ProgressFrames();
        int changes = 0;
        for (size_t i = before; i < frames.size(); ++i)
            if (frames[i].part != ProgressPart::Visibility) ++changes;
        ASSERT_GT(changes, 20);
        TakeMessages();

        for (int n = 1; n <= changes; ++n) {
            SCOPED_TRACE("cancel at change " + std::to_string(n));
            std::remove((Root() + "sweep.enc").c_str());
            Restart();
            W().SetThreadCount(threads);
            originals = PrepareNew("sweep.enc");
            ui_.CancelAtChange(n);
            // Before the archive is in place the run is cancelled; after, it finishes.
            const bool finished = Create(PASS_PHRASE);
            EXPECT_EQ(ui_.PendingCancels(), 0u);
            if (finished)
                ExpectFinishedCreation(originals, Root() + "sweep.enc");
            else
                ExpectCanceledCreation(originals, Root() + "sweep.enc");
            if (HasFailure()) return;
        }
    }
}

// An opened archive of two rows, compressed and encrypted, for the other workers.
class OpenedCancelTest : public CancelTest {
protected:
    void SetUp() override {
        CancelTest::SetUp();
        PrepareNew("opened.enc");
        ApplyRowSpec(W().List(), 0, {true, "3DES", true, false});
        ApplyRowSpec(W().List(), 1, {true, "DES-X", true, false});
        ASSERT_TRUE(Create(PASS_PHRASE));
        archivePath_ = Root() + "opened.enc";
        archiveBytes_ = ReadFile(archivePath_);
        TakeMessages();
    }
    void ExpectArchiveAndListUnchanged() {
        EXPECT_EQ(ReadFile(archivePath_), archiveBytes_);
        EXPECT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.bin"}));
        EXPECT_FALSE(LeftoverPartFiles());
    }
    std::string archivePath_;
    std::string archiveBytes_;
};

class ExtractionCancel : public OpenedCancelTest, public ::testing::WithParamInterface<NamedCancel> {};

TEST_P(ExtractionCancel, StopsCleanly) {
    GetParam().arm(ui_);
    const std::string destination = NewFolder("out");
    ExtractAll(destination);
    EXPECT_EQ(ui_.PendingCancels(), 0u);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{CANCELED});
    EXPECT_EQ(W().BusyFlag().load(), 0);
    EXPECT_FALSE(W().Progress()->Visible());
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    ExpectArchiveAndListUnchanged();
    // Cancelled before the copy, nothing reaches the destination.
    if (std::string(GetParam().name) == "WhenShown") {
        EXPECT_TRUE(SnapshotTree(destination).empty());
    }

    // The archive still extracts completely afterwards.
    const std::string again = NewFolder("again");
    ExtractAll(again);
    EXPECT_EQ(ReadFile(again + "one.txt"), std::string(3000, 'x') + "one");
    EXPECT_EQ(ReadFile(again + "two.bin"), PatternBytes(4000, 9));
    ExpectNoUnscriptedCalls();
}

INSTANTIATE_TEST_SUITE_P(CancelPoints, ExtractionCancel,
                         ::testing::Values(NamedCancel{"WhenShown", WhenShown(), false, false},
                                           NamedCancel{"WhileDecrypting", WhenLabel("Decrypting..."), false, false},
                                           NamedCancel{"WhileUncompressing", WhenLabel("Uncompressing..."), false,
                                                       false}),
                         [](const ::testing::TestParamInfo<NamedCancel>& info) { return info.param.name; });

TEST_F(OpenedCancelTest, ExtractionCanceledAtEveryChangeEitherStopsOrCompletes) {
    for (const int threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        W().SetThreadCount(threads);
        const size_t before = ui_.ProgressFrames().size();
        ExtractAll(NewFolder("count" + std::to_string(threads)));
        const auto frames = ui_.ProgressFrames();
        int changes = 0;
        for (size_t i = before; i < frames.size(); ++i)
            if (frames[i].part != ProgressPart::Visibility) ++changes;
        ASSERT_GT(changes, 10);
        TakeMessages();
        int canceled = 0;
        for (int n = 1; n <= changes; ++n) {
            SCOPED_TRACE("cancel at change " + std::to_string(n));
            ui_.CancelAtChange(n);
            const std::string destination = NewFolder("t" + std::to_string(threads) + "n" + std::to_string(n));
            ExtractAll(destination);
            EXPECT_EQ(ui_.PendingCancels(), 0u);
            const auto messages = TakeMessages();
            if (messages == std::vector<std::string>{CANCELED}) {
                ++canceled;
            } else {
                // A cancel during the final clean-up comes too late: the extraction is whole.
                EXPECT_TRUE(messages.empty());
                EXPECT_EQ(ReadFile(destination + "one.txt"), std::string(3000, 'x') + "one");
                EXPECT_EQ(ReadFile(destination + "two.bin"), PatternBytes(4000, 9));
            }
            EXPECT_EQ(W().BusyFlag().load(), 0);
            EXPECT_FALSE(W().Progress()->Visible());
            EXPECT_TRUE(WorkFolderEmptyOrGone());
            ExpectArchiveAndListUnchanged();
            if (HasFailure()) return;
        }
        EXPECT_GT(canceled, changes / 2);
    }
}

class AddCancel : public OpenedCancelTest, public ::testing::WithParamInterface<NamedCancel> {};

TEST_P(AddCancel, LeavesTheArchiveUntouched) {
    const std::string added = Source("later/added.txt", std::string(2000, 'z'));
    GetParam().arm(ui_);
    AddToOpened({added}, {RowSpec{true, "2DES", true, true}});
    EXPECT_EQ(ui_.PendingCancels(), 0u);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{EXECUTION_CANCELED});
    ExpectArchiveAndListUnchanged();
    EXPECT_TRUE(plat::FileExists(added));  // marked Delete Original, but never stored
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    ExpectNoUnscriptedCalls();
}

INSTANTIATE_TEST_SUITE_P(CancelPoints, AddCancel,
                         ::testing::Values(NamedCancel{"WhenShown", WhenShown(), false, false},
                                           NamedCancel{"WhileCompressing", WhenLabel("Compressing.."), false, false},
                                           NamedCancel{"WhileEncrypting", WhenLabel("Encrypting.."), false, false}),
                         [](const ::testing::TestParamInfo<NamedCancel>& info) { return info.param.name; });

TEST_F(OpenedCancelTest, AddCanceledAtEveryChangeEitherStopsOrCompletes) {
    const std::string content = std::string(2000, 'z');
    int n = 1;
    for (bool completed = false; !completed; ++n) {
        SCOPED_TRACE("cancel at change " + std::to_string(n));
        const std::string added = Source("later/added.txt", content);
        ui_.CancelAtChange(n);
        AddToOpened({added}, {RowSpec{true, "3DES", true, false}});
        const auto messages = TakeMessages();
        if (ui_.PendingCancels() != 0) {
            // Past the last change: the cancel never came, and the file went in.
            completed = true;
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.bin", "added.txt"}));
            ExpectValidArchive(archivePath_);
        } else if (messages == std::vector<std::string>{EXECUTION_CANCELED}) {
            ExpectArchiveAndListUnchanged();
        } else {
            // Cancel after the per-file loop comes too late to stop the archive's update.
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.bin", "added.txt"}));
            ExpectValidArchive(archivePath_);
            completed = true;
        }
        EXPECT_TRUE(WorkFolderEmptyOrGone());
        if (HasFailure()) break;
    }
    EXPECT_GT(n, 5);
}

// ---- one large file: Cancel takes effect inside it, not after it ----

constexpr int64_t kLargeSize = 200LL * 1024 * 1024;

struct LargeCancel {
    const char* name;
    RowSpec spec;
    const char* label;  // the step's label: Cancel comes as the step starts on the file
};
void PrintTo(const LargeCancel& value, std::ostream* out) { *out << value.name; }

class LargeFileCancel : public CancelTest, public ::testing::WithParamInterface<LargeCancel> {};

TEST_P(LargeFileCancel, CreationStopsWithoutReadingTheRestOfTheFile) {
    const std::string large = SourceFolder() + "large.bin";
    ASSERT_TRUE(plat::CreateFolderTree(SourceFolder()));
    ASSERT_TRUE(WriteLargeFile(large, kLargeSize));
    EnterNew("big.enc");
    AddFile(large);
    ApplyRowSpec(W().List(), 0, GetParam().spec);
    ui_.CancelWhenLabelShows(GetParam().label);

    const ProcessIo before = ProcessIoNow();
    EXPECT_FALSE(Create(PASS_PHRASE));
    const int64_t read = ProcessIoNow().read - before.read;
    EXPECT_EQ(ui_.PendingCancels(), 0u);
    EXPECT_LT(read, kLargeSize / 2) << "the step read on through the file after Cancel";
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{CANCELED});
    EXPECT_FALSE(PathExists(Root() + "big.enc"));
    EXPECT_FALSE(LeftoverPartFiles());
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    EXPECT_EQ(plat::FileSize(large), kLargeSize);
}

INSTANTIATE_TEST_SUITE_P(Steps, LargeFileCancel,
                         ::testing::Values(LargeCancel{"Compressing", {true, "3DES", true, false}, "Compressing..."},
                                           LargeCancel{"Encrypting", {true, "DES", false, false}, "Encrypting.."}),
                         [](const ::testing::TestParamInfo<LargeCancel>& info) { return info.param.name; });

TEST_F(CancelTest, ExtractionStopsWithoutDecryptingTheRestOfALargeEntry) {
    // An encrypted entry of 200 MB written by hand: any bytes decrypt, and the run is
    // cancelled before anything is placed.
    std::string stored(static_cast<size_t>(kLargeSize), '\0');
    for (size_t i = 0; i < stored.size(); i += 4096) stored[i] = static_cast<char>(i / 4096);
    for (int shift = 0; shift < 32; shift += 8) stored.push_back(static_cast<char>((kLargeSize >> shift) & 0xff));
    const std::string archivePath = Root() + "large.enc";
    ASSERT_TRUE(WriteHandArchive(archivePath, {HandEntry{std::string("large.bin") + ENCRYPTED_SUFFIX, stored, FLAG_DES}},
                                 ProgramFolder(), PASS_PHRASE));
    stored.clear();
    stored.shrink_to_fit();
    ASSERT_TRUE(Open(archivePath, {PASS_PHRASE}));
    TakeMessages();

    const std::string destination = NewFolder("out");
    ui_.CancelWhenLabelShows("Decrypting...");
    const ProcessIo before = ProcessIoNow();
    ExtractAll(destination);
    const int64_t read = ProcessIoNow().read - before.read;
    EXPECT_EQ(ui_.PendingCancels(), 0u);
    // The entry is copied out of the archive whole (200 MB); its decryption stops at once.
    EXPECT_LT(read, kLargeSize + kLargeSize / 2) << "the entry was decrypted on after Cancel";
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{CANCELED});
    EXPECT_TRUE(SnapshotTree(destination).empty());
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    EXPECT_EQ(W().BusyFlag().load(), 0);
}

}  // namespace
