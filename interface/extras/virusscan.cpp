/*
 * Runs a virus scan of the selected files by starting an external scanner twice: first detached
 * and unwaited on a probe file written in the work folder, then on the collected files while
 * waiting for it to end. RunVirusScan drives the whole sequence, and WriteProbeFile,
 * ScannerArguments and NotAllCheckedText are its steps. BusyWhile raises the caller's busy flag
 * around the wait. ErrorOutput gives the scanner an unnamed file for standard error, so its reason
 * can be read back after it exits. Each early stop returns its own outcome.
 */
#include "extras/virusscan.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "extras/endpoints.h"
#include "extras/scanprocess.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

constexpr size_t kReasonBytes = 4000;   // of the scanner's standard error, at most
// After the byte cap, a longer reason is cut to its first 20 lines.
constexpr size_t kReasonLines = 20;

void ShowNotFound(UiHost& ui) {
    ui.MessageBox(SCANNER_NOT_FOUND_TEXT, "", MsgButtons::Ok, MsgIcon::Exclamation);
}

// 0: nothing found; 1: something found, which the scanner has shown itself.
bool CheckedEverything(int exitCode) { return exitCode == 0 || exitCode == 1; }

// Holds the busy flag for the scan's duration.
class BusyWhile {
public:
    // A null flag is allowed and then nothing is stored. The destructor resets the flag to 0 on
    // every exit from the scope, early returns included.
    explicit BusyWhile(std::atomic<int>* flag) : flag_(flag) {
        if (flag_) flag_->store(1);
    }
    ~BusyWhile() {
        if (flag_) flag_->store(0);
    }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    std::atomic<int>* flag_;
};

// A file without a name in folder for the scanner's standard error, owner-only; closed
// with this object. -1 when none can be made.
class ErrorOutput {
public:
    explicit ErrorOutput(const std::string& folder) {
        // O_TMPFILE makes a file with no directory entry in folder, so nothing is left behind once
        // the descriptor closes. O_CLOEXEC marks the descriptor to close across exec.
        fd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) return;
        // File systems without unnamed files: a unique name, gone at once.
        std::string name = plat::WithTrailingSeparator(folder) + "vseXXXXXX";
        // mkostemp rewrites the six X's in place, which is why name must be a mutable string.
        fd_ = mkostemp(name.data(), O_CLOEXEC);
        // Unlinking right after creation leaves only the open descriptor, so the file vanishes
        // when it is closed, as with O_TMPFILE.
        if (fd_ >= 0) unlink(name.c_str());
    }
    ~ErrorOutput() {
        if (fd_ >= 0) close(fd_);
    }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;

    int Descriptor() const { return fd_; }
    std::string Text() const {
        std::string text(kReasonBytes, '\0');
        // pread from offset 0 reads what the scanner wrote without relying on the shared file
        // position, which the child's writes have moved to the end. A failed read or a missing
        // descriptor yields an empty string.
        const ssize_t n = fd_ >= 0 ? pread(fd_, text.data(), text.size(), 0) : -1;
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return text;
    }

private:
    int fd_ = -1;
};

// The first lines of the text, without trailing blank lines.
std::string FirstLines(const std::string& text) {
    std::string kept;
    size_t lines = 0, start = 0;
    // Every copied line gets a newline, even a last line that had none, so "a\nb" becomes "a\nb\n"
    // before trimming.
    while (start < text.size() && lines < kReasonLines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        kept += text.substr(start, end - start) + "\n";
        ++lines;
        start = end + 1;
    }
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == ' ')) kept.pop_back();
    return kept;
}

}  // namespace

std::vector<std::string> ScannerArguments(const std::vector<std::string>& files) {
    std::vector<std::string> arguments;
    for (const std::string& file : files)
        if (!file.empty()) arguments.push_back(file);
    arguments.push_back(SCANNER_LAST_ARGUMENT);
    return arguments;
}

std::string NotAllCheckedText(int exitCode, const std::string& scannerErrors) {
    std::string reason = FirstLines(scannerErrors);
    // The scanner's own words take precedence. Only when it wrote nothing usable is a reason made
    // from the exit code: code 3 gives "The virus scanner ended with code 3.", and -1 gives the
    // stopped-early sentence.
    if (reason.empty())
        reason = exitCode < 0 ? "The virus scanner stopped before it had finished."
                              : "The virus scanner ended with code " + std::to_string(exitCode) + ".";
    return "The selected files were not all checked for viruses.\n\n" + reason;
}

std::string WriteProbeFile(const std::string& folder) {
    const std::string probe = plat::CreateUniqueTempFile(folder, SCAN_PROBE_PREFIX);
    if (probe.empty()) return std::string();
    FILE* file = fopen(probe.c_str(), "wb");
    // The probe's content is its own path, with no line end. A short write counts as failure.
    const bool written = file && fwrite(probe.data(), 1, probe.size(), file) == probe.size();
    if (file && fclose(file) != 0) return std::string();
    if (!written) {
        unlink(probe.c_str());
        return std::string();
    }
    return probe;
}

VirusScanOutcome RunVirusScan(UiHost& ui, const VirusScanRequest& request, const VirusScanHooks& hooks) {
    const std::string workFolder = request.workFolder ? request.workFolder() : std::string();
    // Without a work folder, nothing is started and nothing is shown.
    if (workFolder.empty()) return VirusScanOutcome::ProbeNotWritten;
    const std::string probe = WriteProbeFile(workFolder);
    if (probe.empty()) return VirusScanOutcome::ProbeNotWritten;

    const std::string scanner = FindProgram(request.scannerName, request.programFolder);
    // The probe start is not waited for.
    if (scanner.empty() || !plat::StartDetached({scanner, probe})) {
        ShowNotFound(ui);
        return VirusScanOutcome::ScannerNotFound;
    }
    if (!request.rowsSelected) return VirusScanOutcome::NothingSelected;

    const std::vector<std::string> files =
        request.collectFiles ? request.collectFiles() : std::vector<std::string>();
    VirusScanOutcome outcome = VirusScanOutcome::Completed;
    int exitCode = -1;
    // The error file is made before the scan block and outlives it, because its text is read only
    // after the wait.
    const ErrorOutput errors(workFolder);
    {
        // The busy flag covers only the start and the wait. It is back to 0 before files are
        // removed and before any message appears.
        BusyWhile busy(request.busy);
        std::vector<std::string> argv = ScannerArguments(files);
        // The scanner's path becomes argv[0], ahead of the file arguments.
        argv.insert(argv.begin(), scanner);
        const plat::ProcessId scan = plat::StartProcess(argv, errors.Descriptor());
        if (scan < 0)
            outcome = VirusScanOutcome::ScannerFailed;
        else
            exitCode = plat::WaitForProcess(scan, hooks.pause);
    }
    // Extracted copies are removed whatever the result, including when the scanner could not be
    // started.
    if (request.removeFilesAfterScan)
        for (const std::string& file : files)
            if (!file.empty()) unlink(file.c_str());

    if (outcome == VirusScanOutcome::ScannerFailed) {
        ShowNotFound(ui);
    } else if (!CheckedEverything(exitCode)) {
        outcome = VirusScanOutcome::NotAllChecked;
        ui.MessageBox(NotAllCheckedText(exitCode, errors.Text()), "", MsgButtons::Ok, MsgIcon::Exclamation);
    } else if (hooks.showCompleted) {
        hooks.showCompleted();
    }
    return outcome;
}
