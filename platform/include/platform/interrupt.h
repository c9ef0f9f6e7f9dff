#pragma once
// The person's request to stop a console program: Ctrl-C (and, on POSIX systems, SIGTERM
// and SIGHUP; on Windows Ctrl-Break and closing the console). The handler runs in a
// signal handler (POSIX) or on a thread of the system's own (Windows): it may only store
// into atomics.

namespace plat {

using InterruptHandler = void (*)();

// Calls handler at every interrupt from now on (nullptr: the system's default again, which
// ends the program). False when the system refused.
bool HandleInterrupts(InterruptHandler handler);
// For a program that ends at the second interrupt: handler is called for the first one
// only, the next ends the program as the system's default does. POSIX: the calls the
// first one meets are restarted (SA_RESTART).
bool HandleFirstInterrupt(InterruptHandler handler);

}  // namespace plat
