// An archive changed on disk by another program after the window opened it: Add, Remove
// and Extract All refuse, nothing is lost, and opening it again shows the change.
#include "pipeline_fixture.h"
#include "window/losingquestions.h"
#include "bindings/changemessages.h"
#include "platform/files.h"

namespace {

constexpr char PASS_PHRASE[] = "changed pass phrase";

class ChangedElsewhereTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        path_ = Root() + "shared.enc";
        // What the other program leaves: the same archive with one more file.
        EnterNew("shared.enc");
        AddFile(Source("one.txt", "one"));
        AddFile(Source("two.txt", "two"));
        ASSERT_TRUE(Create(PASS_PHRASE));
        AddToOpened({Source("three.txt", "three")}, {RowSpec{}});
        changedBytes_ = ReadFile(path_);
        // What this window opened: the archive before that.
        W().OnClose();
        EnterNew("before.enc");
        AddFile(Source("one.txt", "one"));
        AddFile(Source("two.txt", "two"));
        ASSERT_TRUE(Create(PASS_PHRASE));
        W().OnClose();
        ASSERT_TRUE(WriteFile(path_, ReadFile(Root() + "before.enc")));
        ASSERT_TRUE(Open(path_, {PASS_PHRASE}));
        ASSERT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.txt"}));
        // The other program's change lands.
        ASSERT_TRUE(WriteFile(path_ + ".other", changedBytes_));
        ASSERT_TRUE(plat::ReplaceFile(path_ + ".other", path_));
        TakeMessages();
        ASSERT_EQ(ui_.PendingAnswers(), 0u);
    }
    std::string Changed() const {
        return ArchiveChangedText(path_);
    }
    std::string Reopen() const { return "Open " + path_ + REOPEN_QUESTION_END; }

    std::string path_;
    std::string changedBytes_;
};

TEST_F(ChangedElsewhereTest, RemoveRefusesAndAReopenShowsTheChange) {
    Select({0});
    ui_.QueueAnswer(MsgAnswer::Yes);  // remove one.txt
    ui_.QueueAnswer(MsgAnswer::Yes);  // open it again
    ui_.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
    W().OnRemove();
    EXPECT_EQ(ReadFile(path_), changedBytes_);
    const auto messages = TakeMessages();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], RemovalQuestion(FileNamePart(path_), {"one.txt"}));
    EXPECT_EQ(messages[1], Changed());
    EXPECT_EQ(messages[2], Reopen());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));
    // Now the change goes through.
    Select({0});
    ui_.QueueAnswer(MsgAnswer::Yes);  // remove one.txt
    W().OnRemove();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"two.txt", "three.txt"}));
    ExpectValidArchive(path_);
    ExpectNoUnscriptedCalls();
}

TEST_F(ChangedElsewhereTest, AddRefusesKeepsItsOriginalAndOffersToReopen) {
    const std::string added = Source("four.txt", "four");
    ui_.QueueAnswer(MsgAnswer::No);  // not opened again
    AddToOpened({added}, {RowSpec{true, "3DES", true, true}});
    EXPECT_EQ(ReadFile(path_), changedBytes_);
    EXPECT_EQ(ReadFile(added), "four");
    const auto messages = TakeMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], Changed());
    EXPECT_EQ(messages.back(), Reopen());
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_TRUE(WorkFolderEmptyOrGone());
    ExpectNoUnscriptedCalls();
}

TEST_F(ChangedElsewhereTest, ExtractAllRefusesOnItsWorkerAndTheOfferComesOnceItHasEnded) {
    const std::string destination = Root() + "out/";
    ExtractAll(destination);
    EXPECT_FALSE(plat::FileExists(destination + "one.txt"));
    EXPECT_TRUE(W().ArchiveChangedElsewhere());
    ui_.QueueAnswer(MsgAnswer::Yes);  // open it again
    ui_.QueuePassPhrase(DIALOG_OK, PASS_PHRASE);
    EXPECT_TRUE(W().OfferReopen());
    EXPECT_FALSE(W().OfferReopen());  // asked once
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));
    TakeMessages();
    ExpectNoUnscriptedCalls();
}

}  // namespace
