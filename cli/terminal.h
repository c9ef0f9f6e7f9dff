#pragma once
// The person's terminal: used only when standard input is a terminal and /dev/tty opens,
// so that a command run from a script or cron never waits for an answer.
#include <string>

enum class TerminalRead { Line, EndOfInput, Interrupted, Failed };

class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool Available() const { return fd_ >= 0; }

    // Shows the prompt and reads one line without echo (the typed text is not shown).
    TerminalRead ReadSecret(const std::string& prompt, std::string& line);
    // Shows the prompt and reads one line with echo.
    TerminalRead ReadLine(const std::string& prompt, std::string& line);
    // Writes a line of text to the terminal.
    void Say(const std::string& text);

private:
    TerminalRead Read(const std::string& prompt, std::string& line, bool echo);
    int fd_ = -1;
};

bool StdinIsTerminal();
bool StdoutIsTerminal();
bool StderrIsTerminal();
// Columns of the terminal on stderr; 80 when unknown.
int StderrColumns();

// Overwrites a secret's bytes before the string lets go of them.
void WipeString(std::string& secret);
