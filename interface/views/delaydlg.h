#pragma once
// CDelayDlg: the wait dialog of the integrity check. No buttons; Escape and the close box
// do nothing; it closes by itself at the first tick that finds the check finished.
#include <atomic>
#include <string>

#include "views/dialogwindow.h"

class CDelayDlg : public DialogWindow {
public:
    explicit CDelayDlg(const std::atomic<int>& checkRunning,
                       const std::string& text = "Checking integrity of the file...");
    ~CDelayDlg() override;
    // Returns DIALOG_OK once checkRunning is 0.
    int DoModal();

protected:
    void OnEscape() override {}
    void OnCloseRequest() override {}

private:
    static void Tick(void* dialog);

    const std::atomic<int>& checkRunning_;
    std::string text_;
    int done_ = 0;
};

void RunDelayDialog(const std::atomic<int>& checkRunning);
