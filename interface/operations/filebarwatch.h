#pragma once
// Keeps the progress window's file bar moving while a library call reads a large file: the
// bar shows how much of the file the call has read.
#include <memory>
#include <string>

class CProgressModel;
class CReadProgress;

class CFileBarWatch {
public:
    // Files below this size are over too soon to be worth watching.
    static constexpr long long LEAST_WATCHED_BYTES = 4LL * 1024 * 1024;

    CFileBarWatch(CProgressModel& progress, const std::string& path);
    ~CFileBarWatch();
    CFileBarWatch(const CFileBarWatch&) = delete;
    CFileBarWatch& operator=(const CFileBarWatch&) = delete;
    // The call read the whole file: the bar ends full.
    void Finish();

private:
    std::unique_ptr<CReadProgress> watch_;
};
