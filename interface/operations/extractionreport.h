#pragma once
// An extraction in the main program's words, through a UiHost: each failure, the engine's
// own texts and the overwrite question. A front-end shows the stages on its own progress
// display (ShowStage).
#include <atomic>
#include <functional>
#include <string>

#include "operations/extract.h"

class UiHost;

// Said when every file asked for came out.
constexpr char EXTRACTION_DONE_TEXT[] = "file(s) exteracted successfully";

class ExtractionReport : public ExtractCallback {
public:
    // quiet: no progress display, everything on one thread (the failures name the entry in
    // hand). changedElsewhere: called instead of the message when the archive was changed
    // by another program; folderInTheWay: instead of the message for that path; either may be empty.
    ExtractionReport(UiHost& ui, bool quiet, std::function<void()> changedElsewhere = nullptr,
                     std::function<void(const std::string&)> folderInTheWay = nullptr);

    // The archive was refused before anything was extracted: changed or unreadable.
    bool ArchiveRefused() const { return archiveRefused_; }

    void Stage(const ExtractEntryInfo& entry, ExtractStage stage) override;
    OverwriteAnswer AskOverwrite(const ExtractEntryInfo& entry, const std::string& existingPath,
                                 bool storedPlain) override;
    void EngineMessages(const std::vector<DeferredMessage>& messages) override;
    void Failed(const OperationFailure& failure) override;

protected:
    // What the front-end's progress display shows for a stage (not called when quiet).
    virtual void ShowStage(const ExtractEntryInfo& entry, ExtractStage stage) {
        (void)entry;
        (void)stage;
    }
    UiHost& ui_;

private:
    void Say(const std::string& text);

    const bool quiet_;
    std::function<void()> changedElsewhere_;
    std::function<void(const std::string&)> folderInTheWay_;
    std::string inHand_;  // the name the entry whose outcome is being told comes out as
    std::atomic<bool> entryStarted_{false};
    bool archiveRefused_ = false;
};
