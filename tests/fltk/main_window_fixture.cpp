/*
 * Builds the real main window on the test display for each test and gives the tests helpers that
 * read model state on the UI thread, find cells and buttons in window coordinates, and drive the
 * pointer and keys. SetUp creates the icons, host, model and window in that order, each taking a
 * reference to one made before it. It then shows the window and waits for the window manager to
 * frame it before storing its id. Every click helper pairs a coordinate lookup run through OnUi
 * with a ClickAt on that stored id, so id_ must be set first. TearDown stops the worker and
 * destroys the objects in reverse order.
 */
#include "main_window_fixture.h"

#include <FL/Fl.H>

#include <cctype>

#include "art.h"
#include "run_command.h"
#include "test_files.h"
#include "mylistctrl.h"
#include "tracklookbutton.h"
#include "views/theme.h"
#include "views/uithread.h"
#include "window/tessarindlg.h"

void MainWindowTest::SetUpTestSuite() {
    InitUiThread();
    ApplySuiteLook();
}

void MainWindowTest::SetUp() {
    // Every file a test writes goes under this scratch folder, so an empty path would scatter
    // them.
    ASSERT_FALSE(folder_.Path().empty());
    icons_ = std::make_unique<FileIconImages>(LIST_PICTURE_SIZE);
    host_ = std::make_unique<HalbrinHost>(*icons_);
    // BUSY_CAPTION is the program title, and it is the caption the busy tests wait for with
    // WaitForWindow.
    host_->SetProgramTitle(BUSY_CAPTION);
    model_ = std::make_unique<CTessarinDlg>(*host_, SEALVANE_BIN_DIR);
    window_ = std::make_unique<CMainWindow>(*model_, *icons_);
    // The host gets its owner only once the window exists, and TearDown clears it again before the
    // window is destroyed.
    host_->SetOwnerWindow(window_.get());
    window_->position(20, 20);
    window_->show();
    // The model is initialised with an empty argument list only after the window is shown.
    ASSERT_TRUE(model_->Initialise({}));
    // WindowId is read only after framing, and flush draws what is pending so the first screenshot
    // and click see a painted window.
    ASSERT_TRUE(WaitUntilFramed(*window_)) << "the window manager never framed the main window";
    Fl::flush();
    id_ = WindowId(*window_);
}

void MainWindowTest::TearDown() {
    if (model_) {
        // The close request comes before the join, so no worker is still running when the model is
        // reset below.
        model_->RequestClose();
        model_->JoinWorker();
    }
    if (host_) host_->SetOwnerWindow(nullptr);
    // The window holds a reference to the model and the model one to the host, so they are
    // released in reverse order of creation.
    window_.reset();
    model_.reset();
    host_.reset();
    icons_.reset();
    // A short event pass lets FLTK handle the unmapping before the next test opens its window.
    Fl::wait(0.05);
}

int MainWindowTest::Rows() {
    int rows = 0;
    OnUi([&] { rows = model_->List().RowCount(); });
    return rows;
}

std::string MainWindowTest::Cell(int row, int column) { return model_->List().GetCell(row, column).text; }

int MainWindowTest::Image(int row, int column) { return model_->List().GetCell(row, column).image; }

std::string MainWindowTest::StatusLine() {
    std::string text;
    OnUi([&] { text = model_->StatusText(); });
    return text;
}

void MainWindowTest::CellCentre(int row, int column, int& x, int& y) {
    OnUi([&] {
        int cx = 0, cy = 0, cw = 0, ch = 0;
        window_->List().Refresh();  // rows the test added behind the window's back
        window_->List().CellRect(row, column, cx, cy, cw, ch);
        // For a cell at x 10 with width 120, x becomes 10 + 60 = 70.
        x = cx + cw / 2, y = cy + ch / 2;
    });
}

void MainWindowTest::ButtonCentre(int controlId, int& x, int& y) {
    OnUi([&] {
        CTrackLookButton* button = window_->Button(controlId);
        x = button->x() + button->w() / 2, y = button->y() + button->h() / 2;
    });
}

void MainWindowTest::ClickButton(int controlId) {
    int x = 0, y = 0;
    ButtonCentre(controlId, x, y);
    ClickAt(id_, x, y);
}

void MainWindowTest::ClickTwoRows(int first, int second) {
    int x = 0, y = 0;
    CellCentre(first, COL_NAME, x, y);
    ClickAt(id_, x, y);
    CellCentre(second, COL_NAME, x, y);
    // With Ctrl held, the second click adds its row to the selection instead of replacing the
    // first.
    Xdo({"keydown", "ctrl"});
    ClickAt(id_, x, y);
    Xdo({"keyup", "ctrl"});
}

void MainWindowTest::EnterNewArchiveDirectly(const std::string& name) {
    OnUi([&] {
        model_->BeginNewArchive(folder_ / name);
        window_->Refresh();
    });
}

// The file is written once per test, on the first call, and later calls return the stored path.
const std::string& MainWindowTest::PassPhraseFile() {
    static const std::string kPassPhrase = "s3cret";
    const std::string path = folder_ / "pass.txt";
    if (passPhraseFile_.empty()) {
        WriteFile(path, kPassPhrase + "\n");
        passPhraseFile_ = path;
    }
    return passPhraseFile_;
}

std::string MainWindowTest::MakeArchiveWithCli(const std::string& name, const std::vector<std::string>& paths) {
    const std::string archive = folder_ / name;
    std::vector<std::string> command{std::string(SEALVANE_BIN_DIR) + "/sealvane", "create", "--passphrase-file",
                                     PassPhraseFile(), archive};
    command.insert(command.end(), paths.begin(), paths.end());
    // EXPECT rather than ASSERT, so the archive path is still returned when the command fails.
    EXPECT_EQ(RunCommand(command), 0) << "sealvane create " << archive;
    return archive;
}

void MainWindowTest::OpenAsAPerson(const std::string& archive, const std::string& passPhrase, int rows) {
    ClickButton(ID_BUTTON_OPEN);
    // Each step waits for its dialog by caption before typing, since the dialogs open
    // asynchronously.
    const std::string open = WaitForWindow("Open Encrypted File...");
    ReplaceText(open, archive);
    Keys(open, {"Return"});
    const std::string verify = WaitForWindow("Verifying Passphrase");
    TypeText(verify, passPhrase);
    Keys(verify, {"Return"});
    // The open counts only once the model is in OpenedArchive mode and the list holds the expected
    // number of rows.
    EXPECT_TRUE(WaitUntil([&] { return Model().Mode() == WindowMode::OpenedArchive && Rows() == rows; }))
        << "the archive did not open with " << rows << " rows";
}

int MainWindowTest::DropOnList(const std::vector<std::string>& paths) {
    static const char kHex[] = "0123456789ABCDEF";
    // A text/uri-list with CRLF line ends, opened by a comment line.
    std::string uris = "# dropped\r\n";
    for (const std::string& path : paths) {
        uris += "file://";
        for (const unsigned char c : path) {
            // Letters, digits and /-._~ pass unchanged, and any other byte becomes %XX in
            // upper-case hex; a space (0x20) becomes "%20".
            if (std::isalnum(c) || std::string("/-._~").find(static_cast<char>(c)) != std::string::npos) {
                uris += static_cast<char>(c);
            } else {
                uris += '%';
                uris += kHex[c >> 4];
                uris += kHex[c & 15];
            }
        }
        uris += "\r\n";
    }
    const std::string list = folder_ / "drop.uris";
    WriteFile(list, uris);
    int x = 0, y = 0;
    // The drop point lies 100 pixels right of and below the list widget's corner.
    OnUi([&] { x = window_->List().x() + 100, y = window_->List().y() + 100; });
    // The drop tool is run with the window id, the point and the list file, and its exit status is
    // returned.
    return RunCommand({std::string(SEALVANE_BIN_DIR) + "/../tests/xdnd_drop", id_, std::to_string(x),
                       std::to_string(y), list});
}
