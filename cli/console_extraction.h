#pragma once
// The extraction on the console: the main program's report said through the console host,
// each failure's kind kept for the exit code, the progress line for every file, and the
// overwrite question's answer.
#include <atomic>
#include <string>

#include "operations/extractionreport.h"

class ConsoleCallback;
class UiHost;

class ConsoleExtraction : public ExtractionReport {
public:
    // entries: how many the run extracts (for the percentage); showProgress: the progress
    // line is drawn (every file), else the run is quiet and on one thread (named files).
    ConsoleExtraction(ConsoleCallback& console, UiHost& ui, int entries, bool showProgress);

    OverwriteAnswer AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                 bool storedPlain) override;
    void Failed(const OperationFailure& failure) override;
    const std::atomic<int>* StopFlag() const override;

    // An existing file was kept at the person's word (not a failure).
    bool KeptAny() const { return keptAny_; }

private:
    void ShowStage(const ExtractEntryInfo& entry, ExtractStage stage) override;

    ConsoleCallback& console_;
    const int entries_;
    std::atomic<int> finished_{0};  // counted in order, read by the threads
    bool keptAny_ = false;
};
