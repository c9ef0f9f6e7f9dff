#pragma once
// The add-files dialog as plain logic: the files to add to an opened archive with their
// options, OK starting the add worker and Cancel, both refused while it runs.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "window/filelist.h"

class CTessarinDlg;
class CProgressModel;

constexpr char ADD_FILES_CAPTION[] = "Add file(s) to archive";
constexpr char ADD_FILES_BUSY_TEXT[] = "Application is busy";
constexpr char ADD_FILES_BUSY_CAPTION[] = "Adding files";

class CAddFileDlg {
public:
    explicit CAddFileDlg(CTessarinDlg& parent);
    // Waits for a running add worker.
    ~CAddFileDlg();
    CAddFileDlg(const CAddFileDlg&) = delete;
    CAddFileDlg& operator=(const CAddFileDlg&) = delete;

    // Fills the two lists before the dialog runs.
    void Append(const std::string& fullPath, const std::string& relativePath);
    int PendingCount() const { return static_cast<int>(fullPaths.size()); }
    // Initialisation: one new-file row per pending pair (name and size from the file).
    void BuildRows();

    // Double click: flips column 1, 3 or 6 of the row when a row is selected.
    void OnDoubleClick(int row, int column);
    // Context-menu commands on the selected rows (identifiers 32853 to 32859).
    bool Execute(int commandId);
    void OnToggleEncrypt();
    void OnSetAlgorithm(const std::string& algorithm);
    void OnToggleCompress();
    void OnToggleDeleteOriginal();
    void OnOpen();
    // Delete key: removes the selected rows and their full paths.
    void OnDeleteKey();

    // OK: refused with "Application is busy" while the worker runs; otherwise starts the
    // add worker. True when it started.
    bool OnOK();
    // Cancel, Escape, close box: false (the dialog stays) while the worker runs.
    bool OnCancel();
    // True once the worker has ended; the dialog then closes with OK.
    bool Finished() const { return done.load() != 0; }
    // Waits for the worker thread (the host's modal loop calls it once Finished()).
    void JoinWorker();

    // Fields, in the order of the window they model.
    std::vector<std::string> relativePaths;
    std::vector<std::string> fullPaths;  // the worker replaces them by working paths
    CFileListModel list;
    std::unique_ptr<CProgressModel> progress;
    CTessarinDlg& parent;
    std::atomic<int> done{0};
    std::atomic<int> busy{0};
    std::thread worker;
};
