// The main window's commands: routing by identifier and the shared actions.
#include "operations/pathrows.h"
#include "window/addfiledlg.h"
#include "window/commandtable.h"
#include "window/losingquestions.h"
#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/tessarindlg.h"

// Snapshot of the window that the command rules are judged against; the first selected row's
// options are read only when a row is selected (index 0 or more), otherwise they stay default.
RuleInputs CTessarinDlg::CurrentRuleInputs() const {
    RuleInputs inputs;
    inputs.mode = Mode();
    inputs.archiveButtonsEnabled = archiveButtonsEnabled_;
    inputs.rowCount = list.RowCount();
    inputs.firstSelected = list.FirstSelected();
    if (inputs.firstSelected >= 0) inputs.firstSelectedOptions = list.Options(inputs.firstSelected);
    return inputs;
}

CommandState CTessarinDlg::StateOf(int commandId) const {
    const CommandInfo* command = FindCommand(commandId);
    // Unknown identifiers and Popup2 commands come back disabled with empty remaining fields, so
    // they never look usable.
    if (!command || command->place == CommandPlace::Popup2) return CommandState{false, {}, {}};
    return EvaluateRule(*command, CurrentRuleInputs());
}

// Returns false only for unknown or Popup2 identifiers; every other command returns true, even
// when refused for being busy or disabled, meaning the identifier was handled here.
bool CTessarinDlg::Execute(int commandId) {
    const CommandInfo* command = FindCommand(commandId);
    if (!command || command->place == CommandPlace::Popup2) return false;
    // The busy check comes before the rule, so a busy-guarded command is refused with the busy
    // message rather than silently as disabled.
    if (command->busyGuarded && RefuseWhenBusy()) return true;
    // A disabled item cannot be chosen in a window; a front-end without menus gets the same.
    if (!EvaluateRule(*command, CurrentRuleInputs()).enabled) return true;

    switch (command->action) {
        case CommandAction::NewWithAddFiles: OnNew(true); break;
        case CommandAction::Open: OnOpenArchive(); break;
        case CommandAction::Close: OnClose(); break;
        case CommandAction::ArchiveCreate: OnArchiveCreate(); break;
        case CommandAction::CreateAction: OnCreateAction(); break;
        case CommandAction::ArchiveExtract: OnArchiveExtract(); break;
        case CommandAction::ExtractAll:
            if (!RefuseWhenBusy()) ExtractAll();
            break;
        case CommandAction::Exit:
            // Closing is requested only when there is no unsaved new list or the user agrees to
            // lose it.
            if (ConfirmDiscardNewList()) RequestClose();
            break;
        case CommandAction::AddFiles: OnAddFiles(); break;
        case CommandAction::AddFolder: OnAddFolder(); break;
        case CommandAction::Remove: OnRemove(); break;
        case CommandAction::RemoveAll: OnRemoveAll(); break;
        case CommandAction::SelectAll: OnSelectAll(); break;
        case CommandAction::InvertSelection: OnInvertSelection(); break;
        case CommandAction::ToggleEncrypt: OnToggleEncrypt(); break;
        case CommandAction::SetAlgorithm: OnSetAlgorithm(command->algorithm); break;
        case CommandAction::ToggleCompress: OnToggleCompress(); break;
        case CommandAction::ToggleDeleteOriginal: OnToggleDeleteOriginal(); break;
        case CommandAction::OpenFile: OnOpenFile(); break;
        case CommandAction::VirusScan: break;  // the scanner front-end is not part of this core
        case CommandAction::Help: OnHelp(); break;
        case CommandAction::TipOfTheDay: ui.ShowTipOfTheDay(); break;
        // The "mailto:" prefix makes the platform hand the support address to a mail program
        // instead of a browser.
        case CommandAction::TechnicalSupport: OpenAddress(std::string("mailto:") + SUPPORT_MAIL_ADDRESS); break;
        case CommandAction::Web: OpenAddress(WEB_PAGE_ADDRESS); break;
        case CommandAction::About: ui.ShowAbout(); break;
    }
    return true;
}

void CTessarinDlg::OpenAddress(const std::string& address) {
    // Any failure of the platform to open the address is shown with the address itself.
    if (!ui.OpenDocument(address))
        ui.MessageBox("Couldn't open " + address, "", MsgButtons::Ok, MsgIcon::Exclamation);
}

// Returns true only when a save name was chosen and the new archive begun; false when busy, when
// the user keeps the current list, or when the dialog is cancelled and gives an empty path.
bool CTessarinDlg::OnNew(bool followUpAddFiles) {
    if (RefuseWhenBusy()) return false;
    if (!ConfirmDiscardNewList()) return false;
    EnsureWorkFolder();
    FileDialogRequest request;
    request.title = "Save New Encrypted File As...";
    request.filter = "Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|";
    request.defaultExtension = "enc";
    request.initialName = "untitled";
    request.askBeforeOverwrite = true;
    const std::string path = ui.SaveFileDialog(request);
    if (path.empty()) return false;

    BeginNewArchive(path);
    // With the follow-up flag the add-files dialog opens at once on the fresh, empty list.
    if (followUpAddFiles) OnAddFiles();
    return true;
}

void CTessarinDlg::BeginNewArchive(const std::string& path) {
    // Resetting first empties the list, both path lists and the archive entries and drops the busy
    // flag; only then does the mode become NewArchive, with the Create button enabled.
    ResetWindow();
    mode.store(WindowMode::NewArchive);
    SetArchiveButtons("Create", true);
    newArchiveFileName = FileNamePart(path);
    newArchivePath = path;
    SetTitle(TITLE_AFTER_NEW + newArchiveFileName);
}

void CTessarinDlg::OnClose() {
    if (RefuseWhenBusy()) return;
    if (!ConfirmDiscardNewList()) return;
    // Leaves the window in NoArchive through the reset, with the Create button disabled.
    ResetWindow();
    SetArchiveButtons("Create", false);
}

void CTessarinDlg::OnRemove() {
    if (RefuseWhenBusy()) return;
    if (list.RowCount() == 0) return;
    const std::vector<int> selected = list.SelectedRows();
    if (selected.empty()) {
        ui.MessageBox("Please Select the file(s) you want to remove", "Remove", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // In a new archive the rows and the same indices in both path lists go together, keeping them
    // aligned by row; in an opened archive the entries are removed from the archive file only
    // after confirmation; in NoArchive nothing happens.
    if (Mode() == WindowMode::NewArchive)
        RemoveRowsAndPaths(list, selected, {&sourcePaths, &companionPaths});
    else if (Mode() == WindowMode::OpenedArchive && ConfirmRemoval(selected))
        RemoveFromArchive(selected);
}

bool CTessarinDlg::ConfirmRemoval(const std::vector<int>& rows) {
    std::vector<std::string> names;
    for (const int row : rows) {
        const ListRow shown = list.Row(row);
        // Each entry is shown as folder and name joined by "/", or the bare name when the path
        // column is empty: folder "docs", name "a.txt" gives "docs/a.txt".
        const std::string folder = PathColumnOnScreen(shown.cells[COL_PATH].text);
        names.push_back(folder.empty() ? shown.cells[COL_NAME].text : folder + "/" + shown.cells[COL_NAME].text);
    }
    return ui.AskBeforeLosing(RemovalQuestion(FileNamePart(openedArchivePath), names), REMOVAL_QUESTION_CAPTION) ==
           MsgAnswer::Yes;
}

bool CTessarinDlg::ConfirmDiscardNewList() {
    // True when nothing would be lost: not a new archive, a worker running, or an empty list;
    // otherwise the answer to a question naming the archive and its row count.
    if (Mode() != WindowMode::NewArchive || IsBusy()) return true;
    const int rows = list.RowCount();
    if (rows == 0) return true;
    return ui.AskBeforeLosing(DiscardListQuestion(newArchiveFileName, rows), DISCARD_LIST_CAPTION) == MsgAnswer::Yes;
}

void CTessarinDlg::OnRemoveAll() {
    if (RefuseWhenBusy()) return;
    // Only a new archive's list can be emptied this way; the list and both path lists are cleared
    // together.
    if (Mode() != WindowMode::NewArchive) return;
    if (ui.MessageBox("Do you want to Remove all the items?", "Remove All?", MsgButtons::YesNo,
                      MsgIcon::Question) != MsgAnswer::Yes)
        return;
    list.DeleteAll();
    sourcePaths.clear();
    companionPaths.clear();
}

void CTessarinDlg::OnCreateAction() {
    if (RefuseWhenBusy()) return;
    if (list.RowCount() == 0) return;
    if (Mode() == WindowMode::NewArchive) {
        StartCreation();
        return;
    }
    // In an opened archive no selection means extract everything; otherwise only the selected
    // rows, asking for a folder because the folder argument is empty.
    if (Mode() != WindowMode::OpenedArchive) return;
    if (list.FirstSelected() < 0) {
        ExtractAll();
        return;
    }
    // Said only when every selected file came out.
    bool everyEntryExtracted = false;
    // ExtractSelected returns 0 when it ran to the end and sets the flag only for a Done result,
    // so a partial or refused extraction shows no success message.
    if (ExtractSelected("", true, &everyEntryExtracted) == 0 && everyEntryExtracted)
        ui.MessageBox("file(s) exteracted successfully", "", MsgButtons::Ok, MsgIcon::None);
}

void CTessarinDlg::OnArchiveCreate() {
    if (RefuseWhenBusy()) return;
    if (list.RowCount() > 0 && Mode() == WindowMode::NewArchive) StartCreation();
}

void CTessarinDlg::OnArchiveExtract() {
    if (RefuseWhenBusy()) return;
    if (list.RowCount() > 0 && Mode() == WindowMode::OpenedArchive) ExtractAll();
}

void CTessarinDlg::OnSelectAll() { list.SelectAll(); }

void CTessarinDlg::OnInvertSelection() { list.InvertSelection(); }

bool CTessarinDlg::EnsureViewFolder() {
    // Reused only while it is still the private folder made for it: ours, owner-only,
    // not a link.
    if (!viewFolder.empty() && IsPrivateFolder(viewFolder)) return true;
    // A folder that fails the check is not reused: a new unique folder under the temporary folder
    // replaces it, and an empty result means none could be made.
    viewFolder = plat::CreateUniqueTempFolder(plat::TempFolder(), "vas");
    return !viewFolder.empty();
}

// A new archive's rows open their companion paths directly; otherwise the selected rows are first
// extracted into the view folder without the overwrite question, and each row that cannot be
// opened gets its own message.
void CTessarinDlg::OnOpenFile() {
    const std::vector<int> selected = list.SelectedRows();
    if (selected.empty()) return;
    // The worker changes the path lists, and an extraction must not run beside it.
    if (RefuseWhenBusy()) return;
    const bool fromArchive = Mode() != WindowMode::NewArchive;
    if (fromArchive) {
        if (!EnsureViewFolder()) {
            ui.MessageBox("Couldn't open this file", "", MsgButtons::Ok, MsgIcon::None);
            return;
        }
        // Its result is not checked; a file that did not come out fails at opening and is reported
        // below.
        ExtractSelected(viewFolder, false);
    }
    for (const int row : selected) {
        std::string file;
        if (!fromArchive) {
            // A row beyond the companion list leaves the name empty and is reported as not
            // openable.
            if (row < static_cast<int>(companionPaths.size())) file = companionPaths[row];
        } else {
            const ListRow shown = list.Row(row);
            std::string folder = shown.cells[COL_PATH].text;
            const std::string name = shown.cells[COL_NAME].text;
            // Only names extraction would accept lead into the folder.
            if (IsSafeEntryName(StoredFolderPart(folder) + name)) {
                // The shown folder may use backslashes; they become the platform separator, so on
                // a "/" platform "a\b" and "c.txt" are joined under the view folder as "a/b" then
                // "c.txt".
                for (char& c : folder)
                    if (c == '\\') c = plat::kFolderSeparator;
                file = viewFolder + (folder.empty() ? "" : folder + plat::kFolderSeparator) + name;
            }
        }
        if (file.empty() || !ui.OpenDocument(file))
            ui.MessageBox("Couldn't open this file", "", MsgButtons::Ok, MsgIcon::None);
    }
}

// The help file is looked for in the program's own folder.
void CTessarinDlg::OnHelp() { ui.ShowHelp(plat::OwnFolder() + HELP_FILE_NAME); }
