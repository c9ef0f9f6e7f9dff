#include "extras/virusscan.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "extras/endpoints.h"
#include "extras/scanprocess.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace {

void ShowNotFound(UiHost& ui) {
    ui.MessageBox(SCANNER_NOT_FOUND_TEXT, "", MsgButtons::Ok, MsgIcon::Exclamation);
}

// Holds the busy flag for the scan's duration.
class BusyWhile {
public:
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

}  // namespace

std::vector<std::string> ScannerArguments(const std::vector<std::string>& files) {
    std::vector<std::string> arguments;
    for (const std::string& file : files)
        if (!file.empty()) arguments.push_back(file);
    arguments.push_back(SCANNER_LAST_ARGUMENT);
    return arguments;
}

std::string WriteProbeFile(const std::string& folder) {
    const std::string probe = plat::CreateUniqueTempFile(folder, SCAN_PROBE_PREFIX);
    if (probe.empty()) return std::string();
    FILE* file = fopen(probe.c_str(), "wb");
    const bool written = file && fwrite(probe.data(), 1, probe.size(), file) == probe.size();
    if (file && fclose(file) != 0) return std::string();
    if (!written) {
        unlink(probe.c_str());
        return std::string();
    }
    return probe;
}

VirusScanOutcome RunVirusScan(UiHost& ui, const VirusScanRequest& request, const VirusScanHooks& hooks) {
    if (!plat::CreateFolderTree(request.workFolder)) return VirusScanOutcome::ProbeNotWritten;
    const std::string probe = WriteProbeFile(request.workFolder);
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
    {
        BusyWhile busy(request.busy);
        std::vector<std::string> argv = ScannerArguments(files);
        argv.insert(argv.begin(), scanner);
        const plat::ProcessId scan = plat::StartProcess(argv);
        if (scan < 0) {
            outcome = VirusScanOutcome::ScannerFailed;
        } else {
            while (!ProcessEnded(scan)) {
                if (hooks.pause)
                    hooks.pause(100);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    if (request.removeFilesAfterScan)
        for (const std::string& file : files)
            if (!file.empty()) unlink(file.c_str());

    if (outcome == VirusScanOutcome::ScannerFailed)
        ShowNotFound(ui);
    else if (hooks.showCompleted)
        hooks.showCompleted();
    return outcome;
}
