// The command table: enable, check and radio rules over modes and selections, the busy
// guard, and the menus built from it.
#include <set>

#include "window/commandtable.h"
#include "window_fixture.h"

namespace {

// Gathers the ids of every table entry except Popup2. The rule test then checks only the commands
// outside the dialog's popup.
std::set<int> AllIds() {
    std::set<int> ids;
    for (const auto& command : CommandTable())
        if (command.place != CommandPlace::Popup2) ids.insert(command.id);
    return ids;
}

// Commands with no rule or "always enabled": enabled in every state.
const std::set<int> kAlways = {ID_ARCHIVE_NEW, ID_ARCHIVE_OPEN, ID_ARCHIVE_EXIT, ID_HELP_GET_HELP,
                               ID_HELP_TIP_OF_THE_DAY, ID_HELP_TECHNICAL_SUPPORT, ID_HELP_WEB,
                               ID_HELP_ABOUT, ID_BUTTON_NEW, ID_BUTTON_OPEN, ID_BUTTON_EXIT,
                               ID_BUTTON_HELP, ID_POPUP0_NEW, ID_POPUP0_OPEN, ID_POPUP1_OPEN,
                               ID_POPUP1_SCAN_VIRUS};

// One parameter row for the enable-rule test. It describes how to build the window's state and
// which commands, beyond kAlways, must be enabled in it.
struct RuleCase {
    const char* name;
    WindowMode mode;
    int rows;
    std::vector<int> selected;
    std::vector<int> unencrypted;  // rows whose Encrypt image is off
    // These ids are added to kAlways. Every id not in the union must be disabled.
    std::set<int> enabledBesidesAlways;
};
// gtest prints a parameter through this. Only the case name is shown, instead of the struct's
// bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleTest : public WindowTest, public ::testing::WithParamInterface<RuleCase> {};

// Builds the state the case names, then checks every command both ways. A missing enable fails,
// and so does an extra one.
TEST_P(RuleTest, EnabledExactlyWhereTheRulesSay) {
    const RuleCase& c = GetParam();
    if (c.mode == WindowMode::NewArchive) {
        EnterNewArchive();
        // Rows are added one call per row, named f0, f1 and so on. An opened archive gets the same
        // names at once.
        for (int i = 0; i < c.rows; ++i) AddRows({"f" + std::to_string(i)});
    } else if (c.mode == WindowMode::OpenedArchive) {
        std::vector<std::string> names;
        for (int i = 0; i < c.rows; ++i) names.push_back("f" + std::to_string(i));
        EnterOpenedArchive(names);
    }
    // Turns encryption off on the listed rows before selecting. The algorithm rules read the
    // Encrypt image of the first selected row.
    for (int row : c.unencrypted) W().List().FlipEncryptByCommand(row);
    Select(c.selected);

    std::set<int> expected = kAlways;
    expected.insert(c.enabledBesidesAlways.begin(), c.enabledBesidesAlways.end());
    // Membership in the expected set decides the answer. For example, ID_ACTION_REMOVE_FILE must
    // be disabled in NewEmpty and enabled in NewRowsNoSelection.
    for (int id : AllIds()) EXPECT_EQ(W().StateOf(id).enabled, expected.count(id) == 1) << "command " << id;
}

// Enabled in a new archive even with zero rows. ID_BUTTON_REMOVE belongs here, while
// ID_ACTION_REMOVE_FILE needs at least one row.
const std::set<int> kNewArchiveCommon = {ID_ARCHIVE_CLOSE, ID_POPUP0_CLOSE, ID_ARCHIVE_CREATE,
                                         ID_POPUP0_CREATE, ID_POPUP1_CREATE, ID_BUTTON_CREATE,
                                         ID_ACTION_ADD_FILES, ID_BUTTON_ADD_FILES,
                                         ID_POPUP0_ADD_FILES, ID_ACTION_ADD_FOLDER,
                                         ID_BUTTON_ADD_FOLDER, ID_POPUP0_ADD_FOLDER,
                                         ID_BUTTON_REMOVE};
// Every option item that needs a selection in a new archive: four algorithm pairs plus Encrypt,
// Compress, Delete Original and Check Virus. ID_POPUP1_SCAN_VIRUS is absent because it sits in
// kAlways.
const std::set<int> kOptionsAll = {ID_OPTIONS_ENCRYPT, ID_POPUP1_ENCRYPT, ID_OPTIONS_DES,
                                   ID_POPUP1_DES, ID_OPTIONS_DESX, ID_POPUP1_DESX, ID_OPTIONS_3DES,
                                   ID_POPUP1_3DES, ID_OPTIONS_2DES, ID_POPUP1_2DES,
                                   ID_OPTIONS_COMPRESS, ID_POPUP1_COMPRESS,
                                   ID_OPTIONS_DELETE_ORIGINAL, ID_POPUP1_DELETE_ORIGINAL,
                                   ID_OPTIONS_CHECK_VIRUS};

// Merges any number of id sets into one. Duplicates collapse because std::set keeps each id once.
std::set<int> Union(std::initializer_list<std::set<int>> sets) {
    std::set<int> all;
    for (const auto& s : sets) all.insert(s.begin(), s.end());
    return all;
}

// Worked cases follow. With rows but no selection, remove and select items turn on but no options.
// With rows 0 and 1 selected and row 0 unencrypted, the eight algorithm ids stay off. If instead
// row 1 is the unencrypted one, all options return. An opened archive enables extract items and
// ID_BUTTON_CREATE but not ID_ARCHIVE_CREATE. It enables no remove-file or remove-all item, and of
// the options only Check Virus, once a row is selected.
INSTANTIATE_TEST_SUITE_P(
    ModesAndSelections, RuleTest,
    ::testing::Values(
        RuleCase{"NoArchive", WindowMode::NoArchive, 0, {}, {}, {}},
        RuleCase{"NewEmpty", WindowMode::NewArchive, 0, {}, {}, kNewArchiveCommon},
        RuleCase{"NewRowsNoSelection", WindowMode::NewArchive, 3, {}, {},
                 Union({kNewArchiveCommon, {ID_ACTION_REMOVE_FILE, ID_ACTION_REMOVE_ALL,
                                            ID_POPUP0_REMOVE_ALL, ID_ACTION_SELECT_ALL,
                                            ID_POPUP0_SELECT_ALL, ID_ACTION_INVERT_SELECTION}})},
        RuleCase{"NewOneSelected", WindowMode::NewArchive, 3, {1}, {},
                 Union({kNewArchiveCommon, {ID_ACTION_REMOVE_FILE, ID_ACTION_REMOVE_ALL,
                                            ID_POPUP0_REMOVE_ALL, ID_ACTION_SELECT_ALL,
                                            ID_POPUP0_SELECT_ALL, ID_ACTION_INVERT_SELECTION},
                                            kOptionsAll})},
        // The algorithm items follow the first selected row only.
        RuleCase{"NewFirstSelectedNotEncrypted", WindowMode::NewArchive, 3, {0, 1}, {0},
                 Union({kNewArchiveCommon, {ID_ACTION_REMOVE_FILE, ID_ACTION_REMOVE_ALL,
                                            ID_POPUP0_REMOVE_ALL, ID_ACTION_SELECT_ALL,
                                            ID_POPUP0_SELECT_ALL, ID_ACTION_INVERT_SELECTION},
                        {ID_OPTIONS_ENCRYPT, ID_POPUP1_ENCRYPT, ID_OPTIONS_COMPRESS,
                         ID_POPUP1_COMPRESS, ID_OPTIONS_DELETE_ORIGINAL, ID_POPUP1_DELETE_ORIGINAL,
                         ID_OPTIONS_CHECK_VIRUS}})},
        RuleCase{"NewLaterSelectedNotEncrypted", WindowMode::NewArchive, 3, {0, 1}, {1},
                 Union({kNewArchiveCommon, {ID_ACTION_REMOVE_FILE, ID_ACTION_REMOVE_ALL,
                                            ID_POPUP0_REMOVE_ALL, ID_ACTION_SELECT_ALL,
                                            ID_POPUP0_SELECT_ALL, ID_ACTION_INVERT_SELECTION},
                                            kOptionsAll})},
        RuleCase{"OpenedNoSelection", WindowMode::OpenedArchive, 2, {}, {},
                 {ID_ARCHIVE_CLOSE, ID_POPUP0_CLOSE, ID_ARCHIVE_EXTRACT, ID_POPUP0_EXTRACT_ALL,
                  ID_POPUP1_EXTRACT, ID_POPUP1_EXTRACT_ALL, ID_BUTTON_CREATE, ID_ACTION_ADD_FILES,
                  ID_BUTTON_ADD_FILES, ID_POPUP0_ADD_FILES, ID_ACTION_ADD_FOLDER,
                  ID_BUTTON_ADD_FOLDER, ID_POPUP0_ADD_FOLDER, ID_BUTTON_REMOVE,
                  ID_ACTION_SELECT_ALL, ID_POPUP0_SELECT_ALL,
                  ID_ACTION_INVERT_SELECTION}},
        RuleCase{"OpenedOneSelected", WindowMode::OpenedArchive, 2, {0}, {},
                 {ID_ARCHIVE_CLOSE, ID_POPUP0_CLOSE, ID_ARCHIVE_EXTRACT, ID_POPUP0_EXTRACT_ALL,
                  ID_POPUP1_EXTRACT, ID_POPUP1_EXTRACT_ALL, ID_BUTTON_CREATE, ID_ACTION_ADD_FILES,
                  ID_BUTTON_ADD_FILES, ID_POPUP0_ADD_FILES, ID_ACTION_ADD_FOLDER,
                  ID_BUTTON_ADD_FOLDER, ID_POPUP0_ADD_FOLDER, ID_BUTTON_REMOVE,
                  ID_ACTION_SELECT_ALL, ID_POPUP0_SELECT_ALL,
                  ID_ACTION_INVERT_SELECTION, ID_OPTIONS_CHECK_VIRUS}}),
    [](const auto& test) { return std::string(test.param.name); });

// Row a differs from row b in Compress and Delete Original. The checks must report row a's values
// because it is the first selected row.
TEST_F(WindowTest, ChecksAndRadioMarksFollowTheFirstSelectedRow) {
    EnterNewArchive();
    AddRows({"a", "b"});
    W().List().FlipImage(0, COL_COMPRESS);         // a: compress off
    W().List().FlipImage(0, COL_DELETE_ORIGINAL);  // a: delete on
    Select({0, 1});

    EXPECT_EQ(W().StateOf(ID_OPTIONS_ENCRYPT).checked, std::optional<bool>(true));
    EXPECT_EQ(W().StateOf(ID_OPTIONS_COMPRESS).checked, std::optional<bool>(false));
    EXPECT_EQ(W().StateOf(ID_POPUP1_DELETE_ORIGINAL).checked, std::optional<bool>(true));
    const std::vector<std::pair<int, int>> algorithmItems = {
        {ID_OPTIONS_DES, ID_POPUP1_DES}, {ID_OPTIONS_DESX, ID_POPUP1_DESX},
        {ID_OPTIONS_3DES, ID_POPUP1_3DES}, {ID_OPTIONS_2DES, ID_POPUP1_2DES}};
    // Running each algorithm item in turn must leave exactly one pair marked. The menu item and
    // its popup twin must always agree.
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
    // With nothing selected the item is disabled, and checked carries no value at all rather than
    // false.
    EXPECT_FALSE(W().StateOf(ID_OPTIONS_ENCRYPT).checked.has_value());
    EXPECT_FALSE(W().StateOf(ID_OPTIONS_DES).radio.has_value());
}

// In an opened archive with a selection, these option and remove commands are disabled. Execute
// still returns true, meaning the id was recognised, but the row, the row count and the message
// log are unchanged.
TEST_F(WindowTest, DisabledCommandsDoNothing) {
    EnterOpenedArchive({"a", "b"});
    Select({0});
    const ListRow before = W().List().Row(0);
    for (int id : {ID_OPTIONS_ENCRYPT, ID_OPTIONS_DES, ID_OPTIONS_COMPRESS,
                   ID_OPTIONS_DELETE_ORIGINAL, ID_ACTION_REMOVE_FILE,
                   ID_ACTION_REMOVE_ALL, ID_POPUP0_REMOVE_ALL}) EXPECT_TRUE(W().Execute(id));
    const ListRow after = W().List().Row(0);
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        EXPECT_EQ(after.cells[column].image, before.cells[column].image);
        EXPECT_EQ(after.cells[column].text, before.cells[column].text);
    }
    EXPECT_EQ(W().List().RowCount(), 2);
    EXPECT_EQ(ui_.MessageCount(), 0u);
    // 4242 is not among the numbers IdentifiersKeepTheirNumbers lists, and that test shows every
    // table id is listed. Execute returns false for an id the table does not know.
    EXPECT_FALSE(W().Execute(4242));
}

// First checks that the table's busyGuarded flags mark exactly these commands. Then, with the busy
// flag set, checks that each one shows only the wait box and touches nothing else.
TEST_F(WindowTest, BusyGuardedCommandsShowTheBusyMessageAndChangeNothing) {
    const std::set<int> guarded = {ID_ARCHIVE_NEW, ID_BUTTON_NEW, ID_POPUP0_NEW, ID_ARCHIVE_OPEN,
                                   ID_BUTTON_OPEN, ID_POPUP0_OPEN, ID_ARCHIVE_CREATE,
                                   ID_POPUP0_CREATE, ID_POPUP1_CREATE, ID_BUTTON_CREATE,
                                   ID_ARCHIVE_EXTRACT, ID_POPUP0_EXTRACT_ALL, ID_POPUP1_EXTRACT,
                                   ID_ACTION_ADD_FILES, ID_BUTTON_ADD_FILES, ID_POPUP0_ADD_FILES,
                                   ID_ACTION_ADD_FOLDER, ID_BUTTON_ADD_FOLDER, ID_POPUP0_ADD_FOLDER,
                                   ID_ACTION_REMOVE_FILE, ID_BUTTON_REMOVE};
    std::set<int> marked;
    for (const auto& command : CommandTable())
        if (command.busyGuarded) marked.insert(command.id);
    EXPECT_EQ(marked, guarded);

    EnterNewArchive();
    AddRows({"a", "b"});
    Select({0});
    // Setting the atomic flag by hand stands in for a running worker.
    W().BusyFlag().store(1);
    ui_.Clear();
    for (int id : guarded) {
        // Clearing per id makes the one-message assertion apply to each command on its own.
        ui_.Clear();
        EXPECT_TRUE(W().Execute(id));
        const auto messages = ui_.Messages();
        ASSERT_EQ(messages.size(), 1u) << id;
        EXPECT_EQ(messages[0].text, "Please Wait:Application is Busy...");
        EXPECT_EQ(messages[0].caption, "Quorvel Sealvane 1.0");
        EXPECT_EQ(messages[0].buttons, MsgButtons::Ok);
        // No file dialog may open; the New, Open, Create, Extract and Add commands all stop before
        // their prompts.
        EXPECT_TRUE(ui_.FileDialogs().empty()) << id;
        EXPECT_EQ(W().List().RowCount(), 2) << id;
        EXPECT_EQ(W().Mode(), WindowMode::NewArchive) << id;
    }
}

// Commands without the busy guard that would change rows, path lists or options refuse
// too while a worker runs; selection commands do not.
TEST_F(WindowTest, UnguardedCommandsThatChangeRowsRefuseWhileBusy) {
    EnterNewArchive();
    AddRows({"a", "b"});
    Select({0});
    W().BusyFlag().store(1);
    const ListRow before = W().List().Row(0);
    for (int id : {ID_OPTIONS_ENCRYPT, ID_POPUP1_ENCRYPT, ID_OPTIONS_DES, ID_POPUP1_DES,
                   ID_OPTIONS_COMPRESS, ID_POPUP1_COMPRESS, ID_OPTIONS_DELETE_ORIGINAL,
                   ID_POPUP1_DELETE_ORIGINAL, ID_ACTION_REMOVE_ALL, ID_POPUP0_REMOVE_ALL,
                   ID_ARCHIVE_CLOSE, ID_POPUP0_CLOSE}) {
        ui_.Clear();
        ui_.QueueAnswer(MsgAnswer::Yes);  // Remove All would be confirmed
        W().Execute(id);
        EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Please Wait:Application is Busy..."}) << id;
    }
    ui_.Clear();
    // The double-click and the Delete key also refuse while busy, one message each.
    W().OnDoubleClick(0, COL_ENCRYPT);
    W().OnDeleteKey();
    EXPECT_EQ(ui_.MessageCount(), 2u);

    const ListRow after = W().List().Row(0);
    for (int column = 0; column < COLUMN_COUNT; ++column) EXPECT_EQ(after.cells[column].image, before.cells[column].image);
    // The row keeps 3DES, so the double-click did not toggle encryption.
    EXPECT_EQ(Cell(0, COL_ALGORITHM), "3DES");
    EXPECT_EQ(W().List().RowCount(), 2);
    // Both source paths remain, so the Delete key removed neither row nor path.
    EXPECT_EQ(W().SourcePaths().size(), 2u);
    EXPECT_EQ(W().Mode(), WindowMode::NewArchive);

    ui_.Clear();
    W().Execute(ID_ACTION_SELECT_ALL);  // Select All still works
    EXPECT_EQ(W().List().SelectedRows().size(), 2u);
    EXPECT_EQ(ui_.MessageCount(), 0u);
    // Puts the flag back to 0 before the test ends.
    W().BusyFlag().store(0);
}

// Walks every menu, popup and button listing and checks each item's table place. A multiset
// catches an id listed twice. The final counts prove that every table entry appears exactly once.
TEST(CommandTableLayout, EveryMenuItemAndButtonIsInTheTableOnce) {
    std::multiset<int> placed;
    auto place = [&](const std::vector<CommandId>& items, CommandPlace where) {
        for (const CommandId id : items) {
            if (id == ID_SEPARATOR) continue;
            placed.insert(id);
            const CommandInfo* command = FindCommand(id);
            // A failing ASSERT here returns only from the lambda, so later items are still
            // checked.
            ASSERT_NE(command, nullptr) << id;
            EXPECT_EQ(command->place, where) << id;
        }
    };
    const CommandPlace menus[] = {CommandPlace::ArchiveMenu, CommandPlace::ActionMenu,
                                  CommandPlace::OptionsMenu, CommandPlace::HelpMenu};
    // The four main menus are matched in order to the Archive, Action, Options and Help places.
    ASSERT_EQ(MainMenu().size(), 4u);
    for (size_t i = 0; i < 4; ++i) place(MainMenu()[i].items, menus[i]);
    place(ContextPopup0(), CommandPlace::Popup0);
    place(ContextPopup1(), CommandPlace::Popup1);
    place(ContextPopup2(), CommandPlace::Popup2);
    std::vector<CommandId> buttons;
    for (const auto& button : Buttons()) buttons.push_back(button.id);
    place(buttons, CommandPlace::Button);

    EXPECT_EQ(placed.size(), CommandTable().size());
    for (const auto& command : CommandTable()) EXPECT_EQ(placed.count(command.id), 1u) << command.id;
}

// The identifiers are those the resources give the menus and buttons; views and stored
// accelerators rely on the numbers.
TEST(CommandTableLayout, IdentifiersKeepTheirNumbers) {
    const std::pair<CommandId, int> identifiers[] = {
        {ID_ARCHIVE_NEW, 32771}, {ID_ARCHIVE_OPEN, 32772}, {ID_ARCHIVE_CLOSE, 32773},
        {ID_ARCHIVE_CREATE, 32813}, {ID_ARCHIVE_EXTRACT, 32814}, {ID_ARCHIVE_EXIT, 32793},
        {ID_ACTION_ADD_FILES, 32810}, {ID_ACTION_ADD_FOLDER, 32846},
        {ID_ACTION_REMOVE_FILE, 32811}, {ID_ACTION_REMOVE_ALL, 32812},
        {ID_ACTION_SELECT_ALL, 32815}, {ID_ACTION_INVERT_SELECTION, 32816},
        {ID_OPTIONS_ENCRYPT, 32840}, {ID_OPTIONS_DES, 32781}, {ID_OPTIONS_DESX, 32841},
        {ID_OPTIONS_3DES, 32842}, {ID_OPTIONS_2DES, 32843}, {ID_OPTIONS_COMPRESS, 32844},
        {ID_OPTIONS_DELETE_ORIGINAL, 32845}, {ID_OPTIONS_CHECK_VIRUS, 32817},
        {ID_HELP_GET_HELP, 32789}, {ID_HELP_TIP_OF_THE_DAY, 32867},
        {ID_HELP_TECHNICAL_SUPPORT, 32869}, {ID_HELP_WEB, 32868}, {ID_HELP_ABOUT, 32792},
        {ID_BUTTON_NEW, 1000}, {ID_BUTTON_CREATE, 1001}, {ID_BUTTON_ADD_FILES, 1002},
        {ID_BUTTON_REMOVE, 1003}, {ID_BUTTON_ADD_FOLDER, 1004}, {ID_BUTTON_EXIT, 1006},
        {ID_BUTTON_HELP, 1007}, {ID_BUTTON_OPEN, 1008}, {ID_POPUP0_NEW, 32829},
        {ID_POPUP0_OPEN, 32828}, {ID_POPUP0_CLOSE, 32866}, {ID_POPUP0_ADD_FILES, 32825},
        {ID_POPUP0_ADD_FOLDER, 32849}, {ID_POPUP0_REMOVE_ALL, 32824}, {ID_POPUP0_CREATE, 32851},
        {ID_POPUP0_EXTRACT_ALL, 32850}, {ID_POPUP0_SELECT_ALL, 32826}, {ID_POPUP1_OPEN, 32830},
        {ID_POPUP1_EXTRACT, 32831}, {ID_POPUP1_EXTRACT_ALL, 32847}, {ID_POPUP1_CREATE, 32848},
        {ID_POPUP1_ENCRYPT, 32832}, {ID_POPUP1_DES, 32833}, {ID_POPUP1_DESX, 32834},
        {ID_POPUP1_3DES, 32835}, {ID_POPUP1_2DES, 32836}, {ID_POPUP1_COMPRESS, 32837},
        {ID_POPUP1_DELETE_ORIGINAL, 32838}, {ID_POPUP1_SCAN_VIRUS, 32839}, {ID_POPUP2_OPEN, 32852},
        {ID_POPUP2_ENCRYPT, 32853}, {ID_POPUP2_DES, 32854}, {ID_POPUP2_DESX, 32855},
        {ID_POPUP2_3DES, 32856}, {ID_POPUP2_2DES, 32857}, {ID_POPUP2_COMPRESS, 32858},
        {ID_POPUP2_DELETE_ORIGINAL, 32859}, {ID_POPUP2_SCAN_VIRUS, 32860}};
    std::set<int> numbers;
    for (const auto& [id, number] : identifiers) {
        EXPECT_EQ(static_cast<int>(id), number);
        numbers.insert(number);
    }
    // Equal sizes prove the listed numbers are distinct. The loop after proves the table holds no
    // id outside this list.
    EXPECT_EQ(numbers.size(), std::size(identifiers));
    for (const auto& command : CommandTable()) EXPECT_EQ(numbers.count(command.id), 1u) << command.id;
}

// The two queued open-document results are used in call order. The web page opens; the mail
// address fails, and only that failure produces a message. Help, tip and about are shown as
// windows, not documents.
TEST_F(WindowTest, HelpOpensTheHelpFileBesideTheProgram) {
    ui_.QueueOpenDocumentResult(true);  // the web page opens
    ui_.QueueOpenDocumentResult(false); // nothing can open the mail address
    W().Execute(ID_BUTTON_HELP);
    W().Execute(ID_HELP_TIP_OF_THE_DAY);
    W().Execute(ID_HELP_ABOUT);
    W().Execute(ID_HELP_WEB);
    W().Execute(ID_HELP_TECHNICAL_SUPPORT);
    EXPECT_EQ(ui_.ShownWindows(), (std::vector<std::string>{"Help " + plat::OwnFolder() + "Rirevo.hlp",
                                                           "Tip of the day", "About"}));
    EXPECT_EQ(ui_.OpenedDocuments(), (std::vector<std::string>{WEB_PAGE_ADDRESS,
                                                              std::string("mailto:") + SUPPORT_MAIL_ADDRESS}));
    EXPECT_EQ(ui_.MessageTexts(),
              (std::vector<std::string>{std::string("Couldn't open mailto:") + SUPPORT_MAIL_ADDRESS}));
}

}  // namespace
