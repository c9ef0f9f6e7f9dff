#pragma once
// The progress line on stderr: "<phase> <file> [#####.....]  45%", redrawn in place at
// most five times a second by its own ticker thread, only when stderr is a terminal.
// Messages go through it too, so that a message never lands in the middle of the bar.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

class ProgressBar {
public:
    static constexpr std::chrono::milliseconds kInterval{200};

    // enabled: draw at all (stderr is a terminal); columns: the line's width.
    ProgressBar(FILE* out, bool enabled, int columns);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // A progress window was shown / changed / ended.
    void Begin();
    void Set(const std::string& phase, const std::string& file, int percent);
    void End();
    // Takes the bar off the line while a question is asked on the terminal; Resume puts it
    // back when it was shown before.
    bool Pause();
    void Resume(bool wasActive);

    // Writes one message line ("sealvane: ..."), clearing the bar first.
    void PrintLine(const std::string& line);

    // The bar's text for a given width (no line end, no control characters).
    static std::string Format(const std::string& phase, const std::string& file, int percent,
                              int columns);

private:
    void Tick();
    void DrawLocked();
    void EraseLocked();

    FILE* out_;
    const bool enabled_;
    const int columns_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread ticker_;
    bool active_ = false;
    bool stopping_ = false;
    bool dirty_ = false;
    bool drawn_ = false;
    std::string phase_, file_;
    int percent_ = 0;
};

// Control characters (and DEL) of a name replaced by '?', so a hostile name cannot drive
// the terminal.
std::string PrintableText(const std::string& text);
