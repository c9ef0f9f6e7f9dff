#pragma once
// The virus scan of the selected files, without a window: the probe file, the scanner's
// two starts, the wait for the second and what the person is told.
//
// The scanner's exit code tells whether it checked everything: 0 (nothing found) and 1
// (something found, shown by the scanner itself) end with "Scanning completed."; any other
// code, or a scanner that was killed, ends with a warning that gives the scanner's own
// reason, taken from its standard error.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "port/uihost.h"

constexpr char SCANNER_NOT_FOUND_TEXT[] = "Couldn't find Quorvel Anti-Virus Kit..";
// The probe file's name prefix in the work folder.
constexpr char SCAN_PROBE_PREFIX[] = "vsp";

struct VirusScanRequest {
    // The work folder the probe file is made in, ready for use: private and recognisable
    // as ours (the main window makes it again when an operation cleared it). "" when it
    // cannot be had; the command then ends silently.
    std::function<std::string()> workFolder;
    std::string scannerName;     // SCANNER_PROGRAM_NAME, or a stand-in
    std::string programFolder;   // looked in first for the scanner
    bool rowsSelected = false;
    // The full paths of the selected files, asked for once and only when rows are
    // selected. For an opened archive it extracts them first, into a private folder.
    std::function<std::vector<std::string>()> collectFiles;
    // The collected files are extracted copies: removed once the scanner has ended.
    bool removeFilesAfterScan = false;
    // Set to 1 while the scanner runs (the window's busy flag), back to 0 after.
    std::atomic<int>* busy = nullptr;
};

enum class VirusScanOutcome {
    ProbeNotWritten,   // ended silently
    ScannerNotFound,   // "Couldn't find Quorvel Anti-Virus Kit.." shown
    NothingSelected,   // the probe start only
    ScannerFailed,     // the second start failed; the same message shown
    Completed,         // the scanner ran over the files and has ended
    AlreadyRunning,    // another scan is still waiting for its scanner; nothing done
    NotAllChecked      // the scanner ended saying it did not check everything; warned
};

struct VirusScanHooks {
    // Called between two looks at the running scanner, about every 100 ms: keeps the
    // window painted (the default sleeps).
    std::function<void(int milliseconds)> pause;
    // The "Scanning completed." dialog, once the scanner has ended.
    std::function<void()> showCompleted;
};

VirusScanOutcome RunVirusScan(UiHost& ui, const VirusScanRequest& request,
                              const VirusScanHooks& hooks = VirusScanHooks());

// The scanner's arguments for a scan of files: one per file (empty paths left out), then
// "/wz".
std::vector<std::string> ScannerArguments(const std::vector<std::string>& files);

// The warning shown when the scanner did not check everything: its exit code (-1 when it
// was killed) and what it wrote on its standard error.
std::string NotAllCheckedText(int exitCode, const std::string& scannerErrors);

// Makes a probe file in folder holding its own full path (no line end). "" on failure.
std::string WriteProbeFile(const std::string& folder);
