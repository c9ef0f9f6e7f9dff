#pragma once
// The main window as plain data and logic: the file list and its two parallel path lists,
// the mode, title and status hint, the archive state, the commands, and (in their own
// files) the pipelines that create, open, extract and modify archives. Views draw it and
// route commands to Execute; every question to the person goes through the UiHost.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <functional>
#include <vector>

#include "window/commandtable.h"
#include "bindings/enginebindings.h"
#include "window/filelist.h"
#include "window/skippeditems.h"
#include "archive/selfextractor.h"
#include "window/windowhost.h"
#include "platform/fileidentity.h"

class CAddFileDlg;
class CProgressModel;
struct CreateRequest;
struct ExtractRequest;

enum class WindowMode : int { NoArchive = 0, NewArchive = 1, OpenedArchive = 2 };

// The buttons' and menus' identifiers (ID_BUTTON_NEW and the rest) are CommandId values
// in window/commandtable.h.

// What the mouse is over, for the status hint.
enum class HoverTarget {
    Background, NewButton, OpenButton, ExitButton, HelpButton, AddFolderButton,
    AddFilesButton, CreateButton, RemoveButton, FileList, Other
};

constexpr char TITLE_AT_CREATION[] = "Quorvel Sealvane1.0-Beta";
constexpr char TITLE_AFTER_NEW[] = "Quorvel Sealvane 1.0 - ";
constexpr char TITLE_AFTER_OPEN[] = "Quorvel Sealvane 1.0Beta - ";
constexpr char TITLE_AFTER_CLOSE[] = "Quorvel Sealvane 1.0Beta";
constexpr char BUSY_TEXT[] = "Please Wait:Application is Busy...";
constexpr char BUSY_CAPTION[] = "Quorvel Sealvane 1.0";
constexpr char HINT_NO_ARCHIVE[] = "Select New to create or Open to Open an archive";
constexpr char HELP_FILE_NAME[] = "Rirevo.hlp";
// The end of the question that offers to open an archive again after another program
// changed it.
constexpr char REOPEN_QUESTION_END[] = " again to see its files as they are now?";

// An archive holds at most 256 entries; a self-decrypting executable spends two of them
// on its libraries.
constexpr int MAX_ROWS_ARCHIVE = MAX_ENTRIES;
constexpr int MAX_ROWS_SELF_DECRYPTING = MAX_ENTRIES - 2;

class CTessarinDlg {
public:
    // libraryFolder: where the engine and compression libraries are loaded from ("" = the
    // running program's folder).
    explicit CTessarinDlg(WindowHost& ui, std::string libraryFolder = "");
    // Stops a running worker (cancel flag, join), then removes the work folder.
    ~CTessarinDlg();
    CTessarinDlg(const CTessarinDlg&) = delete;
    CTessarinDlg& operator=(const CTessarinDlg&) = delete;

    // ---- start and stop ----
    // The window's initialisation: work folder, then the command line (arguments without
    // the program name). False when the window must close again (no work folder).
    bool Initialise(const std::vector<std::string>& arguments);
    // 0, or 255/254/253 after its own message.
    int MakeWorkFolder();
    // The command line: true when its one argument named an archive to open (the caller
    // then runs OpenCurrentArchive once the window is up; Initialise does).
    bool ProcessCommandLine(const std::vector<std::string>& arguments);
    // Close box, Exit, Escape: asks a running worker to stop. True when no worker runs any
    // more and the window may go; false while it still winds down (ask again later).
    bool RequestClose();
    bool CloseRequested() const { return closeRequested_.load() != 0; }

    // ---- list model ----
    int AddFileRow(const std::string& path, const std::string& relativePath);
    void SetArchiveButtons(const std::string& caption, bool enabled);
    void ResetWindow();
    // Most user files the current archive can hold: 254 when its path ends in "exe", else 256.
    int MaxUserRows() const;

    // ---- commands (the command table routes here) ----
    // Runs a command by identifier; the busy guard of the command table first. False for
    // an unknown identifier.
    bool Execute(int commandId);
    // The enable, check and radio state of a command now (the view refreshes its menus
    // and buttons from it when idle).
    CommandState StateOf(int commandId) const;
    RuleInputs CurrentRuleInputs() const;
    // New: save dialog, NewArchive mode, then Add Files when followUp. True when confirmed.
    bool OnNew(bool followUpAddFiles);
    void OnClose();
    void OnAddFiles();
    void OnAddFolder();
    void AddFolderFiles(const std::string& folder, const std::string& relativePath);
    void OnRemove();       // Remove button, Action -> Remove File
    // New archive only: in an opened archive the list always shows every entry, and an
    // archive must keep at least one.
    void OnRemoveAll();
    // True when nothing unsaved would be lost, or the person agrees to drop the rows of a
    // new archive that was never created.
    bool ConfirmDiscardNewList();
    // Asks before the entries of these rows leave the opened archive; true on Yes.
    bool ConfirmRemoval(const std::vector<int>& rows);
    void OnCreateAction(); // Create button (captioned "Extract" in OpenedArchive mode)
    void OnArchiveCreate();
    void OnArchiveExtract();
    void OnSelectAll();
    void OnInvertSelection();
    void OnToggleEncrypt();
    void OnSetAlgorithm(const std::string& algorithm);
    void OnToggleCompress();
    void OnToggleDeleteOriginal();
    void OnOpenFile();
    void OnHelp();
    // The web page or the mail address on the desktop; says so when nothing could open it.
    void OpenAddress(const std::string& address);
    void OnDoubleClick(int row, int column);
    void OnDeleteKey();
    void OnDropFiles(const std::vector<std::string>& paths);
    void OnMouseOver(HoverTarget target);

    bool IsBusy() const { return busy.load() != 0 || workerRunning_.load() != 0; }
    // The busy message; true when it was shown (the caller stops).
    bool RefuseWhenBusy();

    // What the view draws around the list. A worker may change these at its end, so they
    // are read as copies.
    std::string Title() const;
    std::string StatusText() const;
    bool ArchiveButtonsEnabled() const { return archiveButtonsEnabled_.load(); }
    std::string CreateButtonCaption() const;
    WindowMode Mode() const { return mode.load(); }

    // Runs body on the worker thread (one at a time); IsBusy() is true until it returns.
    void StartWorker(std::function<void()> body);
    // Waits for the worker thread, if any.
    void JoinWorker();

    // ---- what the view and the tests read ----
    WindowHost& Ui() const { return ui; }
    CFileListModel& List() { return list; }
    const CFileListModel& List() const { return list; }
    CEngineBindings& Engine() { return engine; }
    const std::string& OpenedArchivePath() const { return openedArchivePath; }
    const std::string& NewArchivePath() const { return newArchivePath; }
    const std::string& WorkFolder() const { return engine.WorkFolder(); }
    // The progress window of the current operation; null before the first one.
    CProgressModel* Progress() const { return progress.get(); }
    // See sourcePaths and companionPaths below.
    const std::vector<std::string>& SourcePaths() const { return sourcePaths; }
    const std::vector<std::string>& CompanionPaths() const { return companionPaths; }
    // Names refused as duplicates by the current add command, each after a '\n'.
    const std::string& DuplicateNames() const { return duplicateNames; }
    // Raised while a command runs outside the worker thread (the virus scan).
    std::atomic<int>& BusyFlag() { return busy; }
    // Threads a creation, an addition or Extract All works with; 0: one per processor.
    void SetThreadCount(int threads) { threadCount.store(threads); }
    // A new archive named path, as New leaves the window once its save dialog is confirmed.
    void BeginNewArchive(const std::string& path);

    // ---- pipelines (tessarindlg_creation, _opening, _extraction, _modification.cpp) ----
    // Creation (NewArchive mode): pass phrase, keys, progress window, CreationWorker.
    void StartCreation();
    void CreationWorker();

    // Opening.
    void OnOpenArchive();
    void OpenCurrentArchive();

    // Extraction.
    void ExtractAll();
    void ExtractionWorker();
    // 0 when it ran, -1 when the folder choice was cancelled (or refused while busy, or
    // because another program changed the archive since it was opened).
    // everyEntryExtracted (when given): whether each selected entry reached the folder.
    int ExtractSelected(const std::string& folder, bool askBeforeOverwrite, bool* everyEntryExtracted = nullptr);
    // Says that a folder where an extracted file goes was left as it was.
    void ReportFolderInTheWay(const std::string& path);

    // Modification: both write the new archive beside the old one and rename it into place.
    void RemoveFromArchive(const std::vector<int>& ascendingPositions);
    void AddToArchiveWorker(CAddFileDlg& dialog);

    // Shared by the pipelines.
    // The work folder exists, belongs to us and is owner-only; a fresh one is made when the
    // old name is missing and cannot be made again, or was taken by someone else.
    bool EnsureWorkFolder();
    // The folder the two libraries and the stub are taken from, ending in a separator.
    std::string ProgramFolder() const;
    // After a change was refused because another program changed the opened archive: asks
    // whether to open it again and does. True when it was opened again. Called on the
    // user-interface thread once the command has ended.
    bool OfferReopen();
    // Says that another program changed the opened archive since it was read, and marks it
    // for OfferReopen.
    void ReportArchiveChangedElsewhere();
    bool ArchiveChangedElsewhere() const;
    // Opens the opened archive again from disk (pass phrase and all).
    void ReopenArchive();

    // ResetWindow and the archive buttons as after a failed opening.
    void CloseArchive();
    // ClearWorkFolder showing each file on the progress window's lower pair.
    void ClearWorkFolderShowingProgress(CProgressModel& progress);
    // The entry flag of an algorithm text ("DES", "DES-X", "3DES", "2DES"); 0 for any other.
    static uint32_t AlgorithmFlag(const std::string& algorithmText);

private:
    // Tests put the window into states its commands reach only through real archives.
    friend struct WindowTestAccess;
    // The list and refusal fields behind a gathering of rows from paths (tessarindlg_add).
    class WindowRows;
    // The rows of the new archive as the creation asks them.
    CreateRequest CreationRequest() const;
    // Extraction of the opened archive into destination, as read at opening.
    ExtractRequest ExtractionRequest(const std::string& destination) const;

    WindowHost& ui;
    CEngineBindings engine;  // pass phrase, keys, fingerprints, work and destination folder

    CFileListModel list;
    CPayloadArchive archive;
    // The archive given on the command line, chosen with Open, or just created.
    std::string openedArchivePath;
    // The progress window of the current operation (created on demand).
    std::unique_ptr<CProgressModel> progress;
    std::string duplicateNames;  // refused as duplicates during the current add command
    std::string overflowNames;   // refused because the archive would be full
    std::string unstorableNames; // refused because the format would give them back as other names
    std::string archiveItself;   // refused because it is the archive being written
    SkippedItems skippedItems;   // what the folder walks of the current command left out
    // Threads a creation, an addition or Extract All works with; 0: one per processor.
    std::atomic<int> threadCount{0};
    int ThreadsForRun() const;
    // NewArchive: one entry per row, in row order (the creation worker replaces them by
    // working paths). OpenedArchive: files Add Folder has found and not yet handed on.
    std::vector<std::string> sourcePaths;
    // NewArchive: each row's original full path. OpenedArchive: the pending files'
    // relative folder paths.
    std::vector<std::string> companionPaths;
    std::string newArchiveFileName;
    std::string newArchivePath;
    std::atomic<int> busy{0};
    std::atomic<WindowMode> mode{WindowMode::NoArchive};
    std::thread worker;
    // A private owner-only folder for Open File and the virus scan, made on first use.
    std::string viewFolder;
    std::atomic<int> stopSelected{0};  // raised: ExtractSelected stops before its next entry
    // The opened archive as it was read at opening or after the last change in this window.
    plat::FileIdentity openedArchiveIdentity;


    void SetTitle(const std::string& title);
    // Collects a pending addition for an opened archive, refusing duplicates.
    void AddPending(const std::string& path, const std::string& relativePath);
    // Reports the names refused as duplicates or because the archive is full, then empties
    // both texts.
    void ReportRefusedNames();
    // Empties the refused names and skipped items before a command collects them.
    void ClearRefusals();
    // One message for the names (each after a '\n') refused for one reason; empties them.
    void ShowRefused(std::string& names, const std::string& reason, MsgIcon icon);
    // A row, a file waiting to be added or a file in the add-files dialog being filled
    // already has this file name (compared in full).
    bool NameTaken(const std::string& fileName) const;
    // The file is the archive being written or changed (same device and inode), or one of
    // the files the archive's writers keep beside it.
    bool IsArchiveOrCompanion(const std::string& path) const;
    // Rows plus the files waiting to be added in OpenedArchive mode.
    int CountedRows() const;
    // The add-files dialog being filled by Add Files, counted against the archive's room.
    CAddFileDlg* fillingDialog_ = nullptr;
    void RunAddFileDialog(CAddFileDlg& dialog);
    void RunAddFileDialogWithPending();  // hands the pending files to the add-files dialog
    bool EnsureViewFolder();

    mutable std::mutex displayMutex_;  // title, status text and Create caption
    std::string title_ = TITLE_AT_CREATION;
    std::string statusText_ = HINT_NO_ARCHIVE;
    std::atomic<bool> archiveButtonsEnabled_{false};
    std::string createCaption_ = "Create";
    std::atomic<int> workerRunning_{0};
    std::atomic<int> archiveChangedElsewhere_{0};
    plat::FileIdentity newArchiveIdentity_;
    std::atomic<int> closeRequested_{0};
};

// Names refused for one reason (each after a '\n') and the reason, as one message: the
// names first when they are few, the reason and the count first when they are many.
std::string RefusedNamesText(const std::string& names, const std::string& reason);
int CountRefused(const std::string& names);
// 4012 -> "4,012".
std::string WithThousands(int64_t value);

// A folder (not a link) of this user that no one else may enter.
bool IsPrivateFolder(const std::string& folder);

// IsSelfDecryptingPath: the path ends in the three characters "exe" (letter case counts),
// so the archive's entries 0 and 1 are the libraries.
bool EndsInExe(const std::string& path);
// Text after the last folder separator.
std::string FileNamePart(const std::string& path);
// True when the path opens for reading as a regular file (a folder, device or pipe does not
// count); size receives its length.
bool OpensAsFile(const std::string& path, int64_t* size = nullptr);
