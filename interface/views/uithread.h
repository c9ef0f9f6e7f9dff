#pragma once
// The UI thread and the workers. FLTK is touched only on the UI thread; a worker that needs
// a window hands the call over and waits for it to finish.
#include <functional>

// Makes the calling thread the UI thread and enables FLTK's locking (Fl::lock()). Call once,
// at start, before any worker runs. Calling it again changes nothing.
void InitUiThread();

// True on the UI thread, and on any thread before InitUiThread.
bool OnUiThread();

// Runs `call` on the UI thread and returns when it has finished; an exception it throws
// comes out here. On the UI thread (or before InitUiThread) it runs directly. From a worker
// the UI thread must be pumping events (Fl::wait/Fl::run), never blocked waiting for that
// worker.
void RunOnUiThread(const std::function<void()>& call);

// Hands `call` to the UI thread and returns at once; it runs at the next event pump.
void PostToUiThread(std::function<void()> call);

// Waits about that long; on the UI thread the windows keep being drawn and answering.
void KeepWindowsAlive(int milliseconds);
