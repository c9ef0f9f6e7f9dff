/*
 * Keeps the rows of a file list behind one mutex and bumps a revision counter after each change,
 * so views know when to redraw. Every method that reads or changes rows or icons takes the lock
 * and checks bounds itself. For an out-of-range position it does nothing or returns a default, so
 * a stale index is harmless. Rows carry option images and an archive entry index, and
 * ForgetEntries and RemoveRowsAndPaths keep those indices and the parallel path lists aligned as
 * rows go. The free functions format the Path column and pick the Size header for display.
 */
#include "window/filelist.h"

#include <algorithm>

#include "operations/pathrows.h"

// Indexed by ListColumn; SizeColumnHeader can replace the size column's header.
const char* const COLUMN_HEADERS[COLUMN_COUNT] = {
    "File Name           ", "Encrypt", "Algorithm", "Compress", "Size      ",
    "Path                                 ", "Delete Original"};

namespace {
// The three columns holding an on/off image; only these react to a double click.
bool IsOptionColumn(int column) {
    return column == COL_ENCRYPT || column == COL_COMPRESS || column == COL_DELETE_ORIGINAL;
}
// Anything other than IMAGE_ON becomes IMAGE_ON, so IMAGE_NONE flips to on.
int Flipped(int image) { return image == IMAGE_ON ? IMAGE_OFF : IMAGE_ON; }
}  // namespace

int CFileListModel::RowCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(rows_.size());
}

// Returns a copy taken under the lock, so a view can draw from it while a worker keeps appending.
std::vector<ListRow> CFileListModel::Rows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_;
}

// An out-of-range index yields an empty row with entry -1.
ListRow CFileListModel::Row(int row) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ValidRow(row) ? rows_[row] : ListRow();
}

// The index is computed before the lock is released, so it is the new row's position even if
// another thread appends right afterwards.
int CFileListModel::AppendRow(int image, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    ListRow row;
    row.cells[COL_NAME] = ListCell{image, text};
    rows_.push_back(row);
    Changed();
    return static_cast<int>(rows_.size()) - 1;
}

// The size is stored as decimal text, e.g. 1536 becomes "1536".
int CFileListModel::AppendNewFileRow(int icon, const std::string& fileName, int64_t size,
                                     const std::string& relativePath) {
    std::lock_guard<std::mutex> lock(mutex_);
    ListRow row;
    row.cells[COL_NAME] = ListCell{icon, fileName};
    row.cells[COL_ENCRYPT] = ListCell{IMAGE_ON, ""};
    row.cells[COL_ALGORITHM] = ListCell{IMAGE_NONE, ALGORITHM_3DES};
    row.cells[COL_COMPRESS] = ListCell{IMAGE_ON, ""};
    row.cells[COL_SIZE] = ListCell{IMAGE_NONE, std::to_string(size)};
    row.cells[COL_PATH] = ListCell{IMAGE_NONE, relativePath};
    row.cells[COL_DELETE_ORIGINAL] = ListCell{IMAGE_OFF, ""};
    rows_.push_back(row);
    Changed();
    return static_cast<int>(rows_.size()) - 1;
}

void CFileListModel::SetCell(int row, int column, int image, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row) || column < 0 || column >= COLUMN_COUNT) return;
    rows_[row].cells[column] = ListCell{image, text};
    Changed();
}

// The text is cut on the returned copy only; the stored cell, and what Row returns, keep the full
// text.
ListCell CFileListModel::GetCell(int row, int column) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row) || column < 0 || column >= COLUMN_COUNT) return ListCell();
    ListCell cell = rows_[row].cells[column];
    if (cell.text.size() > CELL_TEXT_LIMIT) cell.text.resize(CELL_TEXT_LIMIT);
    return cell;
}

// Only IMAGE_ON counts as set. An invalid row yields every option off and empty strings.
RowOptions CFileListModel::Options(int row) const {
    std::lock_guard<std::mutex> lock(mutex_);
    RowOptions options;
    if (!ValidRow(row)) return options;
    const auto& cells = rows_[row].cells;
    options.encrypt = cells[COL_ENCRYPT].image == IMAGE_ON;
    options.algorithm = cells[COL_ALGORITHM].text;
    options.compress = cells[COL_COMPRESS].image == IMAGE_ON;
    options.folderPart = StoredFolderPart(cells[COL_PATH].text);
    options.deleteOriginal = cells[COL_DELETE_ORIGINAL].image == IMAGE_ON;
    return options;
}

void CFileListModel::DeleteRow(int row) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row)) return;
    rows_.erase(rows_.begin() + row);
    Changed();
}

void CFileListModel::DeleteAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    rows_.clear();
    Changed();
}

void CFileListModel::SetEntry(int row, int entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row)) return;
    rows_[row].entry = entry;
    Changed();
}

int CFileListModel::Entry(int row) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ValidRow(row) ? rows_[row].entry : -1;
}

std::vector<int> CFileListModel::EntriesOf(const std::vector<int>& rows) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> entries;
    for (const int row : rows)
        if (ValidRow(row) && rows_[row].entry >= 0) entries.push_back(rows_[row].entry);
    return entries;
}

// The input is copied, sorted and deduplicated before the lock is taken, so a repeated entry
// counts once. Example: {3,1,3} becomes {1,3}. Rows with entries 0,1,2,3,4 lose 1 and 3, and the
// rest become 0, 1 and 2. Rows without an entry stay as they are.
void CFileListModel::ForgetEntries(const std::vector<int>& removedEntries) {
    std::vector<int> removed = removedEntries;
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    std::lock_guard<std::mutex> lock(mutex_);
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const ListRow& row) {
                                   return row.entry >= 0 &&
                                          std::binary_search(removed.begin(), removed.end(), row.entry);
                               }),
                rows_.end());
    for (ListRow& row : rows_) {
        if (row.entry < 0) continue;
        // lower_bound counts the removed entries below this one; entries equal to it were erased
        // just above.
        row.entry -= static_cast<int>(std::lower_bound(removed.begin(), removed.end(), row.entry) - removed.begin());
    }
    Changed();
}

bool CFileListModel::IsSelected(int row) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ValidRow(row) && rows_[row].selected;
}

void CFileListModel::SetSelected(int row, bool selected) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row)) return;
    rows_[row].selected = selected;
    Changed();
}

void CFileListModel::SetFocused(int row, bool focused) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row)) return;
    rows_[row].focused = focused;
    Changed();
}

// Unlike InvertSelection, this also focuses every row.
void CFileListModel::SelectAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& row : rows_) row.selected = row.focused = true;
    Changed();
}

void CFileListModel::InvertSelection() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& row : rows_) row.selected = !row.selected;
    Changed();
}

std::vector<int> CFileListModel::SelectedRows() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> selected;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].selected) selected.push_back(static_cast<int>(i));
    return selected;
}

int CFileListModel::FirstSelected() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].selected) return static_cast<int>(i);
    return -1;
}

// The column test runs before locking because it reads no state. Encrypt switched on writes "3DES"
// into the algorithm cell and switched off writes "NULL". Compress and Delete Original only flip
// their image.
bool CFileListModel::FlipByDoubleClick(int row, int column) {
    if (!IsOptionColumn(column)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row)) return false;
    auto& cells = rows_[row].cells;
    cells[column].image = Flipped(cells[column].image);
    if (column == COL_ENCRYPT)
        cells[COL_ALGORITHM].text = cells[column].image == IMAGE_ON ? ALGORITHM_3DES : ALGORITHM_NULL;
    Changed();
    return true;
}

// The algorithm text is chosen from the state before the flip.
void CFileListModel::FlipEncryptByCommand(int row) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row)) return;
    auto& cells = rows_[row].cells;
    const bool wasEncrypted = cells[COL_ENCRYPT].image == IMAGE_ON;
    cells[COL_ENCRYPT].image = Flipped(cells[COL_ENCRYPT].image);
    cells[COL_ALGORITHM].text = wasEncrypted ? ALGORITHM_NONE : ALGORITHM_3DES;
    Changed();
}

// Flips any column's image and leaves the algorithm text as it is.
void CFileListModel::FlipImage(int row, int column) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ValidRow(row) || column < 0 || column >= COLUMN_COUNT) return;
    rows_[row].cells[column].image = Flipped(rows_[row].cells[column].image);
    Changed();
}

// Icons follow the two option images, so the first icon gets index 2 and the second index 3.
// Repeated names are appended again.
int CFileListModel::AddFileIcon(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileIcons_.push_back(fileName);
    Changed();
    return FIRST_FILE_ICON + static_cast<int>(fileIcons_.size()) - 1;
}

std::vector<std::string> CFileListModel::FileIcons() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileIcons_;
}

// Backslashes become slashes, and repeated slashes collapse as they are copied. Example:
// "\docs\\2000\" gives "/docs/2000/", and the trailing slash is then dropped. "docs\2000" gains a
// leading slash. A lone "\" ends up as "" and stays empty.
std::string PathColumnOnScreen(const std::string& pathColumn) {
    std::string shown;
    for (const char c : pathColumn) {
        const char mapped = c == '\\' ? '/' : c;
        if (mapped == '/' && !shown.empty() && shown.back() == '/') continue;
        shown += mapped;
    }
    while (!shown.empty() && shown.back() == '/') shown.pop_back();
    if (!shown.empty() && shown.front() != '/') shown.insert(shown.begin(), '/');
    return shown;
}

const char* SizeColumnHeader(bool storedSizes) { return storedSizes ? "Stored Size" : COLUMN_HEADERS[COL_SIZE]; }

// Each deletion moves later rows up, so each position is reduced by the number of removals before
// it: {1,3} deletes index 1, then index 2. A path list too short for that index is left unchanged
// at that step.
void RemoveRowsAndPaths(CFileListModel& list, const std::vector<int>& ascendingPositions,
                        std::initializer_list<std::vector<std::string>*> pathLists) {
    int removed = 0;
    for (const int position : ascendingPositions) {
        const int at = position - removed;
        list.DeleteRow(at);
        for (auto* paths : pathLists)
            if (at >= 0 && at < static_cast<int>(paths->size())) paths->erase(paths->begin() + at);
        ++removed;
    }
}
