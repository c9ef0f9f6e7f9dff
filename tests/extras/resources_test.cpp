// The shipped companion files and the installation: tips, help, desktop entry, MIME type.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "extras/tipmodel.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "test_files.h"

namespace {

// kSource is the tree that holds resources/, kBin the build folder with the built programs and the
// copied companion files.
const std::string kSource = SEALVANE_SOURCE_DIR;
const std::string kBin = SEALVANE_BIN_DIR;

// Returns capture group 1 of every case-insensitive match, in order, so each pattern needs exactly
// one group; repeats are kept, which lets callers count them. For example, <A HREF="#open"> with
// the href pattern gives "#open".
std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern, std::regex::icase);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

TEST(TipsFile, HoldsManyWholeTipsInTheLineFormat) {
    ScratchFolder scratch;
    plat::Profile profile(scratch / "p.ini");
    ScriptedUiHost ui;
    // The copy in the build folder must equal the source file byte for byte, so a stale copy fails
    // here.
    const std::string tips = ReadFile(kBin + "/" + TIPS_FILE_NAME);
    ASSERT_EQ(tips, ReadFile(kSource + "/resources/tips/" + TIPS_FILE_NAME));

    // Walks the tips with NextTip until the first one comes round again, which covers the whole
    // cycle; the 1000 limit ends the test if the first tip never returns.
    CTipModel model(profile, kBin + "/" + TIPS_FILE_NAME, ui);
    std::vector<std::string> shown{model.TipText()};
    for (;;) {
        model.NextTip();
        if (model.TipText() == shown.front()) break;
        shown.push_back(model.TipText());
        ASSERT_LT(shown.size(), 1000u);
    }
    EXPECT_GE(shown.size(), 25u);
    for (const std::string& tip : shown) {
        // A tip without a line end would be a piece of a line longer than the model reads at once.
        EXPECT_EQ(tip.back(), '\n') << "cut in pieces: " << tip;
        EXPECT_GT(tip.size(), 40u) << tip;
    }
    // The walk stops only when the first tip repeats, so a repeat of any other tip shows up here
    // as a set smaller than the list.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size()) << "a tip twice";
    // No message means the model met no trouble reading the file.
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(HelpFile, EveryLinkLeadsToATopicAndEveryTopicIsInTheContents) {
    const std::string help = ReadFile(kBin + "/Rirevo.hlp");
    ASSERT_EQ(help, ReadFile(kSource + "/resources/help/Rirevo.hlp"));
    // Anchors are the topic names and links their targets; since Matches ignores letter case, <A
    // NAME=...> counts too.
    const std::vector<std::string> anchors = Matches(help, R"re(<a\s+name="([^"]+)")re");
    const std::vector<std::string> links = Matches(help, R"re(<a\s+href="([^"]+)")re");
    const std::set<std::string> anchorSet(anchors.begin(), anchors.end());
    EXPECT_EQ(anchorSet.size(), anchors.size()) << "an anchor named twice";
    ASSERT_FALSE(links.empty());
    std::set<std::string> linked;
    for (const std::string& link : links) {
        // Only links inside the file, of the form #name, are allowed; the pattern's [^"]+ gives
        // every link at least one character to check.
        ASSERT_EQ(link[0], '#') << "links stay inside the help: " << link;
        EXPECT_TRUE(anchorSet.count(link.substr(1))) << "no topic for " << link;
        linked.insert(link.substr(1));
    }
    // Each anchor must be the target of some link, so no topic is left without a way in.
    for (const std::string& anchor : anchors) EXPECT_TRUE(linked.count(anchor)) << anchor << " cannot be reached";
    // The contents come first: the window opens at the top of the file.
    EXPECT_EQ(anchors.front(), "contents");
}

TEST(HelpFile, HasATopicPerTaskAndTheHonestSecurityNote) {
    const std::string help = ReadFile(kSource + "/resources/help/Rirevo.hlp");
    for (const char* topic : {"create", "options", "open", "extract", "modify", "selfdecrypting", "virus",
                              "commandline", "security", "passphrase"})
        EXPECT_NE(help.find(std::string("<a name=\"") + topic + "\">"), std::string::npos) << topic;
    const auto security = help.find("<a name=\"security\">");
    // The note runs from its anchor to the next anchor; if it is the last topic, find gives npos
    // and substr takes the rest of the file.
    const std::string note = help.substr(security, help.find("<a name=", security + 1) - security);
    // The "not a\nsignature" phrase is wrapped across two lines in the help text, so the search
    // includes the line end.
    for (const char* kept : {"permissions", "owners", "times", "empty folders", "symbolic links", "not a\nsignature",
                             "without salt", "same key"})
        EXPECT_NE(note.find(kept), std::string::npos) << kept;
    // Every element that is opened is closed again, for the few that nest.
    for (const char* tag : {"ul", "ol", "table", "tr", "pre"}) {
        // An opening tag must be followed by whitespace or '>', so "(<tr[\s>])" counts <tr> and
        // <tr class=...> but not <table>, while closing tags must be exactly </tr>.
        const auto open = Matches(help, std::string("(<") + tag + R"([\s>]))").size();
        const auto close = Matches(help, std::string("(</") + tag + ">)").size();
        EXPECT_EQ(open, close) << tag;
    }
}

TEST(Installation, PutsEveryFileWhereADesktopFindsIt) {
    ScratchFolder scratch;
    const std::string prefix = scratch / "prefix with space";
    // The prefix holds a space, so every path the installation writes must cope with one; the
    // command's output goes to /dev/null.
    ASSERT_EQ(RunCommand({SEALVANE_CMAKE, "--install", SEALVANE_BUILD_DIR, "--prefix", prefix}, "/dev/null"), 0);

    // The deliverables side by side, as the main program expects to find them.
    for (const char* name : {"Halbrin10", "sealvane", "pindrel10.exe", "vaskorn10.dll", "Compression.dll",
                             "Oskrel.exe", "Rirevo.hlp", "rozudazuv.dat"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/lib/quorvel-sealvane/" + name)) << name;
    // The launchers in bin are relative symbolic links into lib, so they keep working if the whole
    // prefix is moved.
    EXPECT_EQ(std::filesystem::read_symlink(prefix + "/bin/sealvane"), "../lib/quorvel-sealvane/sealvane");
    EXPECT_EQ(std::filesystem::read_symlink(prefix + "/bin/Halbrin10"), "../lib/quorvel-sealvane/Halbrin10");

    for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        const std::string icons = prefix + "/share/icons/hicolor/" + size;
        EXPECT_TRUE(PathExists(icons + "/apps/quorvel-sealvane.png")) << size;
        EXPECT_TRUE(PathExists(icons + "/mimetypes/application-x-quorvel-sealvane-archive.png")) << size;
        // The picture has the size its folder says (the PNG header's width and height).
        const std::string png = ReadFile(icons + "/apps/quorvel-sealvane.png");
        ASSERT_GE(png.size(), 24u);
        // PNG keeps width and height as 4-byte big-endian values at offsets 16 and 20; these icons
        // are at most 256 pixels wide, so the low two bytes suffice, e.g. 0x01 0x00 gives 256.
        const int width = (static_cast<unsigned char>(png[18]) << 8) | static_cast<unsigned char>(png[19]);
        const int height = (static_cast<unsigned char>(png[22]) << 8) | static_cast<unsigned char>(png[23]);
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), size);
    }
    EXPECT_TRUE(PathExists(prefix + "/share/icons/hicolor/scalable/apps/quorvel-sealvane.svg"));
    EXPECT_TRUE(PathExists(prefix + "/share/icons/hicolor/scalable/mimetypes/application-x-quorvel-sealvane-archive.svg"));

    const std::string entry = prefix + "/share/applications/quorvel-sealvane.desktop";
    // desktop-file-validate must accept the entry; the Exec path is quoted because the prefix
    // contains a space, and %F passes the chosen files.
    EXPECT_EQ(RunCommand({"desktop-file-validate", entry}), 0);
    const std::string text = ReadFile(entry);
    EXPECT_NE(text.find("Name=Quorvel Sealvane\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + prefix + "/lib/quorvel-sealvane/Halbrin10\" %F\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=application/x-quorvel-sealvane-archive;\n"), std::string::npos);

    // The MIME package parses, and the database built from it maps x.enc to our type.
    const std::string mime = scratch / "mime";
    std::filesystem::create_directories(mime + "/packages");
    std::filesystem::copy_file(prefix + "/share/mime/packages/quorvel-sealvane.xml", mime + "/packages/q.xml");
    // The database is built in a scratch folder from a copy of the package, so the result does not
    // depend on the system's MIME database; globs2 lines read weight:type:pattern, hence the
    // leading colon.
    ASSERT_EQ(RunCommand({"update-mime-database", mime}, "/dev/null"), 0);
    EXPECT_NE(ReadFile(mime + "/globs2").find(":application/x-quorvel-sealvane-archive:*.enc\n"), std::string::npos);
    EXPECT_NE(ReadFile(mime + "/icons").find("application/x-quorvel-sealvane-archive:application-x-quorvel-sealvane-archive"),
              std::string::npos);
}

}  // namespace
