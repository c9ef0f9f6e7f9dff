/*
 * Moves the file bar by the share of a large file a read watch reports; small files get no watch,
 * so Finish does nothing.
 */
#include "operations/filebarwatch.h"

#include "bindings/readprogress.h"
#include "platform/files.h"
#include "port/progressmodel.h"

CFileBarWatch::CFileBarWatch(CProgressModel& progress, const std::string& path) {
    if (plat::FileSize(path) < LEAST_WATCHED_BYTES) return;
    progress.SetFilePosition(0);
    watch_ = std::make_unique<CReadProgress>(path, [&progress](int64_t read, int64_t total) {
        // Skipped while total is 0; 3 of 12 MiB read gives 25.
        if (total > 0) progress.SetFilePosition(static_cast<int>(read * 100 / total));
    });
}

CFileBarWatch::~CFileBarWatch() = default;

void CFileBarWatch::Finish() {
    if (watch_) watch_->Finish();
}
