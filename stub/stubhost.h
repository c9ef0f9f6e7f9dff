#pragma once
// The self-decryptor's answers to UiHost: the suite's views, with its own pass-phrase
// prompt, about box and progress window placement.
#include "port/uihost.h"
#include "views/fltkhost.h"

class StubHost : public FltkHost<UiHost> {
public:
    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    int AskPassPhrase(std::string& passPhrase) override;
    void ShowProgress(CProgressModel& progress) override;
    void ShowAbout() override;
};

// The caption of the self-decryptor's own message boxes: its file name less its extension.
std::string StubProgramTitle(const std::string& programPath);

// With the echo variable set (stubsettings.h), writes "event: <what>" to standard error:
// how tests that drive the windows learn that a command has ended.
void EchoEventForTests(const std::string& what);
