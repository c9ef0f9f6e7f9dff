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
    int id;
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

// Menu layout: identifiers in order, 0 for a separator.
struct MenuPopup {
    const char* title;
    std::vector<int> items;
};
const std::vector<MenuPopup>& MainMenu();
const std::vector<int>& ContextPopup0();  // no row selected
const std::vector<int>& ContextPopup1();  // rows selected
const std::vector<int>& ContextPopup2();  // the add-files dialog's list

struct ButtonInfo {
    int id;
    const char* caption;
    const char* tooltip;
};
// The eight buttons in their row along the top.
const std::vector<ButtonInfo>& Buttons();

// Settings of the outside endpoints.
extern const char* const WEB_PAGE_ADDRESS;
extern const char* const SUPPORT_MAIL_ADDRESS;
