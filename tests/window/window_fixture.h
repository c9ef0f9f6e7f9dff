#pragma once
// A main window on a scripted host, with a private folder of real files to add.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "window/tessarindlg.h"
#include "window_test_access.h"
#include "test_files.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.empty());
        window_ = std::make_unique<CTessarinDlg>(ui_, SEALVANE_BIN_DIR);
    }
    void TearDown() override {
        window_.reset();  // before the scratch folder goes
    }

    CTessarinDlg& W() { return *window_; }

    // Writes a file below the test folder (parents created) and returns its full path.
    std::string MakeFile(const std::string& relative, const std::string& content = "data") {
        const std::string path = folder_ + relative;
        WriteFile(path, content);
        return path;
    }
    std::vector<std::string> MakeFiles(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const auto& name : names) paths.push_back(MakeFile(name));
        return paths;
    }

    // New, confirmed with the given archive name in the test folder.
    void EnterNewArchive(const std::string& archiveName = "new.enc") {
        ui_.QueueSavePath(folder_ + archiveName);
        ASSERT_TRUE(W().OnNew(false));
        ASSERT_EQ(W().Mode(), WindowMode::NewArchive);
    }
    void AddRows(const std::vector<std::string>& names) {
        for (const auto& path : MakeFiles(names)) ASSERT_EQ(W().AddFileRow(path, ""), 1) << path;
    }
    // An opened archive as the opening pipeline leaves it: mode, path, one row per entry
    // (row i standing for entry i).
    void EnterOpenedArchive(const std::vector<std::string>& listedNames,
                            const std::string& archiveName = "old.enc") {
        W().ResetWindow();
        WindowTestAccess::SetOpenedArchivePath(W(), folder_ + archiveName);
        WindowTestAccess::SetMode(W(), WindowMode::OpenedArchive);
        W().SetArchiveButtons("Extract", true);
        for (const auto& name : listedNames) {
            const int row = W().List().AppendNewFileRow(IMAGE_NONE, name, 4, "");
            W().List().SetEntry(row, row);
        }
    }
    void Select(const std::vector<int>& rows) {
        for (int row = 0; row < W().List().RowCount(); ++row) W().List().SetSelected(row, false);
        for (int row : rows) W().List().SetSelected(row, true);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& row : window_->List().Rows()) names.push_back(row.cells[COL_NAME].text);
        return names;
    }
    std::string Cell(int row, int column) { return W().List().GetCell(row, column).text; }
    int Image(int row, int column) { return W().List().GetCell(row, column).image; }

    ScriptedUiHost ui_;
    ScratchFolder scratch_{"wnd"};
    const std::string folder_ = scratch_.Path();
    std::unique_ptr<CTessarinDlg> window_;
};
