/*
 * Holds the window's commands as constant tables and answers queries on them. kCommands gives each
 * identifier its place, text, action, busy-guard flag, rule and, for algorithm items, an algorithm
 * name. The menu, popup and button layouts list identifiers only, so a view resolves each one
 * through FindCommand or CommandTable to get its text and rule. EvaluateRule turns a command's
 * rule and a RuleInputs snapshot into a CommandState, which the caller then applies to the item.
 * EvaluateRule reads only its arguments, and the tables are built once at static initialisation
 * and never modified.
 */
#include "window/commandtable.h"

#include <algorithm>

#include "window/tessarindlg.h"

const char* const WEB_PAGE_ADDRESS = "www.quorvel.example/crypto/";
const char* const SUPPORT_MAIL_ADDRESS = "support@quorvel.example";

namespace {

using P = CommandPlace;
using A = CommandAction;
using R = CommandRule;

// One entry per identifier, grouped by place in menu order. The fifth field marks the commands the
// busy guard refuses. The last field is set only on SetAlgorithm entries, whose AlgorithmRadio
// rule compares it with the first selected row's algorithm text. Several places share an action,
// while each entry keeps its own rule. So the same action can be enabled in one place and disabled
// in another: Remove File needs rows in a new archive, but the Remove button follows
// ArchiveButtons.
const std::vector<CommandInfo> kCommands = {
    // Archive menu
    {ID_ARCHIVE_NEW, P::ArchiveMenu, "&New", A::NewWithAddFiles, true, R::None, nullptr},
    {ID_ARCHIVE_OPEN, P::ArchiveMenu, "&Open", A::Open, true, R::None, nullptr},
    {ID_ARCHIVE_CLOSE, P::ArchiveMenu, "&Close", A::Close, false, R::NotNoArchive, nullptr},
    {ID_ARCHIVE_CREATE, P::ArchiveMenu, "&Create", A::ArchiveCreate, true, R::NewArchive, nullptr},
    {ID_ARCHIVE_EXTRACT, P::ArchiveMenu, "&Extract", A::ArchiveExtract, true, R::OpenedArchive, nullptr},
    {ID_ARCHIVE_EXIT, P::ArchiveMenu, "E&xit", A::Exit, false, R::None, nullptr},
    // Action menu
    {ID_ACTION_ADD_FILES, P::ActionMenu, "&Add Files", A::AddFiles, true, R::NotNoArchive, nullptr},
    {ID_ACTION_ADD_FOLDER, P::ActionMenu, "Add &Folder", A::AddFolder, true, R::NotNoArchive, nullptr},
    {ID_ACTION_REMOVE_FILE, P::ActionMenu, "&Remove File", A::Remove, true, R::RowsInNewArchive, nullptr},
    {ID_ACTION_REMOVE_ALL, P::ActionMenu, "Re&move All", A::RemoveAll, false, R::RowsInNewArchive, nullptr},
    {ID_ACTION_SELECT_ALL, P::ActionMenu, "&Select All", A::SelectAll, false, R::HasRows, nullptr},
    {ID_ACTION_INVERT_SELECTION, P::ActionMenu, "&Invert Selection", A::InvertSelection, false, R::HasRows, nullptr},
    // Options menu
    {ID_OPTIONS_ENCRYPT, P::OptionsMenu, "Encrypt", A::ToggleEncrypt, false, R::EncryptCheck, nullptr},
    {ID_OPTIONS_DES, P::OptionsMenu, "DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DES},
    {ID_OPTIONS_DESX, P::OptionsMenu, "DES-X", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DESX},
    {ID_OPTIONS_3DES, P::OptionsMenu, "DES3", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_3DES},
    {ID_OPTIONS_2DES, P::OptionsMenu, "3DES(2Key)", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_2DES},
    {ID_OPTIONS_COMPRESS, P::OptionsMenu, "Compress", A::ToggleCompress, false, R::CompressCheck, nullptr},
    {ID_OPTIONS_DELETE_ORIGINAL, P::OptionsMenu, "Delete Original", A::ToggleDeleteOriginal, false, R::DeleteOriginalCheck, nullptr},
    {ID_OPTIONS_CHECK_VIRUS, P::OptionsMenu, "Check For &Virus", A::VirusScan, false, R::RowSelected, nullptr},
    // Help menu
    {ID_HELP_GET_HELP, P::HelpMenu, "Get &Help", A::Help, false, R::None, nullptr},
    {ID_HELP_TIP_OF_THE_DAY, P::HelpMenu, "Ti&p of the Day...", A::TipOfTheDay, false, R::None, nullptr},
    {ID_HELP_TECHNICAL_SUPPORT, P::HelpMenu, "T&echnical Support", A::TechnicalSupport, false, R::None, nullptr},
    {ID_HELP_WEB, P::HelpMenu, "&Web", A::Web, false, R::None, nullptr},
    {ID_HELP_ABOUT, P::HelpMenu, "&About", A::About, false, R::None, nullptr},
    // Buttons
    {ID_BUTTON_NEW, P::Button, "New", A::NewWithAddFiles, true, R::AlwaysEnabled, nullptr},
    {ID_BUTTON_OPEN, P::Button, "Open", A::Open, true, R::AlwaysEnabled, nullptr},
    {ID_BUTTON_ADD_FILES, P::Button, "Add Files", A::AddFiles, true, R::ArchiveButtons, nullptr},
    {ID_BUTTON_ADD_FOLDER, P::Button, "AddFolder", A::AddFolder, true, R::ArchiveButtons, nullptr},
    {ID_BUTTON_REMOVE, P::Button, "Remove", A::Remove, true, R::ArchiveButtons, nullptr},
    {ID_BUTTON_CREATE, P::Button, "Create", A::CreateAction, true, R::ArchiveButtons, nullptr},
    {ID_BUTTON_HELP, P::Button, "Help", A::Help, false, R::AlwaysEnabled, nullptr},
    {ID_BUTTON_EXIT, P::Button, "Exit", A::Exit, false, R::AlwaysEnabled, nullptr},
    // Popup 0 of the list (no row selected)
    {ID_POPUP0_NEW, P::Popup0, "&New", A::NewWithAddFiles, true, R::None, nullptr},
    {ID_POPUP0_OPEN, P::Popup0, "&Open", A::Open, true, R::None, nullptr},
    {ID_POPUP0_CLOSE, P::Popup0, "Close", A::Close, false, R::NotNoArchive, nullptr},
    {ID_POPUP0_ADD_FILES, P::Popup0, "&Add Files", A::AddFiles, true, R::NotNoArchive, nullptr},
    {ID_POPUP0_ADD_FOLDER, P::Popup0, "Add &Folder", A::AddFolder, true, R::NotNoArchive, nullptr},
    {ID_POPUP0_REMOVE_ALL, P::Popup0, "&Remove All", A::RemoveAll, false, R::RowsInNewArchive, nullptr},
    {ID_POPUP0_CREATE, P::Popup0, "&Create", A::CreateAction, true, R::NewArchive, nullptr},
    {ID_POPUP0_EXTRACT_ALL, P::Popup0, "&Exract All", A::CreateAction, true, R::OpenedArchive, nullptr},
    {ID_POPUP0_SELECT_ALL, P::Popup0, "&Select All", A::SelectAll, false, R::HasRows, nullptr},
    // Popup 1 of the list (rows selected)
    {ID_POPUP1_OPEN, P::Popup1, "&Open", A::OpenFile, false, R::None, nullptr},
    {ID_POPUP1_EXTRACT, P::Popup1, "&Extract", A::CreateAction, true, R::OpenedArchive, nullptr},
    {ID_POPUP1_EXTRACT_ALL, P::Popup1, "Extract &All", A::ExtractAll, false, R::OpenedArchive, nullptr},
    {ID_POPUP1_CREATE, P::Popup1, "C&reate", A::CreateAction, true, R::NewArchive, nullptr},
    {ID_POPUP1_ENCRYPT, P::Popup1, "E&ncrypt", A::ToggleEncrypt, false, R::EncryptCheck, nullptr},
    {ID_POPUP1_DES, P::Popup1, "&DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DES},
    {ID_POPUP1_DESX, P::Popup1, "DES&X", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DESX},
    {ID_POPUP1_3DES, P::Popup1, "&3DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_3DES},
    {ID_POPUP1_2DES, P::Popup1, "&2DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_2DES},
    {ID_POPUP1_COMPRESS, P::Popup1, "&Compress", A::ToggleCompress, false, R::CompressCheck, nullptr},
    {ID_POPUP1_DELETE_ORIGINAL, P::Popup1, "Delete &Original", A::ToggleDeleteOriginal, false, R::DeleteOriginalCheck, nullptr},
    {ID_POPUP1_SCAN_VIRUS, P::Popup1, "Scan &Virus", A::VirusScan, false, R::None, nullptr},
    // Popup 2: the add-files dialog's list (its rules have no mode condition)
    {ID_POPUP2_OPEN, P::Popup2, "&Open", A::OpenFile, false, R::None, nullptr},
    {ID_POPUP2_ENCRYPT, P::Popup2, "E&ncrypt", A::ToggleEncrypt, false, R::EncryptCheck, nullptr},
    {ID_POPUP2_DES, P::Popup2, "&DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DES},
    {ID_POPUP2_DESX, P::Popup2, "DES&X", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DESX},
    {ID_POPUP2_3DES, P::Popup2, "&3DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_3DES},
    {ID_POPUP2_2DES, P::Popup2, "&2DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_2DES},
    {ID_POPUP2_COMPRESS, P::Popup2, "&Compress", A::ToggleCompress, false, R::CompressCheck, nullptr},
    {ID_POPUP2_DELETE_ORIGINAL, P::Popup2, "Delete &Original", A::ToggleDeleteOriginal, false, R::DeleteOriginalCheck, nullptr},
    {ID_POPUP2_SCAN_VIRUS, P::Popup2, "Scan &Virus", A::VirusScan, false, R::None, nullptr},
};

// Top-level menus in display order. The layout holds no text, so each item's text comes from
// FindCommand, which returns nullptr for an identifier not in kCommands.
const std::vector<MenuPopup> kMainMenu = {
    {"&Archive", {ID_ARCHIVE_NEW, ID_ARCHIVE_OPEN, ID_ARCHIVE_CLOSE, ID_SEPARATOR,
        ID_ARCHIVE_CREATE, ID_ARCHIVE_EXTRACT, ID_SEPARATOR, ID_ARCHIVE_EXIT}},
    {"A&ction", {ID_ACTION_ADD_FILES, ID_ACTION_ADD_FOLDER, ID_ACTION_REMOVE_FILE,
        ID_ACTION_REMOVE_ALL, ID_SEPARATOR, ID_ACTION_SELECT_ALL, ID_ACTION_INVERT_SELECTION}},
    {"Options", {ID_OPTIONS_ENCRYPT, ID_OPTIONS_DES, ID_OPTIONS_DESX, ID_OPTIONS_3DES,
        ID_OPTIONS_2DES, ID_SEPARATOR, ID_OPTIONS_COMPRESS, ID_OPTIONS_DELETE_ORIGINAL,
        ID_SEPARATOR, ID_OPTIONS_CHECK_VIRUS}},
    {"&Help", {ID_HELP_GET_HELP, ID_SEPARATOR, ID_HELP_TIP_OF_THE_DAY, ID_HELP_TECHNICAL_SUPPORT,
        ID_HELP_WEB, ID_SEPARATOR, ID_HELP_ABOUT}},
};
// Context menu for the case of no selected row; its ID_SEPARATOR entries split it into four
// groups.
const std::vector<CommandId> kPopup0 = {ID_POPUP0_NEW, ID_POPUP0_OPEN, ID_POPUP0_CLOSE,
    ID_SEPARATOR, ID_POPUP0_ADD_FILES, ID_POPUP0_ADD_FOLDER, ID_POPUP0_REMOVE_ALL, ID_SEPARATOR,
    ID_POPUP0_CREATE, ID_POPUP0_EXTRACT_ALL, ID_SEPARATOR, ID_POPUP0_SELECT_ALL};
// Context menu for selected rows: open, the archive actions, Encrypt with its four algorithm
// radios, the other two options, then the virus scan.
const std::vector<CommandId> kPopup1 = {ID_POPUP1_OPEN, ID_SEPARATOR, ID_POPUP1_EXTRACT,
    ID_POPUP1_EXTRACT_ALL, ID_POPUP1_CREATE, ID_SEPARATOR, ID_POPUP1_ENCRYPT, ID_POPUP1_DES,
    ID_POPUP1_DESX, ID_POPUP1_3DES, ID_POPUP1_2DES, ID_SEPARATOR, ID_POPUP1_COMPRESS,
    ID_POPUP1_DELETE_ORIGINAL, ID_SEPARATOR, ID_POPUP1_SCAN_VIRUS};
// The same option items as kPopup1, without separators or archive actions. With modeCondition
// false, its option items depend only on the selection and, for the radios, on the Encrypt state.
const std::vector<CommandId> kPopup2 = {ID_POPUP2_OPEN, ID_POPUP2_ENCRYPT, ID_POPUP2_DES,
    ID_POPUP2_DESX, ID_POPUP2_3DES, ID_POPUP2_2DES, ID_POPUP2_COMPRESS, ID_POPUP2_DELETE_ORIGINAL,
    ID_POPUP2_SCAN_VIRUS};

// Captions and tooltips of the button row, left to right. The Button entries of kCommands with the
// same identifiers hold the rules that enable them.
const std::vector<ButtonInfo> kButtons = {
    {ID_BUTTON_NEW, "New", "Create a new Archive"},
    {ID_BUTTON_OPEN, "Open", "Open a existing Archive"},
    {ID_BUTTON_ADD_FILES, "Add Files", "To add files"},
    {ID_BUTTON_ADD_FOLDER, "AddFolder", "To add Folders"},
    {ID_BUTTON_REMOVE, "Remove", "To remove the selected file(s) from the list"},
    {ID_BUTTON_CREATE, "Create", "To create an archive"},
    {ID_BUTTON_HELP, "Help", "Display the Help Contents"},
    {ID_BUTTON_EXIT, "Exit", "Quit the Application"},
};

// True when the mode matches or when the caller switched the mode test off, so one rule serves
// both the main window and the add-files dialog.
bool ModeIs(const RuleInputs& in, WindowMode wanted) { return !in.modeCondition || in.mode == wanted; }

}  // namespace

// Starts from enabled with no marks and narrows that by the command's rule. Marks are set only
// inside an enabled branch, so a disabled item returns empty optionals and keeps its current mark.
CommandState EvaluateRule(const CommandInfo& command, const RuleInputs& in) {
    CommandState state;
    // A negative index means no row is selected. first is read only after selected proved true,
    // through the enabled test or the short-circuit in the radio case.
    const bool selected = in.firstSelected >= 0;
    const RowOptions& first = in.firstSelectedOptions;
    switch (command.rule) {
        // Both keep the default enabled state; they differ only in name.
        case R::None:
        case R::AlwaysEnabled: break;
        case R::NotNoArchive: state.enabled = in.mode != WindowMode::NoArchive; break;
        case R::NewArchive: state.enabled = in.mode == WindowMode::NewArchive; break;
        case R::OpenedArchive: state.enabled = in.mode == WindowMode::OpenedArchive; break;
        // Taken from the caller's flag instead of the mode, so the buttons follow whatever state
        // the caller last set.
        case R::ArchiveButtons: state.enabled = in.archiveButtonsEnabled; break;
        // Example: three rows in an opened archive give false, because removal is offered only
        // while a new archive is being built.
        case R::RowsInNewArchive: state.enabled = in.rowCount > 0 && in.mode == WindowMode::NewArchive; break;
        case R::HasRows: state.enabled = in.rowCount > 0; break;
        case R::RowSelected: state.enabled = selected; break;
        // Checked mirrors the first selected row only, even when the other selected rows differ.
        case R::EncryptCheck:
            state.enabled = selected && ModeIs(in, WindowMode::NewArchive);
            if (state.enabled) state.checked = first.encrypt;
            break;
        case R::CompressCheck:
            state.enabled = selected && ModeIs(in, WindowMode::NewArchive);
            if (state.enabled) state.checked = first.compress;
            break;
        case R::DeleteOriginalCheck:
            state.enabled = selected && ModeIs(in, WindowMode::NewArchive);
            if (state.enabled) state.checked = first.deleteOriginal;
            break;
        // Also needs Encrypt on. Example: the first row is encrypted with "DES-X" in a new
        // archive. All four radio items are enabled, and only the entry carrying ALGORITHM_DESX
        // reports radio true.
        case R::AlgorithmRadio:
            state.enabled = selected && ModeIs(in, WindowMode::NewArchive) && first.encrypt;
            // std::string == const char* compares characters. The null check keeps an entry
            // without an algorithm out of that comparison and yields false for it.
            if (state.enabled) state.radio = command.algorithm && first.algorithm == command.algorithm;
            break;
    }
    return state;
}

const std::vector<CommandInfo>& CommandTable() { return kCommands; }

// Linear search that returns the first entry with the identifier. The pointer addresses an element
// of a static vector that is never changed, so it stays valid for the program's lifetime.
// ID_SEPARATOR and unknown identifiers give nullptr.
const CommandInfo* FindCommand(int id) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [id](const CommandInfo& command) { return command.id == id; });
    return found == kCommands.end() ? nullptr : &*found;
}

// Each accessor returns a const reference to its static table.
const std::vector<MenuPopup>& MainMenu() { return kMainMenu; }
const std::vector<CommandId>& ContextPopup0() { return kPopup0; }
const std::vector<CommandId>& ContextPopup1() { return kPopup1; }
const std::vector<CommandId>& ContextPopup2() { return kPopup2; }
const std::vector<ButtonInfo>& Buttons() { return kButtons; }
