#pragma once
// A change of an archive on disk in the main program's words, shown through a UiHost (the
// window's, or the command line's console host): what the lock, the check that the archive
// is still the one read and the rename into place met, the rows of a creation or an
// addition on a progress window, and what became of the originals to destroy. Each
// operation's report words the failures of its own steps.
#include <functional>
#include <string>

#include "bindings/workfolder.h"
#include "operations/archiverows.h"

class CProgressModel;
class UiHost;

// Where a change is made: the archive as the messages name it, and whether it is an opened
// archive (else one being created). changedElsewhere: called instead of the message when an
// opened archive was changed by another program (the window says it and offers reopening).
struct ChangeTarget {
    std::string archivePath;
    bool opened = true;
    std::function<void()> changedElsewhere;
};

// Says a failure of the lock or of the rename into place; false for the failures of the
// other steps.
bool SayChangeFailure(UiHost& ui, const ChangeTarget& target, ChangeStep step, const OperationFailure& failure);

// "Couldn't add <file>:\nthe archive would grow to 2 GB or more, ..."
void SayArchiveWouldGrowTooLarge(UiHost& ui, const std::string& file);

class ChangeReport : public ChangeCallback {
public:
    ChangeReport(UiHost& ui, ChangeTarget target);
    void Entering(ChangeStep step) override { step_ = step; }
    void Failed(const OperationFailure& failure) override;

protected:
    // The failures of the pipeline's own steps; true when worded.
    virtual bool OwnFailure(const OperationFailure& failure) { (void)failure; return false; }
    ChangeStep Step() const { return step_; }
    UiHost& ui_;
    const ChangeTarget target_;
    const std::string& archivePath_ = target_.archivePath;

private:
    ChangeStep step_ = ChangeStep::Check;
};

// A creation's or an addition's report on its progress window.
class RowsReport : public RowsCallback {
public:
    // progress: the progress window whose labels and bars follow the run (its cancel flag
    // stops it); nullptr: none.
    RowsReport(UiHost& ui, ChangeTarget target, CProgressModel* progress);
    void Entering(ChangeStep step) override;
    void Failed(const OperationFailure& failure) override;
    void BindingMessages(const std::vector<DeferredMessage>& messages) override;
    void RowFailed(int row, RowFailure what, const OperationFailure& failure) override;
    CProgressModel* FileBar() override { return progress_; }
    const std::atomic<int>* StopFlag() const override;
    void Original(const OriginalOutcome& outcome) override;
    void OriginalsDone() override;

protected:
    // What the pipeline's progress window shows on entering a step.
    virtual void Show(ChangeStep step) { (void)step; }
    // The failures of the pipeline's own steps; true when worded.
    virtual bool OwnFailure(const OperationFailure& failure) { (void)failure; return false; }
    // The start of the message for a row that could not be compressed or encrypted.
    virtual std::string RowFailurePrefix(int row) = 0;
    ChangeStep Step() const { return step_; }
    UiHost& ui_;
    const ChangeTarget target_;
    const std::string& archivePath_ = target_.archivePath;
    CProgressModel* progress_;

private:
    ChangeStep step_ = ChangeStep::Check;
    std::string otherLinks_;
};

// The work folder cleared at the end of a run on a progress window's file bar.
class ProgressClearing : public WorkFolderProgress {
public:
    ProgressClearing(CProgressModel& progress, int rows);
    bool BeginClearing() override;
    void ClearingFile(const std::string& path) override;

private:
    CProgressModel& progress_;
    int rows_;
};
