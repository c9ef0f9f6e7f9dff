/*
 * Builds clamscan's argument list and starts it with standard input from /dev/null and both its
 * outputs into one pipe. It reads that pipe to the end, waits for the exit status, and sorts the
 * non-empty lines into infected findings and everything else. An exitCode of -1 means the pipe or
 * the start failed and nothing was read.
 */
#include "clamscanrun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/text.h"

extern char** environ;

namespace {

}  // namespace

std::vector<std::string> ClamscanArguments(const std::vector<std::string>& paths) {
    std::vector<std::string> arguments = {"--infected", "--no-summary", "--recursive", "--stdout"};
    // "-r" becomes "./-r" so a file name cannot be taken as an option; empty paths pass unchanged.
    for (const std::string& path : paths) arguments.push_back(!path.empty() && path[0] == '-' ? "./" + path : path);
    return arguments;
}

ClamscanResult RunClamscan(const std::string& clamscan, const std::vector<std::string>& paths) {
    ClamscanResult result;
    std::vector<std::string> argvText = {clamscan};
    for (const std::string& argument : ClamscanArguments(paths)) argvText.push_back(argument);
    std::vector<char*> argv;
    for (std::string& text : argvText) argv.push_back(text.data());
    argv.push_back(nullptr);

    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; dup2 gives it a copy of the write end
    // without that flag.
    if (pipe2(out, O_CLOEXEC) != 0) {
        result.exitCode = -1;
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Its library's errors (a missing signature database among them) come on stderr.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t process = -1;
    const int failed = posix_spawn(&process, clamscan.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end now, or read would never see end of file after clamscan
    // exits.
    close(out[1]);

    std::string output;
    char buffer[4096];
    ssize_t n;
    // Interrupted reads are retried; the loop is skipped entirely when spawning failed.
    while (!failed && ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (failed) {
        result.exitCode = -1;
        return result;
    }
    int status = 0;
    while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    // A process killed by a signal counts as exit code 2, errors.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 2;

    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        (plat::EndsWith(line, " FOUND") ? result.infected : result.other).push_back(line);
    }
    return result;
}
