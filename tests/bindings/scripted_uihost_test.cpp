// The scripted host the other tests rely on: it records, answers in order, and notices
// questions nobody scripted.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "scripted_uihost.h"

namespace {

TEST(ScriptedUiHost, RecordsEveryMessageAndAnswersQuestionsInQueueOrder) {
    ScriptedUiHost ui;
    ui.QueueAnswer(MsgAnswer::Yes);
    ui.QueueAnswer(MsgAnswer::Cancel);
    // An OK box takes nothing from the queue and answers Ok, so the queued Yes still goes to the
    // first question.
    EXPECT_EQ(ui.MessageBox("note", "", MsgButtons::Ok, MsgIcon::Stop), MsgAnswer::Ok);
    EXPECT_EQ(ui.MessageBox("first?", "c1", MsgButtons::YesNo, MsgIcon::Question), MsgAnswer::Yes);
    EXPECT_EQ(ui.MessageBox("second?", "c2", MsgButtons::YesNoCancel, MsgIcon::None), MsgAnswer::Cancel);
    // Both questions were covered by queued answers, so nothing ran out and the queue is empty.
    EXPECT_FALSE(ui.RanOutOfAnswers());
    EXPECT_EQ(ui.PendingAnswers(), 0u);

    // Each record keeps the text, caption, buttons, icon and the answer that was given.
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "note");
    EXPECT_EQ(messages[0].icon, MsgIcon::Stop);
    EXPECT_EQ(messages[1].caption, "c1");
    EXPECT_EQ(messages[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages[1].answer, MsgAnswer::Yes);
    EXPECT_EQ(messages[2].answer, MsgAnswer::Cancel);
}

TEST(ScriptedUiHost, UnscriptedQuestionsGetTheCautiousAnswerAndAreNoted) {
    ScriptedUiHost ui;
    EXPECT_EQ(ui.MessageBox("only OK", "", MsgButtons::Ok, MsgIcon::None), MsgAnswer::Ok);
    EXPECT_FALSE(ui.RanOutOfAnswers()) << "an OK box asks nothing";
    // With nothing queued, a yes/no question gets No, and boxes offering Cancel get Cancel.
    EXPECT_EQ(ui.MessageBox("yes or no?", "", MsgButtons::YesNo, MsgIcon::None), MsgAnswer::No);
    EXPECT_EQ(ui.MessageBox("ok or cancel?", "", MsgButtons::OkCancel, MsgIcon::None), MsgAnswer::Cancel);
    EXPECT_EQ(ui.MessageBox("three ways?", "", MsgButtons::YesNoCancel, MsgIcon::None), MsgAnswer::Cancel);
    EXPECT_TRUE(ui.RanOutOfAnswers());
    // Each unscripted question is noted as "MessageBox: " plus its text, in call order, while the
    // OK box is not noted at all.
    EXPECT_EQ(ui.UnscriptedCalls(), (std::vector<std::string>{"MessageBox: yes or no?", "MessageBox: ok or cancel?",
                                                              "MessageBox: three ways?"}));
    // Clear drops both the recorded messages and the ran-out flag.
    ui.Clear();
    EXPECT_FALSE(ui.RanOutOfAnswers());
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST(ScriptedUiHost, WorkerThreadsMayAskAtOnce) {
    ScriptedUiHost ui;
    constexpr int kThreads = 4, kEach = 200;
    // One answer is queued for each of the 4 × 200 = 800 questions, so none goes unscripted even
    // though the threads ask concurrently.
    for (int i = 0; i < kThreads * kEach; ++i) ui.QueueAnswer(MsgAnswer::Yes);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&ui] {
            for (int i = 0; i < kEach; ++i) ui.MessageBox("q", "", MsgButtons::YesNo, MsgIcon::None);
        });
    for (auto& worker : workers) worker.join();
    // Every call from every thread must be recorded, with none lost to the concurrent access.
    EXPECT_EQ(ui.MessageCount(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_FALSE(ui.RanOutOfAnswers());
}

}  // namespace
