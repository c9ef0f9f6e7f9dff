/*
 * Talks to the controlling terminal through its own /dev/tty descriptor, which is opened only when
 * stdin is a terminal. Read writes the prompt and, for secrets, turns echo off. It then reads
 * single bytes, polling every 200 ms so an interrupt ends the wait. The saved terminal settings
 * are restored before it returns.
 */
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interrupt.h"

namespace {

// Bytes past this limit are read and dropped, so a long line is cut short rather than failing.
constexpr size_t kMaxLine = 4096;

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as a failure, so the loop cannot spin forever.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

Terminal::Terminal() {
    if (!StdinIsTerminal()) return;
    // O_NOCTTY keeps this open from making the device the controlling terminal. If the open fails,
    // fd_ is -1, Read returns Failed and Say writes nothing.
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

Terminal::~Terminal() {
    if (fd_ >= 0) ::close(fd_);
}

TerminalRead Terminal::ReadSecret(const std::string& prompt, std::string& line) {
    return Read(prompt, line, false);
}

TerminalRead Terminal::ReadLine(const std::string& prompt, std::string& line) {
    return Read(prompt, line, true);
}

void Terminal::Say(const std::string& text) {
    if (fd_ >= 0) WriteAll(fd_, text);
}

TerminalRead Terminal::Read(const std::string& prompt, std::string& line, bool echo) {
    line.clear();
    if (fd_ < 0) return TerminalRead::Failed;
    if (Interrupted()) return TerminalRead::Interrupted;

    termios saved {};
    bool restore = false;
    if (!echo && ::tcgetattr(fd_, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        // Echo is off, but canonical mode and ISIG stay on, so line editing and Ctrl-C still work.
        // TCSAFLUSH discards input typed ahead.
        quiet.c_lflag |= ICANON | ISIG;
        restore = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    WriteAll(fd_, prompt);

    TerminalRead result = TerminalRead::Line;
    std::string typed;
    typed.reserve(kMaxLine + 1);  // no reallocation leaves a copy behind
    for (;;) {
        pollfd p {fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 200);
        // Checked after every poll, even one that reported input, so an interrupt wins over
        // pending bytes.
        if (Interrupted()) {
            result = TerminalRead::Interrupted;
            break;
        }
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            result = TerminalRead::Failed;
            break;
        }
        if (ready == 0) continue;
        char c;
        const ssize_t n = ::read(fd_, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            result = TerminalRead::Failed;
            break;
        }
        if (n == 0) {
            // End of input after some bytes returns those bytes as a line.
            result = typed.empty() ? TerminalRead::EndOfInput : TerminalRead::Line;
            break;
        }
        if (c == '\n') break;
        if (typed.size() < kMaxLine) typed.push_back(c);
    }
    if (restore) ::tcsetattr(fd_, TCSAFLUSH, &saved);
    // A hidden Enter is not echoed, and an interrupted read stops mid-line, so a newline moves the
    // cursor on.
    if (!echo || result != TerminalRead::Line) WriteAll(fd_, "\n");
    if (result == TerminalRead::Line) {
        if (!typed.empty() && typed.back() == '\r') typed.pop_back();
        line.swap(typed);
    }
    // After a swap, typed holds only the cleared old line; otherwise it holds the partial input,
    // which is wiped.
    WipeString(typed);
    return result;
}

int StderrColumns() {
    winsize size {};
    // Falls back to 80 columns when stderr is not a terminal or reports zero columns.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}
