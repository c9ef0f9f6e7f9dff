#pragma once
// The self-decryptor's main window as a plain object: the archive at the end of its own
// file, its two libraries (kept in memory), the private folder its work folder lives in,
// the start-up sequence, the list of user files (newest entry first) and the extraction
// commands.
// Everything it asks of the person goes through the UiHost; it never draws.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/selfextractor.h"
#include "bindings/enginebindings.h"
#include "operations/extract.h"
#include "port/progressmodel.h"
#include "port/uihost.h"
#include "stub/enginemessages.h"
#include "stub/ownfilecheck.h"
#include "stub/privatefolder.h"

// Control identifiers of the window, for the views' command routing and tooltips.
enum StubControl : int {
    IDC_EXTRACT = 1000,
    IDC_BROWSE = 1001,
    IDC_DESTINATION = 1002,
    IDC_ABOUT = 1011,
    IDC_FILE_LIST = 1012,
    IDC_HELP = 1013,
    IDC_EXTRACT_ALL = 1014,
    IDC_EXIT = 1015,
    IDC_OVERWRITE = 1023,
};

constexpr char STUB_WINDOW_CAPTION[] = "Quorvel Self-Decryptor";
constexpr char STUB_HELP_CAPTION[] = "Quorvel Self Decryptor Ver1.0";
extern const char* const STUB_COLUMN_HEADERS[3];

// One row of the list: entry count-1-row of the archive.
struct StubRow {
    std::string fileName;   // display name: file part less ".gz" and ".~en"
    std::string size;       // stored size, decimal
    std::string folder;     // folder part without its first and last '\'
    std::string extension;  // from the last dot of fileName (the whole name when none)
    int entry = 0;
};

// The tooltip of a control, "" when it has none.
std::string StubTooltip(int control);

class CSelfDecryptorDlg;

// The progress texts of the two commands.
enum class StubProgressTexts { Selected, All };

// The extraction operation's callback for the two commands: their progress labels and bar
// steps, the overwrite question, and every failure in the window's own words.
class CStubExtraction : public ExtractCallback {
public:
    // firstRowName: the file named when the archive cannot be read at all.
    CStubExtraction(CSelfDecryptorDlg& window, StubProgressTexts texts, std::string firstRowName);

    void Failed(const OperationFailure& failure) override;
    const std::atomic<int>* StopFlag() const override;
    void Stage(const ExtractEntryInfo& entry, ExtractStage stage) override;
    OverwriteAnswer AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                 bool storedPlain) override;
    void EngineMessages(const std::vector<DeferredMessage>& messages) override;
    bool MayWriteInto(const std::string& folder) const override;

private:
    // Takes the entry's progress up to step (0 copied, 1 decrypted, 2 uncompressed).
    void Reach(int step);

    CSelfDecryptorDlg& window_;
    StubProgressTexts texts_;
    std::string firstRowName_;
    ExtractEntryInfo current_;
    int reached_ = -1;
};

class CSelfDecryptorDlg {
public:
    // archivePath: the file holding the archive at its end ("/proc/self/exe" in the
    // program: the running file itself, whatever its name). programPath: the program's
    // file as the person knows it (help text). tempFolder: "" for the system's.
    // homeFolder: "" for the person's own ($HOME).
    CSelfDecryptorDlg(UiHost& ui, std::string archivePath, std::string programPath,
                      std::string tempFolder = "", std::string homeFolder = "");
    ~CSelfDecryptorDlg();  // same as End()
    CSelfDecryptorDlg(const CSelfDecryptorDlg&) = delete;
    CSelfDecryptorDlg& operator=(const CSelfDecryptorDlg&) = delete;

    // The start-up sequence. True: the window is ready for the commands. False: it ends
    // (after the message of the failed step; none for a cancelled prompt).
    bool Start();

    // ---- start-up steps, in their order ----
    bool FillFileList();            // "Archive contains No files Inside" when no archive
    bool CheckIntegrity();          // the file fingerprint, on a worker thread under the wait dialog
    bool MakeWorkFolder();          // the private folder and its work folder
    bool ExtractSupportLibraries(); // "Archive contains no files" when there are no user files
    int VerifyPassPhrase();         // 0 right, -1 wrong, -2 cancelled
    bool PassPhraseLoop();          // at most three prompts

    // ---- the window's fields ----
    const std::vector<StubRow>& Rows() const { return rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }
    int EntryForRow(int row) const;
    std::string destinationFolder;          // starts as DefaultDestination()
    bool overwriteWithoutPrompting = true;  // check box 1023

    // ---- commands ----
    // Folder picker; true when a folder was chosen (destinationFolder then holds it).
    bool Browse();
    // The selected rows (any order; run from the top row down). Shows "Please Select the
    // file(s) you want to Extract" for none. Runs to its end on the calling thread;
    // progress goes to the progress window, Cancel stops after the current entry.
    void Extract(const std::vector<int>& selectedRows);
    void ExtractAll();
    void Help();
    std::string HelpText() const;
    void About();
    // Exit, window close, Escape and every failed start-up: the private folder, the two
    // libraries and the work folder with anything left in it are removed. Idempotent.
    void End();

    // True while an extraction runs; the commands are then refused and the window's
    // buttons disabled.
    bool Busy() const { return busy_.load() != 0; }
    bool CommandEnabled(int control) const;
    // The progress window of the running extraction (nullptr when none): its Cancel.
    void CancelExtraction();

    // For the views and the tests.
    CEngineBindings& Engine() { return engine_; }
    const CPayloadArchive& Archive() const { return archive_; }
    const std::string& PrivateFolder() const { return private_.Path(); }
    const std::string& WorkFolder() const { return engine_.WorkFolder(); }
    int PromptCount() const { return prompts_; }
    // True when start-up ended because the person cancelled the pass-phrase prompt.
    bool PromptCancelled() const { return promptCancelled_; }
    bool Ended() const { return ended_; }

    // Progress of an extraction. Kind 0: the entry with this stored name and these flags
    // was copied into the work folder; kind 1: a temporary file is about to be deleted.
    void OnProgressStep(const std::string& item, uint32_t flags, int kind);
    // Deletes the files of the work folder, telling OnProgressStep of each, then the
    // folder itself.
    void DeleteTempFiles();

private:
    // Destination checked and created, work folder ready, progress window shown.
    bool PrepareExtraction();
    // The request both commands start from: this file, its identity, the user entries, the
    // destination and the overwrite policy of the check box.
    ExtractRequest ExtractionRequest() const;
    void ReportFileError(const std::string& fileName);
    // Refused entries are gathered during a command and told in one message at its end.
    void ReportUnsafeName(const std::string& entryName);
    void ReportRefusedEntries();
    // False (after saying why) when the destination may not receive files.
    bool CheckDestinationIsSafe(const std::string& destination);
    // Gathered for the end of the command: the folder is not safe to write into.
    void ReportUnsafeFolder(const std::string& folder);
    std::string DamagedFileLine() const;
    void ReportFolderInTheWay(const std::string& path);
    void ReportLinkInPath(const std::string& fileName, const std::string& link);
    void FinishExtraction(int rows);

    friend class CStubExtraction;

    UiHost& ui_;
    std::string archivePath_;
    std::string programPath_;
    std::string tempFolder_;
    CPayloadArchive archive_;
    COwnFile ownFile_;
    CPrivateFolder private_;
    std::string libraryTag_;  // the libraries' names in memory: libraryTag_ + file name
    CEngineMessages engineMessages_;  // what the bindings show goes through it
    CEngineBindings engine_;
    std::vector<StubRow> rows_;
    std::unique_ptr<CProgressModel> progress_;
    std::atomic<int> busy_{0};
    std::atomic<int> checkRunning_{0};
    std::vector<std::string> unsafeNames_;
    std::vector<std::string> unsafeFolders_;
    int prompts_ = 0;
    bool promptCancelled_ = false;
    bool ended_ = false;
};
