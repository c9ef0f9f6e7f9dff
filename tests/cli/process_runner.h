#pragma once
// Runs a program as a child process with chosen standard input, extra descriptors, working
// folder, session and environment, collects its standard output and error, and kills it
// when it outlives its time.
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct ProcessSpec {
    std::string program;
    std::vector<std::string> args;  // after the program name
    std::string workingFolder;      // "" = the test's own
    std::string stdinData;          // written to the child's standard input, then closed
    bool stdinFromDevNull = true;   // when stdinData is empty
    bool newSession = true;         // setsid(): no controlling terminal
    // Extra descriptors of the child, each the read end of a pipe holding these bytes.
    std::map<int, std::string> extraInputs;
    // Descriptors of the test handed to the child under other numbers (child -> test).
    std::map<int, int> passDescriptors;
    std::map<std::string, std::string> environment;  // set on top of the test's own
    // A pseudo-terminal as the child's controlling terminal and standard input (standard
    // output and error stay pipes). The dialogue is played in order: once the terminal
    // shows `expect` (after the previous match), `send` is typed.
    bool terminal = false;
    // With terminal: standard output and/or error go to the terminal too (100 columns).
    bool stdoutOnTerminal = false;
    bool stderrOnTerminal = false;
    struct Exchange {
        std::string expect;
        std::string send;
    };
    std::vector<Exchange> dialogue;
    int timeoutSeconds = 60;
    // Called every few milliseconds while the child runs, with its process id; may send
    // it signals.
    std::function<void(pid_t)> whileRunning;
};

struct ProcessResult {
    int exitCode = -1;     // -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string terminalOutput;  // what the child wrote to its terminal
    size_t exchangesPlayed = 0;
};

ProcessResult RunProcess(const ProcessSpec& spec);
