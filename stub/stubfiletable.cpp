/*
 * Draws the archive's rows as a three-column table with multi-row selection, reading each cell
 * directly from the StubRow vector it holds by reference. FitColumns sizes the columns from the
 * header texts and the longest file name and runs again on every resize. draw_cell paints the
 * headers and the cells, with a file-type picture before each name.
 */
#include "stub/stubfiletable.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "stub/fileicons.h"
#include "views/pictures.h"
#include "views/theme.h"

namespace {

constexpr int kIconSize = 16;
constexpr int kRowHeight = 22;
constexpr int kMinimumNameWidth = 200;

// Header texts may end in spaces, which count toward the widths measured in FitColumns but are
// stripped before drawing.
std::string Trimmed(const char* header) {
    std::string text = header;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

StubFileTable::StubFileTable(int x, int y, int w, int h, const std::vector<StubRow>& items)
    : Fl_Table_Row(x, y, w, h), items_(items) {
    type(SELECT_MULTI);
    // The row count is taken from the vector's size once, at construction.
    rows(static_cast<int>(items_.size()));
    cols(3);
    col_header(1);
    col_header_height(kRowHeight + 2);
    row_height_all(kRowHeight);
    col_resize(1);
    color(theme::kFieldColor);
    selection_color(theme::kAccentColor);
    end();
    FitColumns();
}

void StubFileTable::FitColumns() {
    fl_font(FL_HELVETICA, theme::kFontSize);
    int used = 0;
    // The name column is as wide as the longest name, so a long name is reached with the
    // horizontal scroll bar instead of being cut.
    int longestName = 0;
    for (const StubRow& item : items_)
        longestName = std::max(longestName, static_cast<int>(fl_width(item.fileName.c_str())));
    for (int c = 0; c < 2; ++c) {
        int width = static_cast<int>(fl_width(STUB_COLUMN_HEADERS[c])) + 12;
        // The name column is a 4-pixel inset, the 16-pixel icon, a 6-pixel gap, the longest name
        // and a 4-pixel margin, but never less than 200 or the header width; a 300-pixel name
        // gives 330.
        if (c == 0) width = std::max({width, kMinimumNameWidth, 4 + kIconSize + 6 + longestName + 4});
        col_width(c, width);
        used += width;
    }
    // tiw is the table's inner width; the path column takes what is left, but never less than its
    // header, so a narrow table scrolls instead.
    const int rest = tiw - used;
    col_width(2, std::max(rest, static_cast<int>(fl_width(STUB_COLUMN_HEADERS[2])) + 12));
}

void StubFileTable::resize(int x, int y, int w, int h) {
    Fl_Table_Row::resize(x, y, w, h);
    FitColumns();
}

std::vector<int> StubFileTable::SelectedRows() {
    std::vector<int> selected;
    for (int r = 0; r < rows(); ++r)
        if (row_selected(r) == 1) selected.push_back(r);
    return selected;
}

void StubFileTable::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) {
    switch (context) {
        case CONTEXT_STARTPAGE:
            fl_font(FL_HELVETICA, theme::kFontSize);
            return;
        case CONTEXT_COL_HEADER: {
            fl_push_clip(x, y, w, h);
            fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, theme::kWindowColor);
            fl_color(theme::kTextColor);
            fl_draw(Trimmed(STUB_COLUMN_HEADERS[column]).c_str(), x + 6, y, w - 8, h, FL_ALIGN_LEFT);
            fl_pop_clip();
            return;
        }
        case CONTEXT_CELL: {
            // Skips row indexes outside the vector.
            if (row < 0 || row >= static_cast<int>(items_.size())) return;
            const StubRow& item = items_[row];
            const bool selected = row_selected(row) == 1;
            fl_push_clip(x, y, w, h);
            fl_color(selected ? theme::kAccentColor : theme::kFieldColor);
            fl_rectf(x, y, w, h);
            int textX = x + 6;
            if (column == 0) {
                if (Fl_RGB_Image* icon = LoadPicture(FileIconFor(item.extension), kIconSize)) {
                    icon->draw(x + 4, y + (h - kIconSize) / 2);
                }
                // The name text starts after the icon, at the same offsets that FitColumns
                // reserves.
                textX = x + 4 + kIconSize + 6;
            }
            const std::string& text = column == 0 ? item.fileName : column == 1 ? item.size : item.folder;
            fl_color(selected ? theme::kAccentTextColor : theme::kTextColor);
            fl_draw(text.c_str(), textX, y, x + w - textX - 4, h, FL_ALIGN_LEFT, nullptr, 0);
            fl_pop_clip();
            return;
        }
        default:
            return;
    }
}
