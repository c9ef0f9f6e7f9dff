// An archive made by sealvane opens in the main window's logic, and one made there opens
// in sealvane: the same names, options and bytes both ways, for archive files and
// self-decrypting executables.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "scripted_uihost.h"
#include "sealvane_fixture.h"
#include "window/tessarindlg.h"

namespace {

// One window list row as compared here: the name, algorithm and path cells as text, and the
// compress and delete-original columns as whether their image shows on.
struct WindowRow {
    std::string name, algorithm, path;
    bool compressed, deleteOriginal;
    bool operator==(const WindowRow& o) const {
        return name == o.name && algorithm == o.algorithm && path == o.path && compressed == o.compressed &&
               deleteOriginal == o.deleteOriginal;
    }
};

// Prints a row as path|name|algorithm|compressed|deleteOriginal in gtest failure messages.
void PrintTo(const WindowRow& r, std::ostream* os) {
    *os << r.path << "|" << r.name << "|" << r.algorithm << "|" << r.compressed << "|" << r.deleteOriginal;
}

class CliInterop : public SealvaneTest {
protected:
    void SetUp() override {
        SealvaneTest::SetUp();
        Write("src/docs/report.doc", TextBytes(5000));
        Write("src/docs/2000/q1.bin", PatternBytes(7000, 11));
        Write("src/single.txt", "single");
    }

    // A main window on a scripted host loading the libraries (and the stub) from folder.
    std::unique_ptr<CTessarinDlg> Window(ScriptedUiHost& ui, const std::string& folder = SEALVANE_BIN_DIR) {
        auto window = std::make_unique<CTessarinDlg>(ui, folder);
        // Initialise with no arguments must succeed. EXPECT lets the test go on and report later
        // failures too.
        EXPECT_TRUE(window->Initialise({}));
        return window;
    }

    std::vector<WindowRow> Rows(CTessarinDlg& w) {
        std::vector<WindowRow> rows;
        for (const ListRow& r : w.List().Rows())
            rows.push_back({r.cells[COL_NAME].text, r.cells[COL_ALGORITHM].text, r.cells[COL_PATH].text,
                            r.cells[COL_COMPRESS].image == IMAGE_ON, r.cells[COL_DELETE_ORIGINAL].image == IMAGE_ON});
        // Sorted by path, a backslash, then name, so the comparison ignores the window's own
        // order. "\single.txt" sorts first because '\\' is below 'd', and "docs\2000\q1.bin" sorts
        // before "docs\report.doc" because '2' is below 'r'.
        std::sort(rows.begin(), rows.end(), [](const WindowRow& a, const WindowRow& b) {
            return a.path + "\\" + a.name < b.path + "\\" + b.name;
        });
        return rows;
    }

    // Opens archive in the window with the pass phrase and extracts every file.
    void OpenAndExtractInWindow(const std::string& archive, const std::string& destination,
                                std::vector<WindowRow>& rows) {
        ScriptedUiHost ui;
        auto w = Window(ui);
        // The answers are queued in the order the window asks: the path the open dialog returns,
        // then the pass phrase dialog confirmed with OK. The final checks expect no message and no
        // unscripted call.
        ui.QueueOpenPaths({Path(archive)});
        ui.QueuePassPhrase(DIALOG_OK, kPassPhrase);
        w->OnOpenArchive();
        ASSERT_EQ(w->Mode(), WindowMode::OpenedArchive) << ::testing::PrintToString(ui.MessageTexts());
        rows = Rows(*w);
        ASSERT_TRUE(plat::CreateFolderTree(Path(destination)));
        ui.QueueFolder(Path(destination));
        // The folder queued just before is where the extraction goes.
        w->OnCreateAction();  // nothing selected: extract all
        // Waits for the extraction worker, so the checks that follow see finished files and every
        // message.
        w->JoinWorker();
        EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
        EXPECT_EQ(ui.UnscriptedCalls(), std::vector<std::string>{});
    }

    // New archive in the window: the files and folders, options per row, created.
    void CreateInWindow(const std::string& programFolder, const std::string& archive) {
        ScriptedUiHost ui;
        auto w = Window(ui, programFolder);
        ui.QueueSavePath(Path(archive));
        // OnNew(false) takes the save path queued just before; no other answer is needed until
        // creation.
        ASSERT_TRUE(w->OnNew(false));
        // The single file makes one row, and AddFolderFiles adds the two docs files as rows 1 and
        // 2, three in all.
        ASSERT_EQ(w->AddFileRow(Path("src/single.txt"), ""), 1);
        w->AddFolderFiles(Path("src/docs"), "");
        ASSERT_EQ(w->List().RowCount(), 3);
        // Row 0 DES-X and not compressed; the others 2DES, compressed, one marked for deletion
        // is left out (the original must stay for the comparison).
        w->List().SetSelected(0, true);
        w->OnSetAlgorithm("DES-X");
        w->OnToggleCompress();
        // Row 0 is deselected before rows 1 and 2 are selected, so the 2DES setting reaches only
        // those two.
        w->List().SetSelected(0, false);
        w->List().SetSelected(1, true);
        w->List().SetSelected(2, true);
        w->OnSetAlgorithm("2DES");
        w->List().SetSelected(1, false);
        w->List().SetSelected(2, false);
        // The new pass phrase is asked for only at creation, so it is queued right before
        // OnCreateAction.
        ui.QueueNewPassPhrase(PASS_PHRASE_ACCEPTED, kPassPhrase);
        w->OnCreateAction();
        w->JoinWorker();
        ASSERT_EQ(w->Mode(), WindowMode::OpenedArchive) << ::testing::PrintToString(ui.MessageTexts());
        EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{});
    }

    void ExpectSameSources(const std::string& destination) {
        EXPECT_EQ(Read(destination + "/single.txt"), "single");
        EXPECT_EQ(Read(destination + "/docs/report.doc"), TextBytes(5000));
        EXPECT_EQ(Read(destination + "/docs/2000/q1.bin"), PatternBytes(7000, 11));
        // Snapshot counts folders as well as files: docs, docs/2000, single.txt, report.doc and
        // q1.bin make 5, so any extra item fails.
        EXPECT_EQ(Snapshot(destination).size(), 5u);  // docs/, docs/2000/ and three files
    }

    // The stand-in program folder of a window that builds self-decrypting executables.
    std::string WindowProgramFolder() {
        const std::string program = ExeCapableProgram();
        // Keeps everything up to and including the last slash: "/x/y/prog" gives "/x/y/", the
        // folder form the window is given.
        return program.substr(0, program.rfind('/') + 1);
    }
};

TEST_F(CliInterop, SealvaneArchiveOpensInTheWindow) {
    // Every file uses DES and the default compression. The window is expected to show top-level
    // files with an empty path and folder paths with backslashes.
    CreateArchive("s.enc", {"src/single.txt", "src/docs"}, {"--algorithm", "DES"});
    std::vector<WindowRow> rows;
    OpenAndExtractInWindow("s.enc", "win", rows);
    EXPECT_EQ(rows, (std::vector<WindowRow>{{"single.txt", "DES", "", true, false},
                                            {"q1.bin", "DES", "docs\\2000", true, false},
                                            {"report.doc", "DES", "docs", true, false}}));
    ExpectSameSources("win");
}

TEST_F(CliInterop, WindowArchiveOpensInSealvane) {
    CreateInWindow(SEALVANE_BIN_DIR, "w.enc");
    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "w.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<ListLine> lines = ParseList(list.out);
    ASSERT_EQ(lines.size(), 3u);
    // Rows in the window's order: the single file, then the folder's files.
    EXPECT_EQ(Lines(list.out)[0], "single.txt\tDES-X\tno\t12\tno");  // 6 bytes: 8 of ciphertext, the length
    // Only the two folder files are sorted; index 0 keeps the window's first row.
    std::sort(lines.begin() + 1, lines.end(), [](const ListLine& a, const ListLine& b) { return a.name < b.name; });
    EXPECT_EQ(lines[1].name, "docs/2000/q1.bin");
    EXPECT_EQ(lines[2].name, "docs/report.doc");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(lines[i].algorithm, "2DES");
        EXPECT_EQ(lines[i].compressed, "yes");
        EXPECT_EQ(lines[i].deleteOriginal, "no");
    }
    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "cli", "w.enc"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    ExpectSameSources("cli");
}

// The program that can build executables makes s.exe, and the window must show only the three user
// files. Then the window, given that same program's folder, builds w.exe, which sealvane must
// extract and verify.
TEST_F(CliInterop, SelfDecryptingExecutablesBothWays) {
    ProcessSpec create;
    create.program = ExeCapableProgram();
    create.args = {"create", "--passphrase-file", PassFile(), "s.exe", "src/single.txt", "src/docs"};
    const ProcessResult made = Run(create);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<WindowRow> rows;
    OpenAndExtractInWindow("s.exe", "win", rows);
    EXPECT_EQ(rows.size(), 3u) << "only the user files";
    ExpectSameSources("win");

    CreateInWindow(WindowProgramFolder(), "w.exe");
    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "cli", "w.exe"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    ExpectSameSources("cli");
    EXPECT_EQ(Run({"verify", "w.exe"}).exitCode, 0);
}

TEST_F(CliInterop, ChangesByEitherSideAreSeenByTheOther) {
    CreateArchive("m.enc", {"src/single.txt"});
    Write("extra/added.txt", "added by sealvane");
    // Adding the folder extra stores added.txt with the path extra, which the window shows as a
    // separate cell.
    ASSERT_EQ(Run({"add", "--passphrase-file", PassFile(), "m.enc", "extra"}).exitCode, 0);

    // The window sees the added file, removes the first one.
    ScriptedUiHost ui;
    auto w = Window(ui);
    ui.QueueOpenPaths({Path("m.enc")});
    ui.QueuePassPhrase(DIALOG_OK, kPassPhrase);
    w->OnOpenArchive();
    ASSERT_EQ(w->Mode(), WindowMode::OpenedArchive);
    ASSERT_EQ(w->List().RowCount(), 2);
    EXPECT_EQ(w->List().GetCell(1, COL_NAME).text, "added.txt");
    EXPECT_EQ(w->List().GetCell(1, COL_PATH).text, "extra");
    w->List().SetSelected(0, true);
    // A Yes answer is queued for the removal question. Two messages are expected in all, the
    // second being the success notice.
    ui.QueueAnswer(MsgAnswer::Yes);  // remove it
    w->OnRemove();
    const std::vector<std::string> said = ui.MessageTexts();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1], "Archive has been successfully Modified");
    // Destroys the window before sealvane reads the archive again.
    w.reset();

    const ProcessResult list = Run({"list", "--passphrase-file", PassFile(), "m.enc"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    ASSERT_EQ(ParseList(list.out).size(), 1u);
    // The window removed single.txt, so only extra/added.txt remains, with its folder as part of
    // the listed name.
    EXPECT_EQ(ParseList(list.out)[0].name, "extra/added.txt");
    const ProcessResult extract = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "m.enc"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(Read("out/extra/added.txt"), "added by sealvane");
}

}  // namespace
