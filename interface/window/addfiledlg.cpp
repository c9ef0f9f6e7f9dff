/*
 * Holds the files queued for adding as two parallel path vectors and a row list. Context-menu
 * commands and double clicks change each row's options, and OK runs parent.AddToArchiveWorker on
 * its own thread. busy is 1 from OK until that thread ends, and while it is set, option changes,
 * deletions, OK and Cancel are refused with the busy message, so the worker reads stable rows.
 * done becomes 1 when the worker ends. The destructor asks a running worker to stop before joining
 * it.
 */
#include "window/addfiledlg.h"

#include "window/commandtable.h"
#include "platform/paths.h"
#include "port/progressmodel.h"
#include "window/tessarindlg.h"

CAddFileDlg::CAddFileDlg(CTessarinDlg& owner) : parent(owner) {}

CAddFileDlg::~CAddFileDlg() {
    // The cancel flag is raised first, so the join below waits for a stopping run rather than a
    // full one.
    if (progress) progress->RequestCancel();
    JoinWorker();
}

void CAddFileDlg::Append(const std::string& fullPath, const std::string& relativePath) {
    // Both vectors grow together, so index i names the same file in each, and row i of BuildRows
    // matches it.
    fullPaths.push_back(fullPath);
    relativePaths.push_back(relativePath);
}

void CAddFileDlg::BuildRows() {
    for (size_t i = 0; i < fullPaths.size(); ++i) {
        int64_t size = 0;
        // The return value is ignored; the row then shows the size left in size, which starts at
        // 0.
        OpensAsFile(fullPaths[i], &size);
        const std::string name = plat::FileNameOf(fullPaths[i]);
        list.AppendNewFileRow(list.AddFileIcon(name), name, size, relativePaths[i]);
    }
}

namespace {
void ShowBusy(CTessarinDlg& parent) {
    parent.Ui().MessageBox(ADD_FILES_BUSY_TEXT, ADD_FILES_BUSY_CAPTION, MsgButtons::Ok, MsgIcon::None);
}
}  // namespace

void CAddFileDlg::OnDoubleClick(int row, int column) {
    if (list.FirstSelected() < 0) return;
    // Only the encrypt, compress and delete-original flag columns react to a double click.
    if (column != COL_ENCRYPT && column != COL_COMPRESS && column != COL_DELETE_ORIGINAL) return;
    // The worker reads the options: they stay as they were once it runs.
    if (busy.load() != 0) return ShowBusy(parent);
    list.FlipByDoubleClick(row, column);
}

bool CAddFileDlg::Execute(int commandId) {
    const CommandInfo* command = FindCommand(commandId);
    // Returning false tells the caller the command is not this dialog's; Popup2 is the placement
    // of its context menu.
    if (!command || command->place != CommandPlace::Popup2) return false;
    RuleInputs inputs;
    inputs.mode = parent.Mode();
    inputs.modeCondition = false;
    inputs.rowCount = list.RowCount();
    inputs.firstSelected = list.FirstSelected();
    if (inputs.firstSelected >= 0) inputs.firstSelectedOptions = list.Options(inputs.firstSelected);
    // A disabled command still counts as handled and does nothing.
    if (!EvaluateRule(*command, inputs).enabled) return true;
    switch (command->action) {
        case CommandAction::OpenFile: OnOpen(); break;
        case CommandAction::ToggleEncrypt: OnToggleEncrypt(); break;
        case CommandAction::SetAlgorithm: OnSetAlgorithm(command->algorithm); break;
        case CommandAction::ToggleCompress: OnToggleCompress(); break;
        case CommandAction::ToggleDeleteOriginal: OnToggleDeleteOriginal(); break;
        default: break;  // Scan Virus does nothing here
    }
    return true;
}

void CAddFileDlg::OnToggleEncrypt() {
    if (busy.load() != 0) return ShowBusy(parent);
    for (const int row : list.SelectedRows()) list.FlipEncryptByCommand(row);
}

void CAddFileDlg::OnSetAlgorithm(const std::string& algorithm) {
    if (busy.load() != 0) return ShowBusy(parent);
    for (const int row : list.SelectedRows()) list.SetCell(row, COL_ALGORITHM, IMAGE_NONE, algorithm);
}

void CAddFileDlg::OnToggleCompress() {
    if (busy.load() != 0) return ShowBusy(parent);
    for (const int row : list.SelectedRows()) list.FlipImage(row, COL_COMPRESS);
}

void CAddFileDlg::OnToggleDeleteOriginal() {
    if (busy.load() != 0) return ShowBusy(parent);
    for (const int row : list.SelectedRows()) list.FlipImage(row, COL_DELETE_ORIGINAL);
}

void CAddFileDlg::OnOpen() {
    for (const int row : list.SelectedRows()) {
        // A row with no matching full path and a file that cannot be opened get the same message.
        if (row >= static_cast<int>(fullPaths.size()) || !parent.Ui().OpenDocument(fullPaths[row]))
            parent.Ui().MessageBox("This File isn't associated with any of the application", "",
                                 MsgButtons::Ok, MsgIcon::None);
    }
}

void CAddFileDlg::OnDeleteKey() {
    const std::vector<int> selected = list.SelectedRows();
    // An empty selection returns before the busy check, so a no-op shows no busy message.
    if (selected.empty()) return;
    if (busy.load() != 0) return ShowBusy(parent);
    // Rows and both path vectors are cut at the same indices, so they stay aligned.
    RemoveRowsAndPaths(list, selected, {&fullPaths, &relativePaths});
}

bool CAddFileDlg::OnOK() {
    if (busy.load() != 0) {
        ShowBusy(parent);
        return false;
    }
    // A finished previous thread must be joined, because assigning to a joinable std::thread calls
    // std::terminate.
    JoinWorker();
    // busy is set before the thread exists, so a second OK in the meantime is already refused.
    busy.store(1);
    done.store(0);
    // Each run gets a new progress model, which replaces the previous one.
    progress = std::make_unique<CProgressModel>(&parent.Ui());
    progress->Show();
    worker = std::thread([this] {
        parent.AddToArchiveWorker(*this);
        // The worker sets both itself; a run that ended early must not leave the dialog stuck.
        done.store(1);
        // done is stored before busy, so a thread that sees busy at 0 also sees Finished() true.
        busy.store(0);
    });
    return true;
}

bool CAddFileDlg::OnCancel() {
    if (busy.load() != 0) {
        ShowBusy(parent);
        return false;
    }
    return true;
}

void CAddFileDlg::JoinWorker() {
    // A thread joining itself throws std::system_error, so the worker thread skips the join.
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}
