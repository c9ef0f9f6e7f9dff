// What the standard streams are, and wiping secrets: the same on every system.
#include <unistd.h>

#include "platform/wipe.h"
#include "terminal.h"

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void WipeString(std::string& secret) {
    if (!secret.empty()) plat::WipeBytes(&secret[0], secret.size());
    secret.clear();
}
