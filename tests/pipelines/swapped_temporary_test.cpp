// Another user who can write the archive's folder renames a link to a file of theirs choosing
// over the temporary archive while a change runs. Nothing may be written to, or given a new
// mode through, that link; the archive's name must not become the link; the run must fail.
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

#include "archive/archivelock.h"
#include "pipeline_fixture.h"

namespace {

// Every archive in these cases is created with this pass phrase, both the two-file archive made
// beforehand and the one the swapped run creates.
constexpr char PASS_PHRASE[] = "swap";
constexpr char MODIFIED[] = "Archive has been successfully Modified";
constexpr char VICTIM_TEXT[] = "root-only secret, never to be touched";
const RowSpec PLAIN{false, "NULL", false, false};

// Which change the swapped run makes: creating a new archive, or adding to or removing from an
// archive that already exists, so Add and Remove first need a two-file archive built without the
// hook.
enum class Road { Create, Add, Remove };

// One case: what names the test through PrintTo and the name generator, archiveName is the file
// under the test root, and when is the temporary-archive step at which the link goes in.
struct SwapCase {
    const char* what;
    const char* archiveName;
    Road road;
    TemporaryArchiveStep when;
};

// Lets the test framework print a case as its what text rather than as raw bytes.
void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.what; }

// The attacker: at the chosen step, a link to the victim is renamed over the temporary name.
std::string victimPath;
// SwapInALink is handed over as a bare function and captures nothing, so the chosen step and the
// count of successful swaps live at namespace scope; the test resets both before installing the
// hook.
TemporaryArchiveStep swapAt = TemporaryArchiveStep::Created;
int swaps = 0;

// Runs at each temporary-archive step with the temporary path, but acts only at swapAt. The link
// is made under a side name and then renamed over the temporary name, so the temporary name never
// stops existing. swaps counts only when both calls succeed.
void SwapInALink(TemporaryArchiveStep step, const std::string& temporaryPath) {
    if (step != swapAt) return;
    const std::string link = temporaryPath + ".link";
    if (symlink(victimPath.c_str(), link.c_str()) == 0 && rename(link.c_str(), temporaryPath.c_str()) == 0) ++swaps;
}

class SwappedTemporary : public PipelineTest, public ::testing::WithParamInterface<SwapCase> {
protected:
    // Removing the hook here also covers a test body that an ASSERT ended before its own removal,
    // so no later test runs with the link still being swapped in.
    void TearDown() override {
        SetTemporaryArchiveHook(nullptr);
        PipelineTest::TearDown();
    }
};

TEST_P(SwappedTemporary, NothingIsWrittenThroughTheLinkAndTheRunFails) {
    const SwapCase& c = GetParam();
    // The victim lies outside the archive's names and gets mode 0600, so a write or a chmod made
    // through the link shows up in the checks after the run.
    victimPath = Root() + "elsewhere/victim";
    ASSERT_TRUE(WriteFile(victimPath, VICTIM_TEXT));
    ASSERT_EQ(chmod(victimPath.c_str(), 0600), 0);
    const std::string archive = Root() + c.archiveName;

    std::string before;
    // For Add and Remove the two-file archive is built before the hook goes in; its messages are
    // drained so only the swapped run's messages get checked, and its bytes are kept to compare
    // against afterwards.
    if (c.road != Road::Create) {
        EnterNew(c.archiveName);
        AddFile(Source("a.txt", "first file"));
        AddFile(Source("b.txt", "second file"));
        for (int row = 0; row < W().List().RowCount(); ++row) ApplyRowSpec(W().List(), row, PLAIN);
        ASSERT_TRUE(Create(PASS_PHRASE));
        TakeMessages();
        before = ReadFile(archive);
    }

    swaps = 0;
    swapAt = c.when;
    SetTemporaryArchiveHook(SwapInALink);
    bool succeeded = false;
    switch (c.road) {
        case Road::Create:
            EnterNew(c.archiveName);
            AddFile(Source("new.txt", "new file"));
            ApplyRowSpec(W().List(), 0, PLAIN);
            succeeded = Create(PASS_PHRASE);
            break;
        case Road::Add:
            AddToOpened({Source("added.txt", "added file")}, {PLAIN});
            // Success is judged by the row count. The archive holds two rows, so an add that went
            // through leaves 3 and a removal that went through leaves 1; a refused run leaves 2.
            succeeded = W().List().RowCount() == 3;
            break;
        case Road::Remove:
            W().RemoveFromArchive({0});
            succeeded = W().List().RowCount() == 1;
            break;
    }
    SetTemporaryArchiveHook(nullptr);
    const std::vector<std::string> messages = TakeMessages();
    // Without exactly one swap every later check could pass with nothing tested, so the test stops
    // here.
    ASSERT_EQ(swaps, 1) << "the attacker found no temporary archive to swap";

    EXPECT_EQ(ReadFile(victimPath), VICTIM_TEXT) << "written through the swapped name";
    struct stat st;
    ASSERT_EQ(stat(victimPath.c_str(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits, so
    // only a mode change counts.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "mode changed through the swapped name";
    // lstat looks at the name itself, not at what it points to, so a link left under the archive's
    // name is seen as a link.
    ASSERT_EQ(lstat(archive.c_str(), &st) == 0 && S_ISLNK(st.st_mode), false) << "the archive's name is now the link";

    EXPECT_FALSE(succeeded) << "a run whose temporary archive was swapped reported success";
    EXPECT_FALSE(messages.empty()) << "the failure was not told";
    // The failed run may report several messages, but none of them may be the success text.
    for (const std::string& message : messages) EXPECT_NE(message, MODIFIED);
    // A created archive must not appear at all; an existing one must keep the exact bytes it had
    // before the run.
    if (c.road == Road::Create) {
        EXPECT_FALSE(PathExists(archive));
    } else {
        EXPECT_EQ(ReadFile(archive), before) << "the old archive was not left as it was";
    }
}

// Each road is swapped at both steps, and creation is tried with both a .enc name and a .exe name.
// The generator names each instance by what, so every what must be a unique valid test name.
INSTANTIATE_TEST_SUITE_P(
    Roads, SwappedTemporary,
    ::testing::Values(SwapCase{"create_enc_after_creation", "c.enc", Road::Create, TemporaryArchiveStep::Created},
                      SwapCase{"create_exe_after_creation", "c.exe", Road::Create, TemporaryArchiveStep::Created},
                      SwapCase{"create_enc_before_rename", "c.enc", Road::Create, TemporaryArchiveStep::BeforeRename},
                      SwapCase{"create_exe_before_rename", "c.exe", Road::Create, TemporaryArchiveStep::BeforeRename},
                      SwapCase{"add_after_creation", "m.enc", Road::Add, TemporaryArchiveStep::Created},
                      SwapCase{"add_before_rename", "m.enc", Road::Add, TemporaryArchiveStep::BeforeRename},
                      SwapCase{"remove_after_creation", "m.enc", Road::Remove, TemporaryArchiveStep::Created},
                      SwapCase{"remove_before_rename", "m.enc", Road::Remove, TemporaryArchiveStep::BeforeRename}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.what); });

}  // namespace
