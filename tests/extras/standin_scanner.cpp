#include "standin_scanner.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "test_files.h"

StandInScanner::StandInScanner(const std::string& folder, const std::string& name, int exitCode,
                               const std::string& errorText)
    : folder_(folder), path_(folder + "/" + name) {
    // errorText goes into single quotes, each ' becoming '\'' (close, escaped quote, reopen), so
    // printf gets the text unchanged.
    std::string quoted = "'";
    for (const char c : errorText) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string ending =
        exitCode < 0 ? "kill -" + std::to_string(-exitCode) + " $$\n" : "exit " + std::to_string(exitCode) + "\n";
    WriteFile(path_,
              "#!/bin/sh\n"
              "runs=\"$(dirname \"$0\")/runs\"\n"
              "mkdir -p \"$runs\"\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$runs/.run.$$\"\n"
              "mv \"$runs/.run.$$\" \"$runs/run.$$\"\n"
              "printf '%s' " + quoted + " >&2\n" +
              ending);
    chmod(path_.c_str(), 0755);
}

std::vector<std::vector<std::string>> StandInScanner::Runs() const {
    std::vector<std::vector<std::string>> runs;
    std::error_code ec;
    // With the error_code form a missing runs folder, before any run, gives an empty list instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/runs", ec)) {
        const std::string name = entry.path().filename().string();
        // Skips the hidden .run.* files that a running script is still writing.
        if (name.rfind("run.", 0) != 0) continue;
        std::istringstream lines(ReadFile(entry.path().string()));
        std::vector<std::string> arguments;
        for (std::string line; std::getline(lines, line);) arguments.push_back(line);
        runs.push_back(arguments);
    }
    return runs;
}

std::vector<std::vector<std::string>> StandInScanner::WaitForRuns(size_t count) const {
    // After the deadline it returns whatever it has, so callers must check the count themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto runs = Runs();
    while (runs.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        runs = Runs();
    }
    return runs;
}
