#include "window/commandtable.h"

#include <algorithm>

#include "window/tessarindlg.h"

const char* const WEB_PAGE_ADDRESS = "www.quorvel.example/crypto/";
const char* const SUPPORT_MAIL_ADDRESS = "support@quorvel.example";

namespace {

using P = CommandPlace;
using A = CommandAction;
using R = CommandRule;

const std::vector<CommandInfo> kCommands = {
    // Archive menu
    {32771, P::ArchiveMenu, "&New", A::NewWithAddFiles, true, R::None, nullptr},
    {32772, P::ArchiveMenu, "&Open", A::Open, true, R::None, nullptr},
    {32773, P::ArchiveMenu, "&Close", A::Close, false, R::NotNoArchive, nullptr},
    {32813, P::ArchiveMenu, "&Create", A::ArchiveCreate, true, R::NewArchive, nullptr},
    {32814, P::ArchiveMenu, "&Extract", A::ArchiveExtract, true, R::OpenedArchive, nullptr},
    {32793, P::ArchiveMenu, "E&xit", A::Exit, false, R::None, nullptr},
    // Action menu
    {32810, P::ActionMenu, "&Add Files", A::AddFiles, true, R::NotNoArchive, nullptr},
    {32846, P::ActionMenu, "Add &Folder", A::AddFolder, true, R::NotNoArchive, nullptr},
    {32811, P::ActionMenu, "&Remove File", A::Remove, true, R::RowsInNewArchive, nullptr},
    {32812, P::ActionMenu, "Re&move All", A::RemoveAll, false, R::RowsInNewArchive, nullptr},
    {32815, P::ActionMenu, "&Select All", A::SelectAll, false, R::HasRows, nullptr},
    {32816, P::ActionMenu, "&Invert Selection", A::InvertSelection, false, R::HasRows, nullptr},
    // Options menu
    {32840, P::OptionsMenu, "Encrypt", A::ToggleEncrypt, false, R::EncryptCheck, nullptr},
    {32781, P::OptionsMenu, "DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DES},
    {32841, P::OptionsMenu, "DES-X", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DESX},
    {32842, P::OptionsMenu, "DES3", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_3DES},
    {32843, P::OptionsMenu, "3DES(2Key)", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_2DES},
    {32844, P::OptionsMenu, "Compress", A::ToggleCompress, false, R::CompressCheck, nullptr},
    {32845, P::OptionsMenu, "Delete Original", A::ToggleDeleteOriginal, false, R::DeleteOriginalCheck, nullptr},
    {32817, P::OptionsMenu, "Check For &Virus", A::VirusScan, false, R::RowSelected, nullptr},
    // Help menu
    {32789, P::HelpMenu, "Get &Help", A::Help, false, R::None, nullptr},
    {32867, P::HelpMenu, "Ti&p of the Day...", A::TipOfTheDay, false, R::None, nullptr},
    {32869, P::HelpMenu, "T&echnical Support", A::TechnicalSupport, false, R::None, nullptr},
    {32868, P::HelpMenu, "&Web", A::Web, false, R::None, nullptr},
    {32792, P::HelpMenu, "&About", A::About, false, R::None, nullptr},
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
    {32829, P::Popup0, "&New", A::NewWithAddFiles, true, R::None, nullptr},
    {32828, P::Popup0, "&Open", A::Open, true, R::None, nullptr},
    {32866, P::Popup0, "Close", A::Close, false, R::NotNoArchive, nullptr},
    {32825, P::Popup0, "&Add Files", A::AddFiles, true, R::NotNoArchive, nullptr},
    {32849, P::Popup0, "Add &Folder", A::AddFolder, true, R::NotNoArchive, nullptr},
    {32824, P::Popup0, "&Remove All", A::RemoveAll, false, R::HasRows, nullptr},
    {32851, P::Popup0, "&Create", A::CreateAction, true, R::NewArchive, nullptr},
    {32850, P::Popup0, "&Exract All", A::CreateAction, true, R::OpenedArchive, nullptr},
    {32826, P::Popup0, "&Select All", A::SelectAll, false, R::HasRows, nullptr},
    // Popup 1 of the list (rows selected)
    {32830, P::Popup1, "&Open", A::OpenFile, false, R::None, nullptr},
    {32831, P::Popup1, "&Extract", A::CreateAction, true, R::OpenedArchive, nullptr},
    {32847, P::Popup1, "Extract &All", A::ExtractAll, false, R::OpenedArchive, nullptr},
    {32848, P::Popup1, "C&reate", A::CreateAction, true, R::NewArchive, nullptr},
    {32832, P::Popup1, "E&ncrypt", A::ToggleEncrypt, false, R::EncryptCheck, nullptr},
    {32833, P::Popup1, "&DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DES},
    {32834, P::Popup1, "DES&X", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DESX},
    {32835, P::Popup1, "&3DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_3DES},
    {32836, P::Popup1, "&2DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_2DES},
    {32837, P::Popup1, "&Compress", A::ToggleCompress, false, R::CompressCheck, nullptr},
    {32838, P::Popup1, "Delete &Original", A::ToggleDeleteOriginal, false, R::DeleteOriginalCheck, nullptr},
    {32839, P::Popup1, "Scan &Virus", A::VirusScan, false, R::None, nullptr},
    // Popup 2: the add-files dialog's list (its rules have no mode condition)
    {32852, P::Popup2, "&Open", A::OpenFile, false, R::None, nullptr},
    {32853, P::Popup2, "E&ncrypt", A::ToggleEncrypt, false, R::EncryptCheck, nullptr},
    {32854, P::Popup2, "&DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DES},
    {32855, P::Popup2, "DES&X", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_DESX},
    {32856, P::Popup2, "&3DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_3DES},
    {32857, P::Popup2, "&2DES", A::SetAlgorithm, false, R::AlgorithmRadio, ALGORITHM_2DES},
    {32858, P::Popup2, "&Compress", A::ToggleCompress, false, R::CompressCheck, nullptr},
    {32859, P::Popup2, "Delete &Original", A::ToggleDeleteOriginal, false, R::DeleteOriginalCheck, nullptr},
    {32860, P::Popup2, "Scan &Virus", A::VirusScan, false, R::None, nullptr},
};

const std::vector<MenuPopup> kMainMenu = {
    {"&Archive", {32771, 32772, 32773, 0, 32813, 32814, 0, 32793}},
    {"A&ction", {32810, 32846, 32811, 32812, 0, 32815, 32816}},
    {"Options", {32840, 32781, 32841, 32842, 32843, 0, 32844, 32845, 0, 32817}},
    {"&Help", {32789, 0, 32867, 32869, 32868, 0, 32792}},
};
const std::vector<int> kPopup0 = {32829, 32828, 32866, 0, 32825, 32849, 32824, 0, 32851, 32850, 0, 32826};
const std::vector<int> kPopup1 = {32830, 0, 32831, 32847, 32848, 0, 32832, 32833, 32834,
                                  32835, 32836, 0, 32837, 32838, 0, 32839};
const std::vector<int> kPopup2 = {32852, 32853, 32854, 32855, 32856, 32857, 32858, 32859, 32860};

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

bool ModeIs(const RuleInputs& in, WindowMode wanted) { return !in.modeCondition || in.mode == wanted; }

}  // namespace

CommandState EvaluateRule(const CommandInfo& command, const RuleInputs& in) {
    CommandState state;
    const bool selected = in.firstSelected >= 0;
    const RowOptions& first = in.firstSelectedOptions;
    switch (command.rule) {
        case R::None:
        case R::AlwaysEnabled: break;
        case R::NotNoArchive: state.enabled = in.mode != WindowMode::NoArchive; break;
        case R::NewArchive: state.enabled = in.mode == WindowMode::NewArchive; break;
        case R::OpenedArchive: state.enabled = in.mode == WindowMode::OpenedArchive; break;
        case R::ArchiveButtons: state.enabled = in.archiveButtonsEnabled; break;
        case R::RowsInNewArchive: state.enabled = in.rowCount > 0 && in.mode == WindowMode::NewArchive; break;
        case R::HasRows: state.enabled = in.rowCount > 0; break;
        case R::RowSelected: state.enabled = selected; break;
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
        case R::AlgorithmRadio:
            state.enabled = selected && ModeIs(in, WindowMode::NewArchive) && first.encrypt;
            if (state.enabled) state.radio = command.algorithm && first.algorithm == command.algorithm;
            break;
    }
    return state;
}

const std::vector<CommandInfo>& CommandTable() { return kCommands; }

const CommandInfo* FindCommand(int id) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                    [id](const CommandInfo& command) { return command.id == id; });
    return found == kCommands.end() ? nullptr : &*found;
}

const std::vector<MenuPopup>& MainMenu() { return kMainMenu; }
const std::vector<int>& ContextPopup0() { return kPopup0; }
const std::vector<int>& ContextPopup1() { return kPopup1; }
const std::vector<int>& ContextPopup2() { return kPopup2; }
const std::vector<ButtonInfo>& Buttons() { return kButtons; }
