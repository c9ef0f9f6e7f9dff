/*
 * Draws a single progress line on the terminal from a ticker thread, and sends message lines
 * through the same lock. Begin, Set, End, Pause and Resume only change fields under mutex_, then
 * either mark the line dirty or erase it. Tick wakes every kInterval and redraws only when the bar
 * is active and dirty. PrintLine erases a drawn bar before writing, so the next tick draws the bar
 * again below the message.
 */
#include "progress_bar.h"

#include <algorithm>

std::string PrintableText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Only control bytes and DEL are replaced. Bytes of 0x80 and above are kept, so UTF-8
        // names pass through unchanged.
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

namespace {

// Keeps the last `width` bytes of text, starting at a character boundary, with "..." in
// front when something was cut.
std::string KeepEnd(const std::string& text, size_t width) {
    if (text.size() <= width) return text;
    if (width <= 3) return std::string(width, '.');
    // Example: a 50-byte text cut to width 20 starts at byte 33. Any UTF-8 continuation bytes
    // there are skipped, so the result can be shorter than width.
    size_t start = text.size() - (width - 3);
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return "..." + text.substr(start);
}

}  // namespace

std::string ProgressBar::Format(const std::string& phase, const std::string& file, int percent,
                                int columns) {
    percent = std::clamp(percent, 0, 100);
    const int width = std::max(columns - 1, 20);  // the last column stays free: no wrap
    // Example: 80 columns gives width 79 and barWidth 19. At 45%, 8 cells are filled. The tail is
    // 27 bytes, which leaves a room of 52.
    const int barWidth = std::clamp(width / 4, 10, 30);
    char tail[48];
    const int filled = percent * barWidth / 100;
    std::snprintf(tail, sizeof tail, " [%s%s] %3d%%", std::string(filled, '#').c_str(),
                  std::string(barWidth - filled, '.').c_str(), percent);
    const size_t room = static_cast<size_t>(std::max(width - static_cast<int>(std::string(tail).size()), 0));

    std::string label = PrintableText(phase);
    const std::string name = PrintableText(file);
    if (!name.empty()) {
        if (!label.empty()) label += ' ';
        // The file name gets its own cut only when at least 8 bytes remain after the phase.
        // Otherwise phase and name are cut together from their end.
        if (label.size() + 8 <= room)
            label += KeepEnd(name, room - label.size());
        else
            label = KeepEnd(label + name, room);
    }
    label = KeepEnd(label, room);
    // Padding to room makes every drawn line the same width, so a shorter label covers the rest of
    // the previous one.
    label.resize(room, ' ');
    return label + tail;
}

ProgressBar::ProgressBar(FILE* out, bool enabled, int columns)
    : out_(out), enabled_(enabled), columns_(columns) {
    // With drawing disabled no thread starts and the bar never appears, but PrintLine still writes
    // messages.
    if (enabled_) ticker_ = std::thread([this] { Tick(); });
}

ProgressBar::~ProgressBar() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // The bar is erased under the lock before the ticker is stopped and joined.
        if (drawn_) EraseLocked();
    }
    wake_.notify_all();
    if (ticker_.joinable()) ticker_.join();
}

void ProgressBar::Begin() {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = true;
    dirty_ = true;
}

void ProgressBar::Set(const std::string& phase, const std::string& file, int percent) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Unchanged values leave dirty_ alone, so the ticker does not redraw the same line.
    if (phase == phase_ && file == file_ && percent == percent_) return;
    phase_ = phase;
    file_ = file;
    percent_ = percent;
    dirty_ = true;
}

void ProgressBar::End() {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
    if (drawn_) EraseLocked();
}

bool ProgressBar::Pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool wasActive = active_;
    active_ = false;
    if (drawn_) EraseLocked();
    // The earlier state is returned so that Resume can bring back only a bar that was being shown.
    return wasActive;
}

void ProgressBar::Resume(bool wasActive) {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = wasActive;
    dirty_ = wasActive;
}

void ProgressBar::PrintLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (drawn_) {
        EraseLocked();
        dirty_ = true;  // the ticker draws the bar again below the message
    }
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void ProgressBar::Tick() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        // The wait ends when the destructor notifies or after kInterval, so the bar is drawn at
        // most once per interval.
        wake_.wait_for(lock, kInterval);
        if (stopping_) break;
        if (active_ && dirty_) DrawLocked();
    }
}

void ProgressBar::DrawLocked() {
    const std::string line = Format(phase_, file_, percent_, columns_);
    std::fprintf(out_, "\r%s", line.c_str());
    std::fflush(out_);
    drawn_ = true;
    dirty_ = false;
}

void ProgressBar::EraseLocked() {
    // A carriage return, then the ANSI sequence that clears to the end of the line.
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    drawn_ = false;
}
