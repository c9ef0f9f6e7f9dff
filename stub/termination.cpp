#include "stub/termination.h"

#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/files.h"

namespace {

std::mutex gMutex;
std::string gFolder;

sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

void WatchSignals(sigset_t set) {
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    {
        // Held until the end: a folder registered meanwhile cannot slip past the removal.
        std::lock_guard<std::mutex> lock(gMutex);
        if (!gFolder.empty()) plat::RemoveFolderTree(gFolder);
        _exit(128 + signal);
    }
}

}  // namespace

void StartTerminationWatch() {
    const sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WatchSignals, set).detach();
}

void SetTerminationCleanupFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gMutex);
    gFolder = folder;
}

void ClearTerminationCleanupFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFolder == folder) gFolder.clear();
}
