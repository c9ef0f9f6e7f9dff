#pragma once
// A change of an archive on disk in the window's words: what the lock, the check that the
// archive is still the one read and the rename into place met, the rows of a creation or
// an addition on the progress window, and what became of the originals to destroy. Each
// pipeline words the failures of its own steps.
#include <string>

#include "operations/archiverows.h"

class CTessarinDlg;
class CProgressModel;
class UiHost;

// Says a failure of the lock or of the rename into place; false for the failures of the
// other steps. archivePath: the archive as the messages name it; opened: it is the archive
// open in the window (changed elsewhere: marked for reopening), else one being created.
bool SayChangeFailure(CTessarinDlg& window, const std::string& archivePath, bool opened, ChangeStep step,
                      const OperationFailure& failure);

// "Couldn't add <file>:\nthe archive would grow to 2 GB or more, ..."
void SayArchiveWouldGrowTooLarge(UiHost& ui, const std::string& file);

class WindowChangeReport : public ChangeCallback {
public:
    WindowChangeReport(CTessarinDlg& window, std::string archivePath, bool opened);
    void Entering(ChangeStep step) override { step_ = step; }
    void Failed(const OperationFailure& failure) override;

protected:
    // The failures of the pipeline's own steps; true when worded.
    virtual bool OwnFailure(const OperationFailure& failure) { (void)failure; return false; }
    ChangeStep Step() const { return step_; }
    CTessarinDlg& window_;
    const std::string archivePath_;

private:
    const bool opened_;
    ChangeStep step_ = ChangeStep::Check;
};

// A creation's or an addition's report on its progress window.
class WindowRowsReport : public RowsCallback {
public:
    WindowRowsReport(CTessarinDlg& window, std::string archivePath, bool opened, CProgressModel* progress);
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
    CTessarinDlg& window_;
    const std::string archivePath_;
    CProgressModel* progress_;

private:
    const bool opened_;
    ChangeStep step_ = ChangeStep::Check;
    std::string otherLinks_;
};
