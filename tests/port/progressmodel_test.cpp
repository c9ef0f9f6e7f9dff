// The progress window model: the cancel flag's life, the bars and what the host is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/progressmodel.h"
#include "port/uihost.h"

namespace {

// Logs each host call as a line of text so the tests can check both order and content; MessageBox
// always answers Ok and is not logged.
class RecordingHost : public UiHost {
public:
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgButtons, MsgIcon) override { return MsgAnswer::Ok; }
    // Records the cancel flag as it stands when the host is told, so the log shows whether Show
    // cleared a pending request.
    void ShowProgress(CProgressModel& progress) override { events.push_back("show " + std::to_string(progress.cancelFlag.load())); }
    void UpdateProgress(CProgressModel& progress, ProgressPart part) override {
        if (part == ProgressPart::ProcessLabel) events.push_back("process " + progress.ProcessLabel());
        if (part == ProgressPart::FileLabel) events.push_back("file " + progress.FileLabel());
        if (part == ProgressPart::ProcessBar) events.push_back("process bar " + std::to_string(progress.ProcessBar().position));
        if (part == ProgressPart::FileBar) events.push_back("file bar " + std::to_string(progress.FileBar().position));
    }
    // Logs "close?" if the model still reports itself visible when the host is told, so a plain
    // "close" shows Visible() was already false.
    void CloseProgress(CProgressModel& progress) override { events.push_back(progress.Visible() ? "close?" : "close"); }
    std::vector<std::string> events;
};

TEST(ProgressModel, CancelFlagLivesAsTheWindowDoes) {
    RecordingHost host;
    CProgressModel progress(&host);
    // The flag reads 1 before any Show. The host log shows that Show sets it to 0 on a first show
    // or after Close, and leaves it at 1 when shown again while up.
    EXPECT_EQ(progress.cancelFlag.load(), 1);  // constructed
    EXPECT_FALSE(progress.Visible());
    EXPECT_EQ(progress.ProcessLabel(), "Process");
    EXPECT_EQ(progress.FileLabel(), "File");
    progress.Show();
    EXPECT_EQ(progress.cancelFlag.load(), 0);
    progress.RequestCancel();
    EXPECT_TRUE(progress.Stopped());
    // Shown again while up (the worker shows what its starter showed): the request stays.
    progress.Show();
    EXPECT_TRUE(progress.Stopped());
    EXPECT_TRUE(progress.Visible());  // Cancel alone does not close it
    progress.Close();
    EXPECT_FALSE(progress.Visible());
    progress.Show();
    EXPECT_FALSE(progress.Stopped());
    progress.MarkFinished();
    // MarkFinished puts the flag back to 1 and adds nothing to the host log.
    EXPECT_EQ(progress.cancelFlag.load(), 1);
    EXPECT_EQ(host.events, (std::vector<std::string>{"show 0", "show 1", "close", "show 0"}));
}

TEST(ProgressModel, BarsStepClampAndStartOver) {
    CProgressModel progress;
    EXPECT_EQ(progress.FileBar().step, 10);
    progress.SetFileStep(30);
    progress.StepFile();
    progress.StepFile();
    progress.StepFile();
    // Three steps of 30 give 90; a fourth would reach 120, past 100, so the bar wraps to 0.
    EXPECT_EQ(progress.FileBar().position, 90);
    progress.StepFile();  // past the end: starts over
    EXPECT_EQ(progress.FileBar().position, 0);
    progress.SetProcessPosition(250);
    // Positions are clamped to 0..100: 250 becomes 100 and -5 becomes 0.
    EXPECT_EQ(progress.ProcessBar().position, 100);
    progress.SetProcessPosition(-5);
    EXPECT_EQ(progress.ProcessBar().position, 0);
    progress.SetProcessStep(0);
    progress.StepProcess();
    EXPECT_EQ(progress.ProcessBar().position, 0);  // a step of 0 (100 rows) moves nothing
}

TEST(ProgressModel, HostIsToldAfterEveryChangeAndCanReadIt) {
    RecordingHost host;
    CProgressModel progress(&host);
    const uint64_t start = progress.Revision();
    progress.SetProcessLabel("Compressing...");
    progress.SetFileLabel("a.txt");
    progress.SetFilePosition(50);
    progress.StepProcess();
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"process Compressing...", "file a.txt", "file bar 50", "process bar 10"}));
    // Each of the four setters tells the host once, in call order, and raises Revision by one. The
    // single process step from 0 shows a default step of 10.
    EXPECT_EQ(progress.Revision(), start + 4);
}

}  // namespace
