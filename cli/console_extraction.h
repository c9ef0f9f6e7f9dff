#pragma once
// The extraction operation's callback on the console: the progress line (for every file),
// the overwrite question, the engine's own texts and each failure in the main window's
// words.
#include <atomic>
#include <string>

#include "operations/extract.h"

class ConsoleCallback;
class UiHost;

class ConsoleExtraction : public ExtractCallback {
public:
    // entries: how many the run extracts (for the percentage); showProgress: the progress
    // line is drawn (every file), else the run is quiet and on one thread (named files).
    ConsoleExtraction(ConsoleCallback& console, UiHost& ui, int entries, bool showProgress);

    void Stage(const ExtractEntryInfo& entry, ExtractStage stage) override;
    OverwriteAnswer AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                 bool storedPlain) override;
    void EngineMessages(const std::vector<DeferredMessage>& messages) override;
    void Failed(const OperationFailure& failure) override;
    const std::atomic<int>* StopFlag() const override;

    // An existing file was kept at the person's word (not a failure).
    bool KeptAny() const { return keptAny_; }

private:
    std::string TextOf(const OperationFailure& failure) const;

    ConsoleCallback& console_;
    UiHost& ui_;
    const int entries_;
    const bool showProgress_;
    std::atomic<int> finished_{0};  // counted in order, read by the threads
    std::atomic<bool> entryStarted_{false};
    // The name the entry being told comes out as (quiet runs work on one thread: the
    // entry being copied).
    std::string inHand_;
    bool keptAny_ = false;
};

// The texts of the extraction that are not a failure of one kind.
constexpr char EXTRACTION_CANCELLED_TEXT[] = "Process canceled by user..";
constexpr char EXTRACTION_DONE_TEXT[] = "file(s) exteracted successfully";
