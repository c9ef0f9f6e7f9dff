#include "main_window_fixture.h"

#include <FL/Fl.H>

#include "art.h"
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
    ASSERT_FALSE(folder_.Path().empty());
    icons_ = std::make_unique<FileIconImages>(LIST_PICTURE_SIZE);
    host_ = std::make_unique<HalbrinHost>(*icons_);
    host_->SetProgramTitle(BUSY_CAPTION);
    model_ = std::make_unique<CTessarinDlg>(*host_, SEALVANE_BIN_DIR);
    window_ = std::make_unique<CMainWindow>(*model_, *icons_);
    host_->SetOwnerWindow(window_.get());
    window_->position(20, 20);
    window_->show();
    ASSERT_TRUE(model_->Initialise({}));
    while (!window_->visible()) Fl::wait(0.05);
    Fl::flush();
    id_ = WindowId(*window_);
}

void MainWindowTest::TearDown() {
    if (model_) {
        model_->RequestClose();
        model_->JoinWorker();
    }
    if (host_) host_->SetOwnerWindow(nullptr);
    window_.reset();
    model_.reset();
    host_.reset();
    icons_.reset();
    Fl::wait(0.05);
}

int MainWindowTest::Rows() {
    int rows = 0;
    OnUi([&] { rows = model_->list.RowCount(); });
    return rows;
}

std::string MainWindowTest::Cell(int row, int column) { return model_->list.GetCell(row, column).text; }

int MainWindowTest::Image(int row, int column) { return model_->list.GetCell(row, column).image; }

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
    Xdo({"keydown", "ctrl"});
    ClickAt(id_, x, y);
    Xdo({"keyup", "ctrl"});
}

void MainWindowTest::EnterNewArchiveDirectly(const std::string& name) {
    OnUi([&] {
        model_->ResetWindow();
        model_->mode = WindowMode::NewArchive;
        model_->SetArchiveButtons("Create", true);
        model_->newArchiveFileName = name;
        model_->newArchivePath = folder_ / name;
        window_->Refresh();
    });
}
