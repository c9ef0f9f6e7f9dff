#pragma once
// The commands of the main window and of the add-files dialog as data: identifier, where
// it is offered, its text, the action it runs, whether the busy guard refuses it, and the
// rule that enables, checks or radio-marks it. Views build their menus and buttons from
// these tables and route every command by identifier to Execute.
#include <optional>
#include <string>
#include <vector>

#include "window/filelist.h"

enum class WindowMode : int;
class CTessarinDlg;

// Every command identifier of the main window and the add-files dialog, in menu order.
// Identifiers travel as int through Execute and the views, so the enum converts to int.
enum CommandId : int {
    ID_SEPARATOR = 0,  // in menu layouts only
    // Archive menu
    ID_ARCHIVE_NEW = 32771,
    ID_ARCHIVE_OPEN = 32772,
    ID_ARCHIVE_CLOSE = 32773,
    ID_ARCHIVE_CREATE = 32813,
    ID_ARCHIVE_EXTRACT = 32814,
    ID_ARCHIVE_EXIT = 32793,
    // Action menu
    ID_ACTION_ADD_FILES = 32810,
    ID_ACTION_ADD_FOLDER = 32846,
    ID_ACTION_REMOVE_FILE = 32811,
    ID_ACTION_REMOVE_ALL = 32812,
    ID_ACTION_SELECT_ALL = 32815,
    ID_ACTION_INVERT_SELECTION = 32816,
    // Options menu
    ID_OPTIONS_ENCRYPT = 32840,
    ID_OPTIONS_DES = 32781,
    ID_OPTIONS_DESX = 32841,
    ID_OPTIONS_3DES = 32842,
    ID_OPTIONS_2DES = 32843,
    ID_OPTIONS_COMPRESS = 32844,
    ID_OPTIONS_DELETE_ORIGINAL = 32845,
    ID_OPTIONS_CHECK_VIRUS = 32817,
    // Help menu
    ID_HELP_GET_HELP = 32789,
    ID_HELP_TIP_OF_THE_DAY = 32867,
    ID_HELP_TECHNICAL_SUPPORT = 32869,
    ID_HELP_WEB = 32868,
    ID_HELP_ABOUT = 32792,
    // The eight buttons
    ID_BUTTON_NEW = 1000,
    ID_BUTTON_CREATE = 1001,
    ID_BUTTON_ADD_FILES = 1002,
    ID_BUTTON_REMOVE = 1003,
    ID_BUTTON_ADD_FOLDER = 1004,
    ID_BUTTON_EXIT = 1006,
    ID_BUTTON_HELP = 1007,
    ID_BUTTON_OPEN = 1008,
    // Popup 0 of the list (no row selected)
    ID_POPUP0_NEW = 32829,
    ID_POPUP0_OPEN = 32828,
    ID_POPUP0_CLOSE = 32866,
    ID_POPUP0_ADD_FILES = 32825,
    ID_POPUP0_ADD_FOLDER = 32849,
    ID_POPUP0_REMOVE_ALL = 32824,
    ID_POPUP0_CREATE = 32851,
    ID_POPUP0_EXTRACT_ALL = 32850,
    ID_POPUP0_SELECT_ALL = 32826,
    // Popup 1 of the list (rows selected)
    ID_POPUP1_OPEN = 32830,
    ID_POPUP1_EXTRACT = 32831,
    ID_POPUP1_EXTRACT_ALL = 32847,
    ID_POPUP1_CREATE = 32848,
    ID_POPUP1_ENCRYPT = 32832,
    ID_POPUP1_DES = 32833,
    ID_POPUP1_DESX = 32834,
    ID_POPUP1_3DES = 32835,
    ID_POPUP1_2DES = 32836,
    ID_POPUP1_COMPRESS = 32837,
    ID_POPUP1_DELETE_ORIGINAL = 32838,
    ID_POPUP1_SCAN_VIRUS = 32839,
    // Popup 2: the add-files dialog's list
    ID_POPUP2_OPEN = 32852,
    ID_POPUP2_ENCRYPT = 32853,
    ID_POPUP2_DES = 32854,
    ID_POPUP2_DESX = 32855,
    ID_POPUP2_3DES = 32856,
    ID_POPUP2_2DES = 32857,
    ID_POPUP2_COMPRESS = 32858,
    ID_POPUP2_DELETE_ORIGINAL = 32859,
    ID_POPUP2_SCAN_VIRUS = 32860,
};

enum class CommandPlace { ArchiveMenu, ActionMenu, OptionsMenu, HelpMenu, Button, Popup0, Popup1, Popup2 };

enum class CommandAction {
    NewWithAddFiles, Open, Close, ArchiveCreate, CreateAction, ArchiveExtract, ExtractAll, Exit,
    AddFiles, AddFolder, Remove, RemoveAll, SelectAll, InvertSelection,
    ToggleEncrypt, SetAlgorithm, ToggleCompress, ToggleDeleteOriginal,
    OpenFile, VirusScan, Help, TipOfTheDay, TechnicalSupport, Web, About
};

enum class CommandRule {
    None,               // no rule: the item is left as it is (enabled)
    AlwaysEnabled,
    NotNoArchive,       // mode is not NoArchive
    NewArchive,
    OpenedArchive,
    ArchiveButtons,     // follows SetArchiveButtons
    RowsInNewArchive,   // the list has rows and the mode is NewArchive
    HasRows,
    EncryptCheck,       // a row selected, NewArchive; checked from the first selected row
    AlgorithmRadio,     // a row selected, NewArchive, first selected row encrypted; radio
    CompressCheck,
    DeleteOriginalCheck,
    RowSelected
};

struct CommandInfo {
    CommandId id;
    CommandPlace place;
    const char* text;
    CommandAction action;
    bool busyGuarded;
    CommandRule rule;
    const char* algorithm;  // SetAlgorithm and AlgorithmRadio: "DES", "DES-X", "3DES", "2DES"
};

// What a rule says now. Check and radio marks are reported only while the item is enabled:
// a disabled item keeps the mark it had.
struct CommandState {
    bool enabled = true;
    std::optional<bool> checked;
    std::optional<bool> radio;
};

// What the rules look at.
struct RuleInputs {
    WindowMode mode;
    bool modeCondition = true;  // false in the add-files dialog: rules without the mode test
    bool archiveButtonsEnabled = false;
    int rowCount = 0;
    int firstSelected = -1;
    RowOptions firstSelectedOptions;
};

CommandState EvaluateRule(const CommandInfo& command, const RuleInputs& inputs);

// Every command of the main window (menu 137, the buttons, popups 0 and 1 of menu 140) and
// popup 2 (the add-files dialog), in menu order.
const std::vector<CommandInfo>& CommandTable();
const CommandInfo* FindCommand(int id);

// Menu layout: identifiers in order, ID_SEPARATOR between groups.
struct MenuPopup {
    const char* title;
    std::vector<CommandId> items;
};
const std::vector<MenuPopup>& MainMenu();
const std::vector<CommandId>& ContextPopup0();  // no row selected
const std::vector<CommandId>& ContextPopup1();  // rows selected
const std::vector<CommandId>& ContextPopup2();  // the add-files dialog's list

struct ButtonInfo {
    CommandId id;
    const char* caption;
    const char* tooltip;
};
// The eight buttons in their row along the top.
const std::vector<ButtonInfo>& Buttons();

// Settings of the outside endpoints.
extern const char* const WEB_PAGE_ADDRESS;
extern const char* const SUPPORT_MAIL_ADDRESS;
