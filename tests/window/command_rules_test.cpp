// The command table: enable, check and radio rules over modes and selections, the busy
// guard, and the menus built from it.
#include <set>

#include "window/commandtable.h"
#include "window_fixture.h"

namespace {

std::set<int> AllIds() {
    std::set<int> ids;
    for (const auto& command : CommandTable())
        if (command.place != CommandPlace::Popup2) ids.insert(command.id);
    return ids;
}

// Commands with no rule or "always enabled": enabled in every state.
const std::set<int> kAlways = {32771, 32772, 32793, 32789, 32867, 32869, 32868, 32792, 1000, 1008,
                               1006, 1007, 32829, 32828, 32830, 32839};

struct RuleCase {
    const char* name;
    WindowMode mode;
    int rows;
    std::vector<int> selected;
    std::vector<int> unencrypted;  // rows whose Encrypt image is off
    std::set<int> enabledBesidesAlways;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleTest : public WindowTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, EnabledExactlyWhereTheRulesSay) {
    const RuleCase& c = GetParam();
    if (c.mode == WindowMode::NewArchive) {
        EnterNewArchive();
        for (int i = 0; i < c.rows; ++i) AddRows({"f" + std::to_string(i)});
    } else if (c.mode == WindowMode::OpenedArchive) {
        std::vector<std::string> names;
        for (int i = 0; i < c.rows; ++i) names.push_back("f" + std::to_string(i));
        EnterOpenedArchive(names);
    }
    for (int row : c.unencrypted) W().list.FlipEncryptByCommand(row);
    Select(c.selected);

    std::set<int> expected = kAlways;
    expected.insert(c.enabledBesidesAlways.begin(), c.enabledBesidesAlways.end());
    for (int id : AllIds()) EXPECT_EQ(W().StateOf(id).enabled, expected.count(id) == 1) << "command " << id;
}

const std::set<int> kNewArchiveCommon = {32773, 32866, 32813, 32851, 32848, 1001, 32810, 1002, 32825,
                                         32846, 1004, 32849, 1003};
const std::set<int> kOptionsAll = {32840, 32832, 32781, 32833, 32841, 32834, 32842, 32835, 32843,
                                   32836, 32844, 32837, 32845, 32838, 32817};

std::set<int> Union(std::initializer_list<std::set<int>> sets) {
    std::set<int> all;
    for (const auto& s : sets) all.insert(s.begin(), s.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndSelections, RuleTest,
    ::testing::Values(
        RuleCase{"NoArchive", WindowMode::NoArchive, 0, {}, {}, {}},
        RuleCase{"NewEmpty", WindowMode::NewArchive, 0, {}, {}, kNewArchiveCommon},
        RuleCase{"NewRowsNoSelection", WindowMode::NewArchive, 3, {}, {},
                 Union({kNewArchiveCommon, {32811, 32812, 32824, 32815, 32826, 32816}})},
        RuleCase{"NewOneSelected", WindowMode::NewArchive, 3, {1}, {},
                 Union({kNewArchiveCommon, {32811, 32812, 32824, 32815, 32826, 32816}, kOptionsAll})},
        // The algorithm items follow the first selected row only.
        RuleCase{"NewFirstSelectedNotEncrypted", WindowMode::NewArchive, 3, {0, 1}, {0},
                 Union({kNewArchiveCommon, {32811, 32812, 32824, 32815, 32826, 32816},
                        {32840, 32832, 32844, 32837, 32845, 32838, 32817}})},
        RuleCase{"NewLaterSelectedNotEncrypted", WindowMode::NewArchive, 3, {0, 1}, {1},
                 Union({kNewArchiveCommon, {32811, 32812, 32824, 32815, 32826, 32816}, kOptionsAll})},
        RuleCase{"OpenedNoSelection", WindowMode::OpenedArchive, 2, {}, {},
                 {32773, 32866, 32814, 32850, 32831, 32847, 1001, 32810, 1002, 32825, 32846, 1004,
                  32849, 1003, 32824, 32815, 32826, 32816}},
        RuleCase{"OpenedOneSelected", WindowMode::OpenedArchive, 2, {0}, {},
                 {32773, 32866, 32814, 32850, 32831, 32847, 1001, 32810, 1002, 32825, 32846, 1004,
                  32849, 1003, 32824, 32815, 32826, 32816, 32817}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ChecksAndRadioMarksFollowTheFirstSelectedRow) {
    EnterNewArchive();
    AddRows({"a", "b"});
    W().list.FlipImage(0, COL_COMPRESS);         // a: compress off
    W().list.FlipImage(0, COL_DELETE_ORIGINAL);  // a: delete on
    Select({0, 1});

    EXPECT_EQ(W().StateOf(32840).checked, std::optional<bool>(true));
    EXPECT_EQ(W().StateOf(32844).checked, std::optional<bool>(false));
    EXPECT_EQ(W().StateOf(32838).checked, std::optional<bool>(true));
    const std::vector<std::pair<int, int>> algorithmItems = {{32781, 32833}, {32841, 32834},
                                                             {32842, 32835}, {32843, 32836}};
    for (const auto& [menuItem, popupItem] : algorithmItems) {
        W().Execute(menuItem);
        for (const auto& [otherMenu, otherPopup] : algorithmItems) {
            const bool marked = otherMenu == menuItem;
            EXPECT_EQ(W().StateOf(otherMenu).radio, std::optional<bool>(marked)) << menuItem << " " << otherMenu;
            EXPECT_EQ(W().StateOf(otherPopup).radio, std::optional<bool>(marked)) << popupItem << " " << otherPopup;
        }
    }
    // A disabled item reports no mark: the view leaves the old one.
    Select({});
    EXPECT_FALSE(W().StateOf(32840).checked.has_value());
    EXPECT_FALSE(W().StateOf(32781).radio.has_value());
}

TEST_F(WindowTest, DisabledCommandsDoNothing) {
    EnterOpenedArchive({"a", "b"});
    Select({0});
    const ListRow before = W().list.Row(0);
    for (int id : {32840, 32781, 32844, 32845, 32811, 32812}) EXPECT_TRUE(W().Execute(id));
    const ListRow after = W().list.Row(0);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        EXPECT_EQ(after.cells[column].image, before.cells[column].image);
        EXPECT_EQ(after.cells[column].text, before.cells[column].text);
    }
    EXPECT_EQ(W().list.RowCount(), 2);
    EXPECT_EQ(ui_.MessageCount(), 0u);
    EXPECT_FALSE(W().Execute(4242));
}

TEST_F(WindowTest, BusyGuardedCommandsShowTheBusyMessageAndChangeNothing) {
    const std::set<int> guarded = {32771, 1000, 32829, 32772, 1008, 32828, 32813, 32851, 32848, 1001, 32814,
                                   32850, 32831, 32810, 1002, 32825, 32846, 1004, 32849, 32811, 1003};
    std::set<int> marked;
    for (const auto& command : CommandTable())
        if (command.busyGuarded) marked.insert(command.id);
    EXPECT_EQ(marked, guarded);

    EnterNewArchive();
    AddRows({"a", "b"});
    Select({0});
    W().busy = 1;
    ui_.Clear();
    for (int id : guarded) {
        ui_.Clear();
        EXPECT_TRUE(W().Execute(id));
        const auto messages = ui_.Messages();
        ASSERT_EQ(messages.size(), 1u) << id;
        EXPECT_EQ(messages[0].text, "Please Wait:Application is Busy...");
        EXPECT_EQ(messages[0].caption, "Quorvel Sealvane 1.0");
        EXPECT_EQ(messages[0].buttons, MsgButtons::Ok);
        EXPECT_TRUE(ui_.FileDialogs().empty()) << id;
        EXPECT_EQ(W().list.RowCount(), 2) << id;
        EXPECT_EQ(W().Mode(), WindowMode::NewArchive) << id;
    }
}

// Commands without the busy guard that would change rows, path lists or options refuse
// too while a worker runs; selection commands do not.
TEST_F(WindowTest, UnguardedCommandsThatChangeRowsRefuseWhileBusy) {
    EnterNewArchive();
    AddRows({"a", "b"});
    Select({0});
    W().busy = 1;
    const ListRow before = W().list.Row(0);
    for (int id : {32840, 32832, 32781, 32833, 32844, 32837, 32845, 32838, 32812, 32824, 32773, 32866}) {
        ui_.Clear();
        ui_.QueueAnswer(MsgAnswer::Yes);  // Remove All would be confirmed
        W().Execute(id);
        EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Please Wait:Application is Busy..."}) << id;
    }
    ui_.Clear();
    W().OnDoubleClick(0, COL_ENCRYPT);
    W().OnDeleteKey();
    EXPECT_EQ(ui_.MessageCount(), 2u);

    const ListRow after = W().list.Row(0);
    for (int column = 0; column < COLUMN_COUNT; ++column) EXPECT_EQ(after.cells[column].image, before.cells[column].image);
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "3DES");
    EXPECT_EQ(W().list.RowCount(), 2);
    EXPECT_EQ(W().sourcePaths.size(), 2u);
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);

    ui_.Clear();
    W().Execute(32815);  // Select All still works
    EXPECT_EQ(W().list.SelectedRows().size(), 2u);
    EXPECT_EQ(ui_.MessageCount(), 0u);
    W().busy = 0;
}

TEST(CommandTableLayout, EveryMenuItemAndButtonIsInTheTableOnce) {
    std::multiset<int> placed;
    auto place = [&](const std::vector<int>& items, CommandPlace where) {
        for (int id : items) {
            if (id == 0) continue;
            placed.insert(id);
            const CommandInfo* command = FindCommand(id);
            ASSERT_NE(command, nullptr) << id;
            EXPECT_EQ(command->place, where) << id;
        }
    };
    const CommandPlace menus[] = {CommandPlace::ArchiveMenu, CommandPlace::ActionMenu,
                                  CommandPlace::OptionsMenu, CommandPlace::HelpMenu};
    ASSERT_EQ(MainMenu().size(), 4u);
    for (size_t i = 0; i < 4; ++i) place(MainMenu()[i].items, menus[i]);
    place(ContextPopup0(), CommandPlace::Popup0);
    place(ContextPopup1(), CommandPlace::Popup1);
    place(ContextPopup2(), CommandPlace::Popup2);
    std::vector<int> buttons;
    for (const auto& button : Buttons()) buttons.push_back(button.id);
    place(buttons, CommandPlace::Button);

    EXPECT_EQ(placed.size(), CommandTable().size());
    for (const auto& command : CommandTable()) EXPECT_EQ(placed.count(command.id), 1u) << command.id;
}

TEST_F(WindowTest, HelpOpensTheHelpFileBesideTheProgram) {
    ui_.QueueOpenDocumentResult(true);  // the web page opens
    ui_.QueueOpenDocumentResult(false); // nothing can open the mail address
    W().Execute(ID_BUTTON_HELP);
    W().Execute(32867);
    W().Execute(32792);
    W().Execute(32868);
    W().Execute(32869);
    EXPECT_EQ(ui_.ShownWindows(), (std::vector<std::string>{"Help " + plat::OwnFolder() + "Rirevo.hlp",
                                                           "Tip of the day", "About"}));
    EXPECT_EQ(ui_.OpenedDocuments(), (std::vector<std::string>{WEB_PAGE_ADDRESS,
                                                              std::string("mailto:") + SUPPORT_MAIL_ADDRESS}));
    EXPECT_EQ(ui_.MessageTexts(),
              (std::vector<std::string>{std::string("Couldn't open mailto:") + SUPPORT_MAIL_ADDRESS}));
}

}  // namespace
