#include "stub/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/files.h"

namespace {

std::mutex gMutex;
std::string gFolder;
int gWatcherPipe = -1;  // our end; the watcher reads the folder's name from the other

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

// The watcher's whole life: lines "+folder" and "-" until the program's end closes the
// pipe, then the folder last named goes, provided it is still the folder that was named.
[[noreturn]] void RunWatcher(int input) {
    std::string folder, line;
    struct stat named {};
    char buffer[512];
    for (;;) {
        const ssize_t got = read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            folder = line.size() > 1 && line[0] == '+' ? line.substr(1) : std::string();
            if (!folder.empty() && lstat(folder.c_str(), &named) != 0) folder.clear();
            line.clear();
        }
    }
    struct stat now {};
    if (!folder.empty() && lstat(folder.c_str(), &now) == 0 && now.st_dev == named.st_dev &&
        now.st_ino == named.st_ino)
        plat::RemoveFolderTree(folder);
    _exit(0);
}

void StartWatcher() {
    // A socket pair rather than a pipe: a write after the watcher's end fails instead of
    // raising SIGPIPE.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        // Ignores what ends the program from a terminal, so that it outlives it.
        signal(SIGINT, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        close(ends[1]);
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != ends[0]) close(fd);
        RunWatcher(ends[0]);
    }
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return;
    }
    gWatcherPipe = ends[1];
}

void TellWatcher(const std::string& line) {
    if (gWatcherPipe < 0) return;
    const std::string message = line + "\n";
    // A failed write leaves the last name with the watcher.
    while (send(gWatcherPipe, message.data(), message.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

}  // namespace

void StartTerminationWatch() {
    StartWatcher();
    const sigset_t set = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WatchSignals, set).detach();
}

void SetTerminationCleanupFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gMutex);
    gFolder = folder;
    TellWatcher("+" + folder);
}

void ClearTerminationCleanupFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFolder != folder) return;
    gFolder.clear();
    TellWatcher("-");
}
