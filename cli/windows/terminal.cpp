// The person's console on Windows: read through CONIN$ with ReadConsoleW (UTF-16, turned
// into UTF-8 as on Linux), echo switched off for secrets, waited on in short steps so that
// Ctrl-C is seen; written through CONOUT$ with WriteConsoleW.
#include "terminal.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#undef MessageBox

#include "interrupt.h"
#include "platform/wipe.h"
#include "platform/widetext.h"

namespace {

// This is the longest line kept, counted in UTF-16 units. Characters beyond it are still read but
// dropped, so an overlong line is cut short rather than refused.
constexpr size_t kMaxLine = 4096;
// Ctrl-Z ends input only when it is the first character of a line. Anywhere else it is kept as
// typed.
constexpr wchar_t kEndOfInput = 0x1a;  // Ctrl-Z

// Maps a C run-time descriptor back to its Win32 handle, turning _get_osfhandle's -1 into
// INVALID_HANDLE_VALUE so callers test a single value.
HANDLE HandleOf(int fd) {
    const intptr_t handle = _get_osfhandle(fd);
    return handle == -1 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(handle);
}

// Opens CONOUT$ for each write and closes it afterwards, so the text reaches the console even when
// standard output or error is redirected. Empty text, or having no console, writes nothing.
void WriteToConsole(const std::string& text) {
    const std::wstring wide = plat::WideOf(text);
    if (wide.empty()) return;
    const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    CloseHandle(out);
}

}  // namespace

// fd_ becomes valid only when standard input is a console, CONIN$ opens and GetConsoleMode
// succeeds on it. The handle becomes a non-inherited descriptor that the destructor's _close
// releases; if that wrapping fails, the handle is closed here.
Terminal::Terminal() {
    if (!StdinIsTerminal()) return;
    const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (in == INVALID_HANDLE_VALUE) return;
    if (!GetConsoleMode(in, &mode)) {
        CloseHandle(in);
        return;
    }
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(in), _O_RDONLY | _O_NOINHERIT);
    if (fd_ < 0) CloseHandle(in);
}

Terminal::~Terminal() {
    if (fd_ >= 0) _close(fd_);
}

TerminalRead Terminal::ReadSecret(const std::string& prompt, std::string& line) {
    return Read(prompt, line, false);
}

TerminalRead Terminal::ReadLine(const std::string& prompt, std::string& line) {
    return Read(prompt, line, true);
}

void Terminal::Say(const std::string& text) {
    if (fd_ >= 0) WriteToConsole(text);
}

TerminalRead Terminal::Read(const std::string& prompt, std::string& line, bool echo) {
    line.clear();
    const HANDLE in = fd_ >= 0 ? HandleOf(fd_) : INVALID_HANDLE_VALUE;
    if (in == INVALID_HANDLE_VALUE) return TerminalRead::Failed;
    if (Interrupted()) return TerminalRead::Interrupted;

    DWORD saved = 0;
    // The mode is changed, and later restored, only when the current mode could be read.
    const bool restore = GetConsoleMode(in, &saved) != 0;
    // With line input, ReadConsoleW returns only after Enter. Processed input lets Ctrl-C act as a
    // signal instead of arriving as a character.
    DWORD mode = (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
    if (echo) mode |= ENABLE_ECHO_INPUT;
    else mode &= ~static_cast<DWORD>(ENABLE_ECHO_INPUT);
    if (restore) SetConsoleMode(in, mode);
    WriteToConsole(prompt);

    TerminalRead result = TerminalRead::Line;
    std::wstring typed;
    typed.reserve(kMaxLine + 1);  // no reallocation leaves a copy behind
    wchar_t chunk[64];
    for (bool done = false; !done;) {
        // Each wait lasts at most 200 ms, so an interrupt raised while nothing is typed is noticed
        // within that time.
        const DWORD waited = WaitForSingleObject(in, 200);
        if (Interrupted()) {
            result = TerminalRead::Interrupted;
            break;
        }
        if (waited == WAIT_TIMEOUT) continue;
        if (waited != WAIT_OBJECT_0) {
            result = TerminalRead::Failed;
            break;
        }
        DWORD got = 0;
        if (!ReadConsoleW(in, chunk, static_cast<DWORD>(sizeof chunk / sizeof chunk[0]), &got, nullptr)) {
            result = Interrupted() ? TerminalRead::Interrupted : TerminalRead::Failed;
            break;
        }
        // A line longer than the 64-unit chunk arrives over several passes of this loop.
        for (DWORD i = 0; i < got; ++i) {
            if (chunk[i] == L'\n') {
                done = true;
                break;
            }
            if (chunk[i] == kEndOfInput && typed.empty()) {
                result = TerminalRead::EndOfInput;
                done = true;
                break;
            }
            if (typed.size() < kMaxLine) typed.push_back(chunk[i]);
        }
        if (got == 0 && Interrupted()) result = TerminalRead::Interrupted;
        // Ending the loop when ReadConsoleW returns nothing keeps it from spinning.
        if (got == 0) done = true;
    }
    plat::WipeBytes(chunk, sizeof chunk);
    if (restore) SetConsoleMode(in, saved);
    // Without echo, Enter's newline is not shown, and a read that ends early leaves the cursor
    // mid-line, so a newline is written in either case.
    if (!echo || result != TerminalRead::Line) WriteToConsole("\n");
    if (result == TerminalRead::Line) {
        // In line mode Enter arrives as \r\n. The loop stopped at \n, which leaves the \r to
        // remove here.
        if (!typed.empty() && typed.back() == L'\r') typed.pop_back();
        std::string utf8 = plat::Utf8Of(typed);
        line.swap(utf8);
    }
    // Because the capacity of typed was reserved up front, this wipe clears the only UTF-16 copy
    // of the secret.
    if (!typed.empty()) plat::WipeBytes(&typed[0], typed.size() * sizeof(wchar_t));
    return result;
}

// The width is that of the visible window: Left 0 and Right 119 give 120. It falls back to 80 when
// stderr is not a console or the width is not positive.
int StderrColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0) return columns;
    }
    return 80;
}
