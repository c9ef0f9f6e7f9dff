#pragma once
// The rows of a file list (the main window's and the add-files dialog's): seven cells of
// text and image index per row, the selection, and the option images. Views draw it;
// the window logic and the workers change it. Every call takes the model's own lock, so a
// view may read while a worker appends.
#include <array>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

enum ListColumn : int {
    COL_NAME = 0,
    COL_ENCRYPT = 1,
    COL_ALGORITHM = 2,
    COL_COMPRESS = 3,
    COL_SIZE = 4,
    COL_PATH = 5,
    COL_DELETE_ORIGINAL = 6,
    COLUMN_COUNT = 7
};

extern const char* const COLUMN_HEADERS[COLUMN_COUNT];

// Images 0 and 1 of the image strip; every file icon follows them.
constexpr int IMAGE_OFF = 0;
constexpr int IMAGE_ON = 1;
constexpr int IMAGE_NONE = -1;
constexpr int FIRST_FILE_ICON = 2;
constexpr size_t CELL_TEXT_LIMIT = 254;  // GetCell cuts longer texts

constexpr char ALGORITHM_DES[] = "DES";
constexpr char ALGORITHM_DESX[] = "DES-X";
constexpr char ALGORITHM_3DES[] = "3DES";
constexpr char ALGORITHM_2DES[] = "2DES";
constexpr char ALGORITHM_NONE[] = "None";  // Encrypt command switching off
constexpr char ALGORITHM_NULL[] = "NULL";  // double click switching off, unencrypted entries

struct ListCell {
    int image = IMAGE_NONE;
    std::string text;
};

struct ListRow {
    std::array<ListCell, COLUMN_COUNT> cells;
    bool selected = false;
    bool focused = false;
    int entry = -1;  // the archive entry an opened archive's row stands for; -1: none
};

// The options a row carries, read from its cells.
struct RowOptions {
    bool encrypt = false;
    std::string algorithm;
    bool compress = false;
    std::string folderPart;  // from the Path column, as the archive stores it: "\docs\2000\"
    bool deleteOriginal = false;
};

class CFileListModel {
public:
    int RowCount() const;
    std::vector<ListRow> Rows() const;  // a snapshot for drawing
    ListRow Row(int row) const;

    // Appends a row with the image and text in column 0; returns its position.
    int AppendRow(int image, const std::string& text);
    // A row as a new file gets it: Encrypt on, "3DES", Compress on, size, path, Delete
    // Original off.
    int AppendNewFileRow(int icon, const std::string& fileName, int64_t size,
                         const std::string& relativePath);
    void SetCell(int row, int column, int image, const std::string& text);
    ListCell GetCell(int row, int column) const;
    RowOptions Options(int row) const;

    void DeleteRow(int row);
    void DeleteAll();

    // The entry of the opened archive a row stands for (its index in the archive); -1 for
    // none or a row that does not exist.
    void SetEntry(int row, int entry);
    int Entry(int row) const;
    // The entries of the given rows, in the rows' order; rows without one are left out.
    std::vector<int> EntriesOf(const std::vector<int>& rows) const;
    // After these entries left the archive: their rows go, and every later entry moves
    // down by the number of removed entries before it, as the archive renumbers them.
    void ForgetEntries(const std::vector<int>& removedEntries);

    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);
    void SetFocused(int row, bool focused);
    void SelectAll();        // every row selected and focused
    void InvertSelection();  // focus untouched
    std::vector<int> SelectedRows() const;  // ascending
    int FirstSelected() const;              // -1 when none

    // Option toggles. A double click on column 1, 3 or 6 flips the image; Encrypt switched
    // on sets "3DES", switched off "NULL". False when the column is not an option column.
    bool FlipByDoubleClick(int row, int column);
    // The Encrypt command: flip, and "None" when it was on, else "3DES".
    void FlipEncryptByCommand(int row);
    void FlipImage(int row, int column);

    // The image strip after the two option images: one icon name per file row ever added.
    int AddFileIcon(const std::string& fileName);
    std::vector<std::string> FileIcons() const;

    // Bumped by every change, so a view can tell when to redraw.
    unsigned Revision() const { return revision_.load(); }

private:
    void Changed() { ++revision_; }
    bool ValidRow(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }

    mutable std::mutex mutex_;
    std::vector<ListRow> rows_;
    std::vector<std::string> fileIcons_;
    std::atomic<unsigned> revision_{0};
};

// The Path column as the lists show it: the folder with "/" between its names and one
// leading "/", whether the column came from a new row ("\docs\2000") or from an opened
// archive ("docs\2000"); "" stays "". The cell itself keeps the archive's separator.
std::string PathColumnOnScreen(const std::string& pathColumn);

// The Size column's header: original sizes, or the sizes the entries take in the archive.
const char* SizeColumnHeader(bool storedSizes);

// Removes the rows at the given positions (ascending, as collected) and the same positions
// from each parallel path list: the k-th position p removes row and entry p - k.
void RemoveRowsAndPaths(CFileListModel& list, const std::vector<int>& ascendingPositions,
                        std::initializer_list<std::vector<std::string>*> pathLists);
