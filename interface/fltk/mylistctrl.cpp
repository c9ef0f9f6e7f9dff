/*
 * An Fl_Table that draws the file list from a snapshot of CFileListModel: Refresh copies the rows
 * and icon names only when the model's revision changes, and draw_cell paints each cell from that
 * snapshot. Mouse clicks and keys change selection and focus in the model itself and then call
 * Refresh to pick up the new revision. Double clicks, right clicks, the Delete key and drops go to
 * the handlers the owner installs. anchor_ holds the row a shift-click extends from.
 */
#include "mylistctrl.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "art.h"
#include "fileiconimages.h"
#include "views/fontfallback.h"
#include "views/theme.h"

namespace {
constexpr int kRowHeight = 22;
constexpr int kPadding = 6;
constexpr int kNameColumnWidth = 190;
constexpr int kSizeColumnWidth = 90;  // ten digits
}  // namespace

CMyListCtrl::CMyListCtrl(int x, int y, int w, int h, CFileListModel& model, FileIconImages& icons)
    : Fl_Table(x, y, w, h), model_(model), icons_(icons) {
    // Columns are fixed at COLUMN_COUNT; only the row count follows the model.
    cols(COLUMN_COUNT);
    col_header(1);
    col_header_height(24);
    col_resize(1);
    row_height_all(kRowHeight);
    color(FL_BACKGROUND2_COLOR);
    selection_color(theme::kAccentColor);
    // A frame only: Fl_Table draws its box after its scroll bars, and a filled box hides them.
    box(FL_THIN_DOWN_FRAME);
    // Each column fits its header text, trailing spaces included; the name and size columns
    // have room for the file's picture with a usual name, and for the largest size.
    fl_font(FL_HELVETICA, labelsize());
    for (int column = 0; column < COLUMN_COUNT; ++column)
        col_width(column, static_cast<int>(fl_width(COLUMN_HEADERS[column])) + 2 * kPadding);
    col_width(COL_NAME, std::max(col_width(COL_NAME), kNameColumnWidth));
    col_width(COL_SIZE, std::max(col_width(COL_SIZE), kSizeColumnWidth));
    // Closes the table as a group so later widgets are not added to it.
    end();
    // Takes the first snapshot of the rows.
    Refresh();
}

void CMyListCtrl::Refresh() {
    // The model's revision changes with its rows; while it stays the same the snapshot is kept and
    // nothing is redrawn.
    if (model_.Revision() == revision_) return;
    revision_ = model_.Revision();
    rows_ = model_.Rows();
    iconNames_ = model_.FileIcons();
    // rows() is called only when the count really changes.
    if (rows() != static_cast<int>(rows_.size())) rows(static_cast<int>(rows_.size()));
    row_height_all(kRowHeight);
    redraw();
}

void CMyListCtrl::SetStoredSizes(bool stored) {
    // Only a change redraws; the size column's header text follows this flag.
    if (stored == storedSizes_) return;
    storedSizes_ = stored;
    redraw();
}

std::string CMyListCtrl::HeaderText(int column) const {
    // Out-of-range columns give an empty header.
    if (column < 0 || column >= COLUMN_COUNT) return "";
    return column == COL_SIZE ? SizeColumnHeader(storedSizes_) : COLUMN_HEADERS[column];
}

std::string CMyListCtrl::ShownText(int row, int column) const {
    // Out-of-range rows or columns give empty text; the path column goes through
    // PathColumnOnScreen.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= COLUMN_COUNT) return "";
    const std::string& text = rows_[row].cells[column].text;
    return column == COL_PATH ? PathColumnOnScreen(text) : text;
}

void CMyListCtrl::draw() {
    // Rows that changed since the last look (while a message box was up, say) change the
    // table's size; this drawing is clipped to what was damaged, so draw all of it again
    // once this drawing is done.
    if (model_.Revision() != revision_) {
        Refresh();
        // A zero timeout runs after this drawing has finished.
        Fl::add_timeout(0, RedrawWhole, this);
    }
    Fl_Table::draw();
}

// Marks the whole table damaged so the next drawing is not clipped to the old damage area.
void CMyListCtrl::RedrawWhole(void* list) {
    auto* self = static_cast<CMyListCtrl*>(list);
    self->damage(FL_DAMAGE_ALL);
    self->redraw();
}

// A pending RedrawWhole holds this pointer.
CMyListCtrl::~CMyListCtrl() { Fl::remove_timeout(RedrawWhole, this); }

void CMyListCtrl::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) {
    switch (context) {
        case CONTEXT_STARTPAGE:
            // Once per drawing pass, so every cell uses the same font.
            fl_font(FL_HELVETICA, labelsize());
            return;
        case CONTEXT_COL_HEADER:
            fl_push_clip(x, y, w, h);
            fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
            fl_color(FL_FOREGROUND_COLOR);
            // The header text starts one padding in from the cell's left edge and is clipped to
            // the cell.
            fl_draw(HeaderText(column).c_str(), x + kPadding, y, w - kPadding, h, FL_ALIGN_LEFT, nullptr, 0);
            fl_pop_clip();
            return;
        case CONTEXT_CELL: {
            // Fl_Table may ask for rows the snapshot no longer has; those are left undrawn.
            if (row < 0 || row >= static_cast<int>(rows_.size())) return;
            const ListRow& data = rows_[row];
            const ListCell& cell = data.cells[column];
            fl_push_clip(x, y, w, h);
            const Fl_Color back = data.selected ? selection_color() : FL_BACKGROUND2_COLOR;
            fl_color(back);
            fl_rectf(x, y, w, h);
            int textX = x + kPadding;
            Fl_Image* picture = nullptr;
            // Image numbers from FIRST_FILE_ICON upwards index iconNames_: FIRST_FILE_ICON + 2
            // draws the icon named in iconNames_[2], and numbers past its end draw no picture.
            if (column == COL_NAME && cell.image >= FIRST_FILE_ICON &&
                cell.image - FIRST_FILE_ICON < static_cast<int>(iconNames_.size()))
                picture = icons_.For(iconNames_[cell.image - FIRST_FILE_ICON]);
            else if (cell.image == IMAGE_ON || cell.image == IMAGE_OFF)
                picture = OptionArt(cell.image);
            if (picture) {
                // The picture is centred vertically, and the text moves right by its width plus 4
                // pixels.
                picture->draw(textX, y + (h - picture->h()) / 2);
                textX += picture->w() + 4;
            }
            fl_color(data.selected ? theme::kAccentTextColor : FL_FOREGROUND_COLOR);
            // Names in any script: letters the font lacks come from a font that has them.
            DrawTextWithFallback(ShownText(row, column), textX, y, x + w - textX, h, FL_HELVETICA, labelsize());
            // The dotted focus rectangle is drawn in the first column only, and only while the
            // list itself has keyboard focus.
            if (data.focused && Fl::focus() == this && column == 0) {
                fl_color(data.selected ? theme::kAccentTextColor : FL_FOREGROUND_COLOR);
                fl_line_style(FL_DOT);
                fl_rect(x + 1, y + 1, w - 2, h - 2);
                fl_line_style(0);
            }
            fl_pop_clip();
            return;
        }
        default:
            return;
    }
}

bool CMyListCtrl::CellAt(int x, int y, int& row, int& column) {
    // Only rows between toprow and botrow are searched; find_cell returns 0 when it found the
    // cell's box.
    for (int r = std::max(0, toprow); r <= botrow && r < rows(); ++r)
        for (int c = 0; c < cols(); ++c) {
            int cx, cy, cw, ch;
            if (find_cell(CONTEXT_CELL, r, c, cx, cy, cw, ch) == 0 && x >= cx && x < cx + cw && y >= cy &&
                y < cy + ch) {
                // A cell hidden under the header or outside the visible area does not count.
                if (cx + cw <= tix || cx >= tix + tiw || cy + ch <= tiy || cy >= tiy + tih) continue;
                row = r, column = c;
                return true;
            }
        }
    return false;
}

// Changes selection and focus in the model; the caller's Refresh shows them.
void CMyListCtrl::ClickRow(int row) {
    const int state = Fl::event_state();
    // Shift with an anchor selects the range and clears every other row, keeping the anchor:
    // anchor 2 with a shift-click on 5 selects rows 2 to 5, and a later shift-click on 0 selects 0
    // to 2.
    if (state & FL_SHIFT && anchor_ >= 0) {
        const int low = std::min(anchor_, row), high = std::max(anchor_, row);
        for (int r = 0; r < model_.RowCount(); ++r) model_.SetSelected(r, r >= low && r <= high);
    } else if (state & FL_CTRL) {
        model_.SetSelected(row, !model_.IsSelected(row));
        anchor_ = row;
    } else {
        for (const int r : model_.SelectedRows()) model_.SetSelected(r, false);
        model_.SetSelected(row, true);
        anchor_ = row;
    }
    // The clicked row becomes the only focused one whichever modifier was held.
    for (int r = 0; r < model_.RowCount(); ++r) model_.SetFocused(r, r == row);
}

void CMyListCtrl::MoveFocus(int step) {
    const int count = model_.RowCount();
    if (count == 0) return;
    // With no focused row the step is ignored and focus goes to row 0.
    int focused = -1;
    for (int r = 0; r < count; ++r)
        if (model_.Row(r).focused) focused = r;
    MoveFocusTo(focused < 0 ? 0 : focused + step);
}

void CMyListCtrl::MoveFocusTo(int row) {
    const int count = model_.RowCount();
    if (count == 0) return;
    // Steps past either end stop at the first or last row.
    const int target = std::clamp(row, 0, count - 1);
    for (const int r : model_.SelectedRows()) model_.SetSelected(r, false);
    model_.SetSelected(target, true);
    for (int r = 0; r < count; ++r) model_.SetFocused(r, r == target);
    anchor_ = target;
    const int page = RowsPerPage();
    // Scrolls only when the target leaves the visible rows: with toprow 10 and 20 rows per page,
    // target 35 gives row_position(16), making it the bottom row.
    if (target < toprow) row_position(target);
    else if (target >= toprow + page) row_position(std::max(0, target - page + 1));
}

int CMyListCtrl::RowsPerPage() {
    // Guards the division against a zero row height; a 400-pixel data area with 22-pixel rows
    // gives 18.
    const int height = row_height(0) > 0 ? row_height(0) : 1;
    return std::max(1, tih / height);
}

int CMyListCtrl::handle(int event) {
    switch (event) {
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
        case FL_DND_RELEASE:
            // Drags are accepted only when a drop handler is installed, so the drop then arrives
            // as FL_PASTE.
            return handlers_.drop ? 1 : 0;
        case FL_PASTE:
            if (!handlers_.drop) return 0;
            handlers_.drop(std::string(Fl::event_text(), Fl::event_length()));
            return 1;
        case FL_FOCUS:
        case FL_UNFOCUS:
            redraw();
            // Redraws so the focus rectangle appears or disappears.
            return 1;
        case FL_PUSH: {
            int row = -1, column = -1;
            const bool onCell = CellAt(Fl::event_x(), Fl::event_y(), row, column);
            const bool inData = Fl::event_inside(tix, tiy, tiw, tih);
            if (!onCell && !inData) break;  // header, scroll bars, column resizing
            // Takes keyboard focus only when FLTK's visible focus is on, so the arrow keys reach
            // this table.
            if (Fl::visible_focus()) Fl::focus(this);
            if (Fl::event_button() == FL_RIGHT_MOUSE) {
                if (handlers_.rightClick) handlers_.rightClick();
                return 1;
            }
            if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
            if (!onCell) {
                // A click below the rows clears the selection.
                for (const int r : model_.SelectedRows()) model_.SetSelected(r, false);
            } else if (Fl::event_clicks() % 2 == 1) {
                // Clicks in quick succession pair up: the second of each pair is a double click.
                if (handlers_.doubleClick) handlers_.doubleClick(row, column);
            } else {
                // Fl::event_clicks is 0 for a first click, 1 for the second and 2 for a third, so
                // a third quick click selects like a single one.
                ClickRow(row);
            }
            // Picks up the selection the click changed in the model.
            Refresh();
            return 1;
        }
        case FL_RELEASE:
        case FL_DRAG:
            // Drags and releases in the data area are taken here, so Fl_Table's own drag selection
            // never runs there.
            if (Fl::event_inside(tix, tiy, tiw, tih)) return 1;
            break;
        case FL_KEYBOARD:
            // Keys act only while the list has keyboard focus.
            if (Fl::focus() != this) break;
            switch (Fl::event_key()) {
                case FL_Delete:
                    if (handlers_.deleteKey) handlers_.deleteKey();
                    Refresh();
                    return 1;
                case FL_Up: MoveFocus(-1); Refresh(); return 1;
                case FL_Down: MoveFocus(1); Refresh(); return 1;
                case FL_Page_Up: MoveFocus(-RowsPerPage()); Refresh(); return 1;
                case FL_Page_Down: MoveFocus(RowsPerPage()); Refresh(); return 1;
                case FL_Home: MoveFocusTo(0); Refresh(); return 1;
                // With no rows MoveFocusTo returns at once, so the -1 here is never used.
                case FL_End: MoveFocusTo(model_.RowCount() - 1); Refresh(); return 1;
                default: break;
            }
            break;
        default: break;
    }
    return Fl_Table::handle(event);
}
