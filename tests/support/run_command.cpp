/*
 * Spawns a program with posix_spawnp, its standard output sent to a file, a pipe or /dev/null, and
 * waits for it. RunCommand returns the exit status. CommandOutput reads the child's output through
 * a pipe to end of file and then reaps the child.
 */
#include "run_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// Starts argv with standard input from /dev/null and the given standard output: the file
// at stdoutPath, or (when it is "") the descriptor stdoutFd, or /dev/null. The child's
// process id, or -1.
pid_t Start(const std::vector<std::string>& argv, const std::string& stdoutPath, int stdoutFd) {
    if (argv.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    else if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp reports failure through its return value, not errno; args points into argv's
    // strings, which outlive the call.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunCommand(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    const pid_t pid = Start(argv, stdoutPath, -1);
    return pid < 0 ? -1 : Wait(pid);
}

std::string CommandOutput(const std::vector<std::string>& argv) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child, except the stdout copy made by dup2.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::string();
    const pid_t pid = Start(argv, "", fds[1]);
    // Without closing the parent's write end, read would never see end of file.
    close(fds[1]);
    std::string output;
    if (pid >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n > 0) output.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR) break;
        }
        // Reaps the child; its exit status is not used.
        Wait(pid);
    }
    close(fds[0]);
    return output;
}
