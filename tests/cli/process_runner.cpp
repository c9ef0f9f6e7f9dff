/*
 * Starts a program with fork and execve, connects its standard input, output and error to pipes or
 * a pseudo-terminal, and runs one polling loop until both output pipes reach end of file and the
 * child has been reaped. Each pass does the same work in order: it reaps the child without
 * blocking, enforces the deadline with SIGKILL, calls the whileRunning hook, and types the next
 * dialogue reply once its expected text appears on the terminal. It then moves bytes between the
 * pipes and the result strings. Every pipe and the terminal are created close-on-exec, so only
 * descriptors dup2'd onto their target numbers reach the new program.
 */
#include "process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Owns both ends of a close-on-exec pipe and closes whichever end is still open when destroyed; a
// closed end is stored as -1, so closing it again does nothing.
struct Pipe {
    int fds[2] = {-1, -1};
    bool Open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
    void CloseRead() { if (fds[0] >= 0) ::close(fds[0]); fds[0] = -1; }
    void CloseWrite() { if (fds[1] >= 0) ::close(fds[1]); fds[1] = -1; }
    ~Pipe() { CloseRead(); CloseWrite(); }
};

}  // namespace

ProcessResult RunProcess(const ProcessSpec& spec) {
    ProcessResult result;
    ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test

    // The program path is also argv[0], and execve runs exactly that path with no PATH search;
    // argvText must outlive argv because argv points into its strings.
    std::vector<std::string> argvText;
    argvText.push_back(spec.program);
    argvText.insert(argvText.end(), spec.args.begin(), spec.args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Builds the child's environment from the test's own variables, then lets spec.environment
    // override any of the same name; the map also sorts and deduplicates names, and an entry
    // without '=' is dropped.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : spec.environment) env[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    Pipe in, out, err;
    if (!out.Open() || !err.Open()) return result;
    // A pipe is used when there is data, or when stdinFromDevNull is false; in the second case
    // with no data the write end is closed right after fork, so the child reads end of file from a
    // pipe instead of /dev/null.
    const bool feedStdin = !spec.stdinData.empty() || !spec.stdinFromDevNull;
    if (feedStdin && !in.Open()) return result;

    // Extra inputs: small, so they fit in the pipe before the child starts.
    std::vector<std::pair<int, int>> extra;  // child fd, read end
    // passDescriptors go in as test descriptors to be duplicated onto child numbers; unlike the
    // extra pipes, the parent neither owns nor closes them.
    for (const auto& [childFd, testFd] : spec.passDescriptors) extra.emplace_back(childFd, testFd);
    std::vector<std::unique_ptr<Pipe>> extraPipes;
    for (const auto& [fd, data] : spec.extraInputs) {
        auto p = std::make_unique<Pipe>();
        if (!p->Open()) return result;
        // A short write ends the run with a default result (exitCode -1); closing the write end
        // afterwards lets the child see end of file after the payload.
        if (::write(p->fds[1], data.data(), data.size()) != static_cast<ssize_t>(data.size())) return result;
        p->CloseWrite();
        extra.emplace_back(fd, p->fds[0]);
        extraPipes.push_back(std::move(p));
    }
    // Only used as the child's standard input when no stdin pipe is fed; a failed open leaves -1.
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int master = -1, slave = -1;
    if (spec.terminal) {
        winsize size {};
        size.ws_row = 40;
        size.ws_col = 100;
        // The 40-row by 100-column size is set on the terminal before the child starts, so its
        // first layout already uses it.
        if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return result;
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    }

    const pid_t pid = ::fork();
    if (pid < 0) return result;
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        if (spec.newSession || spec.terminal) ::setsid();
        // Exit code 126 reports that the working folder could not be entered, and 127 that execve
        // failed; both arrive in ProcessResult.exitCode like any normal exit.
        if (!spec.workingFolder.empty() && ::chdir(spec.workingFolder.c_str()) != 0) ::_exit(126);
        if (spec.terminal) {
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, 0);
        } else {
            ::dup2(feedStdin ? in.fds[0] : devNull, 0);
        }
        ::dup2(spec.terminal && spec.stdoutOnTerminal ? slave : out.fds[1], 1);
        ::dup2(spec.terminal && spec.stderrOnTerminal ? slave : err.fds[1], 2);
        // Move the extra pipes out of the way first, then onto their numbers.
        std::vector<int> moved;
        // Each read end is first copied to a number of 100 or higher, so the later dup2 onto a
        // target cannot close a read end another entry still needs; with {3 from 4, 4 from 3},
        // duping 4 onto 3 first would close the source meant for 4.
        for (const auto& [fd, readEnd] : extra) moved.push_back(::fcntl(readEnd, F_DUPFD, 100));
        for (size_t i = 0; i < extra.size(); ++i) ::dup2(moved[i], extra[i].first);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent drops its copies of the child's ends; while out and err write ends stay open
    // here, their reads would never see end of file and the loop would not finish.
    if (devNull >= 0) ::close(devNull);
    if (slave >= 0) ::close(slave);
    in.CloseRead();
    out.CloseWrite();
    err.CloseWrite();
    extraPipes.clear();

    // Counts the bytes of stdinData already written, so partial writes resume where the last one
    // stopped.
    size_t fed = 0;
    if (feedStdin && spec.stdinData.empty()) in.CloseWrite();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(spec.timeoutSeconds);
    bool outOpen = true, errOpen = true;
    int status = 0;
    bool exited = false;
    size_t matchedUpTo = 0;
    // The terminal is not part of this condition: the loop waits only for both output pipes to
    // close and for the child to be reaped.
    while (outOpen || errOpen || !exited) {
        if (!exited) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) exited = true;
        }
        // The kill happens once; with newSession the child leads its own process group after
        // setsid, so -pid also reaches processes it started in that group.
        if (std::chrono::steady_clock::now() > deadline && !result.timedOut) {
            result.timedOut = true;
            ::kill(spec.newSession ? -pid : pid, SIGKILL);
            ::kill(pid, SIGKILL);
        }
        if (!exited && spec.whileRunning) spec.whileRunning(pid);
        // The search starts after the end of the previous match, so each exchange needs fresh
        // output; two exchanges expecting "Passphrase:" need the prompt to appear twice.
        if (master >= 0 && result.exchangesPlayed < spec.dialogue.size()) {
            const auto& exchange = spec.dialogue[result.exchangesPlayed];
            const size_t found = result.terminalOutput.find(exchange.expect, matchedUpTo);
            if (found != std::string::npos) {
                matchedUpTo = found + exchange.expect.size();
                if (::write(master, exchange.send.data(), exchange.send.size()) ==
                    static_cast<ssize_t>(exchange.send.size()))
                    ++result.exchangesPlayed;
            }
        }
        // The poll set is rebuilt every pass because descriptors close along the way; the 5 ms
        // poll timeout keeps waitpid, the deadline and the hook running while nothing is readable.
        std::vector<pollfd> polls;
        if (master >= 0) polls.push_back({master, POLLIN, 0});
        if (outOpen) polls.push_back({out.fds[0], POLLIN, 0});
        if (errOpen) polls.push_back({err.fds[0], POLLIN, 0});
        if (in.fds[1] >= 0) polls.push_back({in.fds[1], POLLOUT, 0});
        if (polls.empty()) {
            if (!exited) ::usleep(5000);
            continue;
        }
        ::poll(polls.data(), polls.size(), 5);
        for (const auto& p : polls) {
            if (p.revents == 0) continue;
            // Terminal output is gathered into terminalOutput; EINTR and EAGAIN are retried on the
            // next pass, and any other error closes the master.
            if (p.fd == master) {
                char buffer[4096];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0) {
                    result.terminalOutput.append(buffer, static_cast<size_t>(n));
                } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                    ::close(master);  // EIO: the child's side is gone
                    master = -1;
                }
                continue;
            }
            // Writes as much of the remaining input as the pipe takes; closing on error or
            // completion gives the child end of file, and because SIGPIPE is ignored, a child that
            // closed its input makes write fail instead of ending the test.
            if (p.fd == in.fds[1]) {
                const ssize_t n = ::write(in.fds[1], spec.stdinData.data() + fed, spec.stdinData.size() - fed);
                if (n > 0) fed += static_cast<size_t>(n);
                if (n < 0 || fed == spec.stdinData.size()) in.CloseWrite();
                continue;
            }
            // Any other ready descriptor is out or err; a read of 0 is end of file, and an error
            // other than EINTR also stops reading that stream.
            char buffer[65536];
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            std::string& sink = p.fd == out.fds[0] ? result.out : result.err;
            if (n > 0) {
                sink.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                if (p.fd == out.fds[0]) outOpen = false; else errOpen = false;
            }
        }
    }
    // After the loop, output the child wrote just before exiting may still sit on the terminal, so
    // it is drained without blocking before the master is closed.
    if (master >= 0) {
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) result.terminalOutput.append(buffer, static_cast<size_t>(n));
        ::close(master);
    }
    // A child killed by a signal keeps exitCode at -1 and reports the signal number instead.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}
