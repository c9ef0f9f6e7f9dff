// Display-free parts of the views: filters, message-box buttons, folder listing, pictures.
#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "scratch_folder.h"
#include "test_files.h"
#include "views/filefilter.h"
#include "views/folderlisting.h"
#include "views/messagebox.h"
#include "views/passphrasefields.h"
#include "views/pictures.h"
#include "views/startfolder.h"

namespace {

// The cases show that spaces around the parts are trimmed, that a trailing or doubled `|` ends the
// list, and that a description without a pattern is dropped; the chooser text takes each
// description before its '(', writes `*.*` as `*` and several patterns as {a,b}, and joins entries
// with a tab.
TEST(FileFilter, TheWindowsFilterStringsBecomeChooserFilters) {
    struct Case {
        std::string filter;
        std::vector<std::pair<std::string, std::string>> parsed;
        std::string chooser;
    } cases[] = {
        {"Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|",
         {{"Encrypted Files ( *.enc )", "*.enc"}, {"Executables( *.exe )", "*.exe"}},
         "Encrypted Files (*.enc)\tExecutables (*.exe)"},
        {"All Files (*.*)|*.*||", {{"All Files (*.*)", "*.*"}}, "All Files (*)"},
        {"Pictures|*.png;*.jpg|", {{"Pictures", "*.png;*.jpg"}}, "Pictures ({*.png,*.jpg})"},
        {"", {}, ""},
        {"Lonely description", {}, ""},
    };
    for (const Case& c : cases) {
        const std::vector<FileFilter> parsed = ParseFileFilter(c.filter);
        ASSERT_EQ(parsed.size(), c.parsed.size()) << c.filter;
        for (size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].description, c.parsed[i].first);
            EXPECT_EQ(parsed[i].patterns, c.parsed[i].second);
        }
        EXPECT_EQ(ToChooserFilter(parsed), c.chooser) << c.filter;
    }
}

// The extension is added only when the last path component has no dot: a dot in a folder name does
// not count, while a leading dot, as in .profile, counts as no extension; a leading dot on the
// extension is accepted, and an empty path or extension is left as is.
TEST(FileFilter, DefaultExtensionOnlyWhenTheNameHasNone) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"/home/u/archive", "enc", "/home/u/archive.enc"},
        {"/home/u/archive", ".enc", "/home/u/archive.enc"},
        {"/home/u/archive.enc", "enc", "/home/u/archive.enc"},
        {"/home/u/archive.exe", "enc", "/home/u/archive.exe"},
        {"/home/u/my.files/archive", "enc", "/home/u/my.files/archive.enc"},
        {"/home/u/.profile", "enc", "/home/u/.profile.enc"},
        {"/home/u/archive", "", "/home/u/archive"},
        {"", "enc", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.expected) << c.path;

    // Takes the extension of the first pattern, with spaces trimmed; `*.*` and `*` name no
    // extension and give "".
    EXPECT_EQ(ExtensionOfPattern("*.exe"), "exe");
    EXPECT_EQ(ExtensionOfPattern(" *.enc ;*.x"), "enc");
    EXPECT_EQ(ExtensionOfPattern("*.*"), "");
    EXPECT_EQ(ExtensionOfPattern("*"), "");
}

// Each set lists its labels with their answers in order, says whether Escape closes the box, and
// gives the answer Escape produces.
TEST(MessageBoxButtons, EachSetHasItsButtonsDefaultAndEscape) {
    struct Case {
        MsgButtons buttons;
        std::vector<std::string> labels;
        std::vector<MsgAnswer> answers;
        bool escapeCloses;
        MsgAnswer escapeAnswer;
    } cases[] = {
        {MsgButtons::Ok, {"OK"}, {MsgAnswer::Ok}, true, MsgAnswer::Ok},
        {MsgButtons::OkCancel, {"OK", "Cancel"}, {MsgAnswer::Ok, MsgAnswer::Cancel}, true, MsgAnswer::Cancel},
        {MsgButtons::YesNo, {"&Yes", "&No"}, {MsgAnswer::Yes, MsgAnswer::No}, false, MsgAnswer::No},
        {MsgButtons::YesNoCancel,
         {"&Yes", "&No", "Cancel"},
         {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel},
         true,
         MsgAnswer::Cancel},
    };
    for (const Case& c : cases) {
        const MessageButtonSet set = ButtonsOf(c.buttons);
        ASSERT_EQ(set.buttons.size(), c.labels.size());
        for (size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(set.buttons[i].label, c.labels[i]);
            EXPECT_EQ(set.buttons[i].answer, c.answers[i]);
        }
        EXPECT_EQ(set.escapeCloses, c.escapeCloses);
        // escapeAnswer is checked only when Escape closes the box; for YesNo Escape does nothing,
        // so its value is not checked.
        if (c.escapeCloses) {
            EXPECT_EQ(set.escapeAnswer, c.escapeAnswer);
        }
    }
}

TEST(PassPhraseFields, OkFollowsTheRulesOfEachPrompt) {
    struct Case {
        const char* entered;
        const char* confirmation;
        bool ok;
    } pairs[] = {
        {"", "", true}, {"Secret", "Secret", true}, {"Secret", "secret", false},
        {"Secret", "", false}, {"", "x", false}, {"abc ", "abc", false},
    };
    // A new pass phrase is OK only when both fields match exactly, case and trailing space
    // included; two empty fields also match.
    for (const Case& c : pairs) {
        EXPECT_EQ((NewPassPhraseFields{c.entered, c.confirmation}.OkEnabled()), c.ok)
            << c.entered << "|" << c.confirmation;
    }
    // A verify prompt needs text only when its second field is true.
    EXPECT_FALSE((VerifyPassPhraseFields{"", true}.OkEnabled()));
    EXPECT_TRUE((VerifyPassPhraseFields{"x", true}.OkEnabled()));
    EXPECT_TRUE((VerifyPassPhraseFields{"", false}.OkEnabled()));
}

// Five real folders (one of them hidden), a file, a link to a folder, a link to the file and a
// link to nothing are created.
TEST(FolderListing, ListsVisibleFoldersAndLinksToThemInNameOrder) {
    ScratchFolder scratch;
    for (const char* folder : {"beta", "Alpha", "gamma", ".hidden", "alpha2"}) {
        ASSERT_TRUE(plat::CreateFolderTree(scratch.Path() + folder));
    }
    ASSERT_TRUE(WriteFile(scratch.Path() + "file.txt", "x"));
    ASSERT_EQ(symlink((scratch.Path() + "beta").c_str(), (scratch.Path() + "delta-link").c_str()), 0);
    ASSERT_EQ(symlink((scratch.Path() + "file.txt").c_str(), (scratch.Path() + "file-link").c_str()), 0);
    ASSERT_EQ(symlink((scratch.Path() + "nowhere").c_str(), (scratch.Path() + "dangling").c_str()), 0);

    // The hidden folder, the file, the link to the file and the dangling link are left out; the
    // link to a folder is listed as a folder.
    const std::vector<std::string> expected = {"Alpha", "alpha2", "beta", "delta-link", "gamma"};
    EXPECT_EQ(ListSubfolders(scratch.Path()), expected);
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ListSubfolders(scratch.Path() + "missing").empty());
}

TEST(FolderListing, ChainsAndJoins) {
    // FolderChain lists every ancestor from the root down; a trailing slash adds no entry, a
    // doubled slash stays in the text, and a relative path gives nothing.
    EXPECT_EQ(FolderChain("/a/b c/d"), (std::vector<std::string>{"/", "/a", "/a/b c", "/a/b c/d"}));
    EXPECT_EQ(FolderChain("/"), (std::vector<std::string>{"/"}));
    EXPECT_EQ(FolderChain("/a//b/"), (std::vector<std::string>{"/", "/a", "/a//b"}));
    EXPECT_TRUE(FolderChain("relative/x").empty());
    // JoinFolder adds a slash only when the folder does not already end with one.
    EXPECT_EQ(JoinFolder("/", "usr"), "/usr");
    EXPECT_EQ(JoinFolder("/usr", "share"), "/usr/share");
    EXPECT_EQ(JoinFolder("/usr/", "share"), "/usr/share");
}

// Width and height from the PNG header, read by hand: signature, then the IHDR chunk.
bool PngSize(const Picture& p, uint32_t& w, uint32_t& h) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Twenty-four bytes cover the 8-byte signature, the first chunk's length and type, and the
    // width and height that follow.
    if (p.length < 24 || std::equal(signature, signature + 8, p.bytes) == false) return false;
    // Bytes 12 to 15 hold the type of the first chunk, which PNG requires to be IHDR.
    if (std::string(reinterpret_cast<const char*>(p.bytes) + 12, 4) != "IHDR") return false;
    // Reads four bytes as a big-endian number; for example, bytes 00 00 00 30 give 48.
    auto be32 = [&](size_t at) {
        return (uint32_t(p.bytes[at]) << 24) | (uint32_t(p.bytes[at + 1]) << 16) |
               (uint32_t(p.bytes[at + 2]) << 8) | p.bytes[at + 3];
    };
    w = be32(16);
    h = be32(20);
    return true;
}

TEST(Pictures, EveryDialogPictureIsEmbeddedAtEachSizeAndDecodes) {
    const char* names[] = {"msg_stop", "msg_question", "msg_exclamation", "msg_information", "key", "file_generic",
                           "integrity", "folder_closed", "folder_open", "drive_root"};
    for (const char* name : names) {
        for (int size : {16, 32, 48}) {
            const Picture* p = FindPicture(name, size);
            ASSERT_NE(p, nullptr) << name << " " << size;
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(PngSize(*p, w, h)) << name;
            // Only the longer side is compared, so pictures that are not square still pass.
            EXPECT_EQ(std::max(w, h), static_cast<uint32_t>(size)) << name;
        }
        const Picture* largest = FindPicture(name);
        ASSERT_NE(largest, nullptr);
        // Without a size, FindPicture returns the largest copy, which is 48.
        EXPECT_EQ(largest->size, 48);
        Fl_RGB_Image* decoded = LoadPicture(name, 32);
        ASSERT_NE(decoded, nullptr) << name;
        EXPECT_EQ(std::max(decoded->w(), decoded->h()), 32);
        EXPECT_EQ(decoded->d(), 4) << name << " keeps its transparency";
        // A second load returns the same image pointer, so each picture is decoded once per size
        // and then reused.
        EXPECT_EQ(LoadPicture(name, 32), decoded) << "decoded once";
    }
    EXPECT_EQ(FindPicture("no_such_picture"), nullptr);
    // Sizes that are not embedded, such as 17, are not scaled from another size; they give null.
    EXPECT_EQ(FindPicture("key", 17), nullptr);
    EXPECT_EQ(LoadPicture("no_such_picture"), nullptr);
}

TEST(StartFolder, GivenFolderThenLastUsedThenHomeNeverTheWorkingFolder) {
    ScratchFolder scratch;
    const std::string root = scratch.Path();
    for (const char* folder : {"home", "used", "given", "work"}) ASSERT_TRUE(plat::CreateFolderTree(root + folder));
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // HOME and the working folder are moved to separate scratch folders, so the test can tell
    // whether home or the working folder was chosen.
    setenv("HOME", (root + "home").c_str(), 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((root + "work").c_str()), 0);
    plat::Profile profile(root + "profile.ini");

    // With a fresh profile nothing is remembered: a relative folder, or an absolute one that does
    // not exist, falls back to home, and only the last name component is kept as the name.
    const struct {
        const char* initialName;
        const char* folder;
        const char* name;
    } fresh[] = {
        {"", "home", ""},                       // nothing used yet: home
        {"untitled", "home", "untitled"},
        {"given/untitled", "home", "untitled"},  // a relative folder is not the working one
        {"/nowhere/untitled", "home", "untitled"},
    };
    for (const auto& c : fresh) {
        const StartPlace place = StartPlaceFor(c.initialName, profile);
        EXPECT_EQ(place.folder, root + c.folder) << c.initialName;
        EXPECT_EQ(place.name, c.name) << c.initialName;
    }
    // An absolute folder that exists is used as it is.
    EXPECT_EQ(StartPlaceFor(root + "given/x.enc", profile).folder, root + "given");

    // Stores the folder of the chosen file in the profile; later calls with no folder given start
    // there.
    RememberFolderOf(root + "used/chosen.enc", profile);
    EXPECT_EQ(StartPlaceFor("", profile).folder, root + "used");
    EXPECT_EQ(StartPlaceFor(root + "given/", profile).folder, root + "given") << "a given folder comes first";
    ASSERT_TRUE(plat::RemoveFolderTree(root + "used"));
    // Once the remembered folder is removed, the choice falls back to home again.
    EXPECT_EQ(StartPlaceFor("", profile).folder, root + "home") << "a folder gone since falls back to home";

    ASSERT_EQ(chdir(cwd), 0);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
