#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace plat {

ProcessId StartProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling and its own process group, so a
    // terminal's Ctrl+C meant for us does not reach a document viewer.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : static_cast<ProcessId>(pid);
}

int WaitForProcess(ProcessId process) {
    if (process <= 0) return -1;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(process, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done != process || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool StartDetached(const std::vector<std::string>& argv) {
    const ProcessId process = StartProcess(argv);
    if (process < 0) return false;
    std::thread([process] { WaitForProcess(process); }).detach();
    return true;
}

bool OpenWithDesktop(const std::string& pathOrAddress) {
    if (pathOrAddress.empty()) return false;
    // A name starting with '-' would read as an option of the opener.
    std::string target = pathOrAddress;
    if (target[0] == '-') target = "./" + target;
    return StartDetached({"xdg-open", target});
}

}  // namespace plat
