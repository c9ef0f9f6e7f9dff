#pragma once
// The file list of the main window and of the add-files dialog: draws a CFileListModel
// (seven columns, option images, a small icon per file), keeps its selection in the
// model, and hands double clicks, right clicks and the Delete key to its owner.
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Table.H>

#include <functional>
#include <string>
#include <vector>

#include "window/filelist.h"

class FileIconImages;

// Bounds of a column width taken from outside (the profile).
constexpr int kMinimumColumnWidth = 8;
constexpr int kMaximumColumnWidth = 4000;

class CMyListCtrl : public Fl_Table {
public:
    struct Handlers {
        std::function<void(int row, int column)> doubleClick;
        std::function<void()> rightClick;  // at the pointer; the selection is not changed
        std::function<void()> deleteKey;
        std::function<void(const std::string& uriList)> drop;  // a text/uri-list
    };

    CMyListCtrl(int x, int y, int w, int h, CFileListModel& model, FileIconImages& icons);
    ~CMyListCtrl() override;
    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    // The Size column holds the entries' sizes in the archive rather than the files' own.
    void SetStoredSizes(bool stored);

    // The texts the list draws: a header, and a cell of the rows last taken.
    std::string HeaderText(int column) const;
    std::string ShownText(int row, int column) const;

    // Takes the model's rows again when it changed since the last call.
    void Refresh();
    // The row and column under a window point; false outside the cells.
    bool CellAt(int x, int y, int& row, int& column);
    // Where a row's cell is drawn (for tests and popups).
    bool CellRect(int row, int column, int& x, int& y, int& w, int& h) {
        return find_cell(CONTEXT_CELL, row, column, x, y, w, h) == 0;
    }

    // The table's own scroll bars (for tests).
    Fl_Scrollbar* VerticalBar() const { return vscrollbar; }
    Fl_Scrollbar* HorizontalBar() const { return hscrollbar; }
    int TopRow() const { return toprow; }

    int handle(int event) override;

protected:
    void draw() override;
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;

private:
    static void RedrawWhole(void* list);
    void ClickRow(int row);
    // Selects and focuses the row step rows from the focused one (clamped), or the row
    // itself with MoveFocusTo, and scrolls as little as shows it.
    void MoveFocus(int step);
    void MoveFocusTo(int row);
    // Rows the list shows at once (at least one).
    int RowsPerPage();

    CFileListModel& model_;
    FileIconImages& icons_;
    Handlers handlers_;
    std::vector<ListRow> rows_;         // what is drawn
    std::vector<std::string> iconNames_;
    unsigned revision_ = ~0u;
    int anchor_ = -1;                   // where a Shift range starts
    bool storedSizes_ = false;
};
