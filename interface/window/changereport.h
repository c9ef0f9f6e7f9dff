#pragma once
// A change of an archive on disk in the window's words: what the lock, the check that the
// archive is still the one read and the rename into place met. Each pipeline derives and
// words the failures of its own steps.
#include <string>

#include "operations/archivechange.h"

class CTessarinDlg;

class WindowChangeReport : public ChangeCallback {
public:
    // archivePath: the archive as the messages name it. opened: it is the archive open in
    // the window (changed elsewhere: marked for reopening), else one being created.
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
    ChangeStep step_ = ChangeStep::Prepare;
};
