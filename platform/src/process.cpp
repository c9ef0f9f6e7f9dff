/*
 * Starts child programs with posix_spawnp and waits for them, either blocking in waitpid or
 * looking every 100 ms while a callback runs. Children get default handling of SIGINT, SIGTERM and
 * SIGPIPE, an empty signal mask, their own process group, and optionally a chosen descriptor as
 * standard error. StartDetached reaps its child on a detached thread so it does not stay a zombie.
 * OpenWithDesktop hands a path or address to xdg-open, either without waiting or waiting for its
 * exit code.
 */
#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace plat {

namespace {

constexpr int kLookEveryMilliseconds = 100;

// A child killed by a signal reports -1, the same as a failed wait.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A name starting with '-' would read as an option of the opener.
std::string OpenerTarget(const std::string& pathOrAddress) {
    // Needs a non-empty text, which both callers check first; "-x" becomes "./-x".
    return pathOrAddress[0] == '-' ? "./" + pathOrAddress : pathOrAddress;
}

}  // namespace

ProcessId StartProcess(const std::vector<std::string>& argv, int errorOutput) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow argv's strings, which outlive the spawn call; const_cast only fits the
    // spawn signature.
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
    // An empty mask clears any signals this process blocks, which the child would otherwise
    // inherit.
    posix_spawnattr_setsigmask(&attributes, &none);
    // Process group 0 means a new group whose id is the child's pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The descriptor is duplicated onto 2 in the child only; this process keeps its own copy.
    if (errorOutput >= 0) posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO);

    pid_t pid = -1;
    // posix_spawnp searches PATH for args[0] and returns an error number instead of setting errno;
    // the child gets this process's environment.
    const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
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
    // Any other result, such as ECHILD for a pid that is not a child or was already reaped, gives
    // -1.
    if (done != process) return -1;
    return ExitCodeOf(status);
}

bool ProcessEnded(ProcessId process, int& exitCode) {
    exitCode = -1;
    if (process <= 0) return true;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(process, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    // 0 from WNOHANG: the child is still running.
    if (done == 0) return false;
    // An error means there is no such child (any more): nothing left to wait for.
    if (done == process) exitCode = ExitCodeOf(status);
    return true;
}

int WaitForProcess(ProcessId process, const std::function<void(int milliseconds)>& whileWaiting) {
    int exitCode = -1;
    // whileWaiting is passed 100 and takes the place of the sleep, so how long each wait between
    // looks lasts depends on it.
    while (!ProcessEnded(process, exitCode)) {
        if (whileWaiting)
            whileWaiting(kLookEveryMilliseconds);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMilliseconds));
    }
    return exitCode;
}

bool StartDetached(const std::vector<std::string>& argv) {
    const ProcessId process = StartProcess(argv);
    if (process < 0) return false;
    // The thread holds only the pid; its wait reaps the child so no zombie remains, and the exit
    // code is dropped.
    std::thread([process] { WaitForProcess(process); }).detach();
    return true;
}

bool OpenWithDesktop(const std::string& pathOrAddress) {
    if (pathOrAddress.empty()) return false;
    // Does not wait: true only means xdg-open was started, not that the item opened.
    return StartDetached({"xdg-open", OpenerTarget(pathOrAddress)});
}

bool OpenWithDesktop(const std::string& pathOrAddress,
                     const std::function<void(int milliseconds)>& whileWaiting) {
    if (pathOrAddress.empty()) return false;
    const ProcessId opener = StartProcess({"xdg-open", OpenerTarget(pathOrAddress)});
    // True only if xdg-open started and exited with 0; an opener killed by a signal yields -1 and
    // so false.
    return opener > 0 && WaitForProcess(opener, whileWaiting) == 0;
}

}  // namespace plat
