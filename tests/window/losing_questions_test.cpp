// Nothing leaves an opened archive, and no unsaved list is dropped, without a question.
#include "window/losingquestions.h"
#include "window_fixture.h"

namespace {

// Builds the names "file1.txt" through "file<count>.txt", numbered from 1.
std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("file" + std::to_string(i) + ".txt");
    return names;
}

// NamedFilesText joins up to ten names with newlines, then adds "and N more" for the rest. Eleven
// names give "and 1 more"; 254 give 254 − 10 = 244 more.
TEST(LosingQuestionsTest, NamesAtMostTenFilesThenHowManyMore) {
    EXPECT_EQ(NamedFilesText({"a.txt"}), "a.txt");
    EXPECT_EQ(NamedFilesText({"a.txt", "/docs/b.txt"}), "a.txt\n/docs/b.txt");
    const std::string firstTen =
        "file1.txt\nfile2.txt\nfile3.txt\nfile4.txt\nfile5.txt\nfile6.txt\nfile7.txt\nfile8.txt\nfile9.txt\nfile10.txt";
    EXPECT_EQ(NamedFilesText(Numbered(10)), firstTen);
    EXPECT_EQ(NamedFilesText(Numbered(11)), firstTen + "\nand 1 more");
    EXPECT_EQ(NamedFilesText(Numbered(254)), firstTen + "\nand 244 more");
}

// Remove button, Action -> Remove File and the Delete key of an opened archive.
TEST_F(WindowTest, RemovingFromAnOpenedArchiveAsksFirstNamingTheFiles) {
    EnterOpenedArchive({"one", "two", "three"});
    // Row 2 gets the path "docs\\2000", so the question names it "/docs/2000/three": the on-screen
    // path joined to the name. Rows without a path show only their name.
    W().List().SetCell(2, COL_PATH, IMAGE_NONE, "docs\\2000");
    // The expected question is built from the archive's name and the selected names, in selection
    // order.
    const std::string question = RemovalQuestion("old.enc", {"one", "/docs/2000/three"});
    // The Remove button, OnRemove and the Delete key must all ask the same question.
    const std::vector<std::function<void()>> ways = {[&] { W().Execute(ID_BUTTON_REMOVE); },
                                                     [&] { W().OnRemove(); }, [&] { W().OnDeleteKey(); }};
    for (size_t way = 0; way < ways.size(); ++way) {
        // The selection is set again on each pass. Answering No must leave all three rows in
        // place.
        Select({0, 2});
        ui_.Clear();
        ui_.QueueAnswer(MsgAnswer::No);
        ways[way]();
        const auto messages = ui_.Messages();
        ASSERT_EQ(messages.size(), 1u) << way;
        EXPECT_EQ(messages[0].text, question) << way;
        EXPECT_EQ(messages[0].caption, REMOVAL_QUESTION_CAPTION);
        EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two", "three"})) << way;
    }
    // The selected names appear in the question one per line.
    EXPECT_NE(question.find("one\n/docs/2000/three"), std::string::npos);
    // Yes goes on to the archive (which this test never wrote, so the change fails).
    ui_.Clear();
    // After Yes, the question still comes first. At least one more message follows, so only the
    // first text is checked exactly.
    ui_.QueueAnswer(MsgAnswer::Yes);
    W().OnRemove();
    const auto messages = ui_.MessageTexts();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], question);
}

TEST_F(WindowTest, RemoveAllIsANewArchiveCommandOnly) {
    EnterOpenedArchive({"one", "two"});
    // Both Remove All command ids are disabled in an opened archive.
    for (const int id : {ID_ACTION_REMOVE_ALL, ID_POPUP0_REMOVE_ALL}) EXPECT_FALSE(W().StateOf(id).enabled) << id;
    ui_.QueueAnswer(MsgAnswer::Yes);
    // Calling OnRemoveAll directly also does nothing: no question is shown and both rows stay.
    W().OnRemoveAll();
    EXPECT_EQ(W().List().RowCount(), 2);
    EXPECT_EQ(ui_.MessageCount(), 0u);
}

// A command that would drop the uncreated rows of a new archive.
struct DiscardCase {
    const char* name;
    int command;
};

void PrintTo(const DiscardCase& c, std::ostream* os) { *os << c.name; }

class DiscardTest : public WindowTest, public ::testing::WithParamInterface<DiscardCase> {};

// New, Open, Close and Exit (the close box, Escape and Enter act as Exit) on the rows of a
// new archive never created.
TEST_P(DiscardTest, RowsOfANewArchiveAreDroppedOnlyAfterYes) {
    // The first run answers No. The question names the archive and its row count, and the command
    // is abandoned completely: same rows, same mode, no close, no extra file dialog.
    EnterNewArchive("keep.enc");
    AddRows({"a", "b"});
    ui_.QueueAnswer(MsgAnswer::No);
    W().Execute(GetParam().command);
    auto messages = ui_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, DiscardListQuestion("keep.enc", 2));
    EXPECT_EQ(messages[0].caption, DISCARD_LIST_CAPTION);
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(W().SourcePaths().size(), 2u);
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);
    EXPECT_FALSE(W().CloseRequested());
    EXPECT_EQ(ui_.FileDialogs().size(), 1u);  // the New of the fixture only

    ui_.Clear();
    // The second run answers Yes. A save path and an empty open selection are queued in case the
    // command shows either dialog.
    ui_.QueueAnswer(MsgAnswer::Yes);
    ui_.QueueSavePath(folder_ + "other.enc");
    ui_.QueueOpenPaths({});
    W().Execute(GetParam().command);
    messages = ui_.Messages();
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, DiscardListQuestion("keep.enc", 2));
    // What the command does after Yes.
    switch (GetParam().command) {
        case ID_BUTTON_NEW:
            // After Yes, New uses the queued save path, so the title ends with "other.enc" and the
            // list starts empty.
            EXPECT_EQ(W().Title(), std::string(TITLE_AFTER_NEW) + "other.enc");
            EXPECT_EQ(W().List().RowCount(), 0);
            break;
        case ID_BUTTON_OPEN: EXPECT_EQ(ui_.FileDialogs().size(), 1u); break;
        // Close after Yes leaves no archive open.
        case ID_ARCHIVE_CLOSE: EXPECT_EQ(W().Mode(), WindowMode::NoArchive); break;
        case ID_BUTTON_EXIT: EXPECT_TRUE(W().CloseRequested()); break;
    }
}

// Each command runs as its own test, named after it.
INSTANTIATE_TEST_SUITE_P(Commands, DiscardTest,
                         ::testing::Values(DiscardCase{"New", ID_BUTTON_NEW}, DiscardCase{"Open", ID_BUTTON_OPEN},
                                           DiscardCase{"Close", ID_ARCHIVE_CLOSE},
                                           DiscardCase{"Exit", ID_BUTTON_EXIT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A question is asked only when a new archive has rows. A new archive without rows, an opened
// archive and no archive at all let New and Exit go ahead without any message.
TEST_F(WindowTest, NothingIsAskedWhenNoListWouldBeLost) {
    // A new archive without rows, an opened archive, no archive at all.
    const std::vector<std::function<void()>> states = {[&] { EnterNewArchive(); },
                                                       [&] { EnterOpenedArchive({"one"}); },
                                                       [&] { W().ResetWindow(); }};
    for (size_t state = 0; state < states.size(); ++state) {
        // Each state starts from a fresh window, so nothing left over from the previous state can
        // affect it.
        window_ = std::make_unique<CTessarinDlg>(ui_, SEALVANE_BIN_DIR);
        states[state]();
        ui_.Clear();
        // An empty save path cancels New after its dialog. Exactly one file dialog is recorded,
        // and the window keeps its state for the Exit that follows.
        ui_.QueueSavePath("");
        W().Execute(ID_BUTTON_NEW);
        EXPECT_EQ(ui_.MessageCount(), 0u) << state;
        EXPECT_EQ(ui_.FileDialogs().size(), 1u) << state;
        W().Execute(ID_BUTTON_EXIT);
        EXPECT_EQ(ui_.MessageCount(), 0u) << state;
        EXPECT_TRUE(W().CloseRequested()) << state;
    }
}

}  // namespace
