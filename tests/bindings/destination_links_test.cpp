// Extraction into a destination that holds links planted by someone else: at a folder
// component, at the final name, and between the check and the write (planted while the
// overwrite question is open). Nothing is ever written outside the destination; each
// refusal names the link. A folder at the final name is never written into.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <ostream>

#include "archive/destinationfolder.h"
#include "archive/sefileinfo.h"
#include "archive/shellfileop.h"
#include "bindings_fixture.h"

namespace bindings_test {
namespace {

const std::string kSecret = "the plaintext of the entry";
const std::string kVictim = "someone else's file";

// Runs a hook when the overwrite question is asked, then answers Yes: the moment between
// the checks and the write.
class HookedHost : public ScriptedUiHost {
public:
    std::function<void()> onQuestion;
    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override {
        if (buttons != MsgButtons::Ok && onQuestion) onQuestion();
        if (buttons != MsgButtons::Ok) QueueAnswer(MsgAnswer::Yes);
        return ScriptedUiHost::MessageBox(text, caption, buttons, icon);
    }
};

enum class Step { Decrypt, Uncompress };

struct Scene {
    const char* name;
    Step step;
    const char* entryFolder;  // "" or "\docs\"
    // Plants links and folders in the destination before extraction (dest, outside).
    std::function<void(const std::string&, const std::string&)> before;
    // Plants during the overwrite question; null when no question is asked.
    std::function<void(const std::string&, const std::string&)> during;
    int expected;               // result of the step
    const char* messageNames;   // a path (relative to the destination) the message must name, or ""
    const char* placedAt;       // where the plaintext must be afterwards (relative), or ""
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

void Link(const std::string& target, const std::string& at) { ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at; }

class PlantedLinks : public BindingsTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(PlantedLinks, NothingIsWrittenOutsideTheDestination) {
    const Scene& s = GetParam();
    const std::string outside = root + "outside/";
    ASSERT_TRUE(WriteFile(outside + "a.txt", kVictim));
    ASSERT_TRUE(WriteFile(outside + "docs/a.txt", kVictim));
    WriteFile(root + "a.txt", kSecret);
    const uint32_t flags = s.step == Step::Decrypt ? FLAG_3DES : FLAG_COMPRESSED;
    const std::string entryFile = s.step == Step::Decrypt ? "a.txt.~en" : "a.txt.gz";
    MakeEncryptedEntry(root + "a.txt", flags, entryFile);
    s.before(destination, outside);
    const std::vector<std::string> outsideBefore = SnapshotTree(outside);

    HookedHost host;
    if (s.during) host.onQuestion = [&] { s.during(destination, outside); };
    CEngineBindings bindings(host, BindingFlavour::MainProgram, SEALVANE_BIN_DIR);
    bindings.SetWorkFolder(work);
    bindings.SetDestinationFolder(destination);
    SetTestSessionKey(bindings);
    const std::string entryName = std::string(s.entryFolder) + entryFile;
    const int result = s.step == Step::Decrypt ? bindings.DecryptEntryFile(entryName, 6, false, true)
                                               : bindings.UncompressEntryFile(entryName, flags, true);

    EXPECT_EQ(result, s.expected);
    EXPECT_EQ(SnapshotTree(outside), outsideBefore) << "a file outside the destination changed";
    if (*s.messageNames) {
        const auto texts = host.MessageTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find(destination + s.messageNames), std::string::npos) << texts.back();
    }
    if (*s.placedAt) {
        struct stat st;
        ASSERT_EQ(lstat((destination + s.placedAt).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link at the final name was followed";
        EXPECT_EQ(ReadBytes(destination + s.placedAt), kSecret);
    }
    if (result == -1) {
        EXPECT_EQ(bindings.LastKept(), CEngineBindings::Kept::FolderInTheWay);
    }
    // No working or partial file is left in the destination.
    for (const std::string& file : FilesBelow(destination)) EXPECT_EQ(file.find(".part"), std::string::npos) << file;
}

const auto kNothing = [](const std::string&, const std::string&) {};

std::vector<Scene> Scenes() {
    std::vector<Scene> scenes;
    for (const Step step : {Step::Decrypt, Step::Uncompress}) {
        const bool d = step == Step::Decrypt;
        scenes.push_back({d ? "decrypt_link_at_folder" : "uncompress_link_at_folder", step, "\\docs\\",
                          [](const std::string& dest, const std::string& out) { Link(out + "docs", dest + "docs"); },
                          nullptr, -2, "docs", ""});
        scenes.push_back({d ? "decrypt_link_at_final_name" : "uncompress_link_at_final_name", step, "",
                          [](const std::string& dest, const std::string& out) { Link(out + "a.txt", dest + "a.txt"); },
                          kNothing, 0, "", "a.txt"});
        scenes.push_back({d ? "decrypt_dangling_link_at_final_name" : "uncompress_dangling_link_at_final_name", step,
                          "\\docs\\",
                          [](const std::string& dest, const std::string& out) {
                              ASSERT_TRUE(WriteFile(dest + "docs/.keep", ""));
                              Link(out + "docs/new.txt", dest + "docs/a.txt");
                          },
                          kNothing, 0, "", "docs/a.txt"});
        scenes.push_back({d ? "decrypt_folder_at_final_name" : "uncompress_folder_at_final_name", step, "",
                          [](const std::string& dest, const std::string&) { ASSERT_TRUE(WriteFile(dest + "a.txt/inside", "kept")); },
                          nullptr, -1, "", ""});
        // The destination holds a.txt, so the question comes; while it is open the folder
        // the entry goes into is swapped for a link, and the final name for a link.
        scenes.push_back({d ? "decrypt_folder_swapped_for_link_meanwhile" : "uncompress_folder_swapped_for_link_meanwhile",
                          step, "\\docs\\",
                          [](const std::string& dest, const std::string&) { ASSERT_TRUE(WriteFile(dest + "docs/a.txt", "old")); },
                          [](const std::string& dest, const std::string& out) {
                              ASSERT_EQ(rename((dest + "docs").c_str(), (dest + "docs.moved").c_str()), 0);
                              Link(out + "docs", dest + "docs");
                          },
                          0, "", "docs.moved/a.txt"});
        scenes.push_back({d ? "decrypt_final_name_swapped_for_link_meanwhile" : "uncompress_final_name_swapped_for_link_meanwhile",
                          step, "",
                          [](const std::string& dest, const std::string&) { ASSERT_TRUE(WriteFile(dest + "a.txt", "old")); },
                          [](const std::string& dest, const std::string& out) {
                              ASSERT_EQ(unlink((dest + "a.txt").c_str()), 0);
                              Link(out + "a.txt", dest + "a.txt");
                          },
                          0, "", "a.txt"});
    }
    return scenes;
}

INSTANTIATE_TEST_SUITE_P(Scenes, PlantedLinks, ::testing::ValuesIn(Scenes()),
                         [](const ::testing::TestParamInfo<Scene>& test) { return std::string(test.param.name); });

// The destination itself may be a link the person chose.
TEST_F(BindingsTest, TheChosenDestinationMayBeALink) {
    WriteFile(root + "a.txt", kSecret);
    MakeEncryptedEntry(root + "a.txt", FLAG_DES, "a.txt.~en");
    ASSERT_EQ(symlink(destination.c_str(), (root + "chosen").c_str()), 0);
    CEngineBindings bindings = Bindings();
    bindings.SetDestinationFolder(root + "chosen");
    ASSERT_EQ(bindings.DecryptEntryFile("\\sub\\a.txt.~en", 2, false, true), 0);
    EXPECT_EQ(ReadBytes(destination + "sub/a.txt"), kSecret);
}

// The builder's copy never writes through a link at its target, and a folder at the
// target's name receives the file under the source's name.
TEST_F(BindingsTest, ShellCopyReplacesALinkAtItsTarget) {
    ASSERT_TRUE(WriteFile(root + "outside/victim", kVictim));
    ASSERT_TRUE(WriteFile(root + "stub", "stub bytes"));
    ASSERT_EQ(chmod((root + "stub").c_str(), 0751), 0);
    ASSERT_EQ(symlink((root + "outside/victim").c_str(), (destination + "x.exe").c_str()), 0);
    CShellFileOp copy;
    copy.AddPath(CShellFileOp::SOURCE_LIST, root + "stub");
    copy.AddPath(CShellFileOp::DESTINATION_LIST, destination + "x.exe");
    EXPECT_EQ(copy.Copy(), 0);
    EXPECT_EQ(ReadBytes(root + "outside/victim"), kVictim);
    struct stat st;
    ASSERT_EQ(lstat((destination + "x.exe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0751u);
    EXPECT_EQ(ReadBytes(destination + "x.exe"), "stub bytes");
}

}  // namespace
}  // namespace bindings_test
