#include "virusscancommand.h"

#include "archive/entryname.h"
#include "operations/pathrows.h"
#include "bindings/workfolder.h"
#include "extras/extras.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "window/tessarindlg.h"

void RunVirusScanOfSelection(CTessarinDlg& model) {
    // An extraction for the scanner must not run beside a worker's.
    if (model.RefuseWhenBusy()) return;
    const bool fromArchive = model.Mode() == WindowMode::OpenedArchive;
    std::string scanFolder;

    VirusScanRequest request;
    // An operation may have cleared the work folder: made again private and marked as ours.
    request.workFolder = [&model] { return model.EnsureWorkFolder() ? model.WorkFolder() : std::string(); };
    request.rowsSelected = model.List().FirstSelected() >= 0;
    request.removeFilesAfterScan = fromArchive;
    request.busy = &model.BusyFlag();
    request.collectFiles = [&] {
        std::vector<std::string> files;
        const std::vector<int> selected = model.List().SelectedRows();
        if (!fromArchive) {
            for (const int row : selected)
                if (row < static_cast<int>(model.CompanionPaths().size())) files.push_back(model.CompanionPaths()[row]);
            return files;
        }
        scanFolder = plat::CreateUniqueTempFolder(plat::TempFolder(), "vas");
        // Marked as ours: a later start sweeps it when this program dies during the scan.
        if (scanFolder.empty() || !MarkWorkFolderAlive(scanFolder) || model.ExtractSelected(scanFolder, false) != 0)
            return files;
        for (const int row : selected) {
            std::string folder = model.List().GetCell(row, COL_PATH).text;
            const std::string name = model.List().GetCell(row, COL_NAME).text;
            // Only names extraction accepts lead into the folder.
            if (!IsSafeEntryName(StoredFolderPart(folder) + name)) continue;
            for (char& c : folder)
                if (c == '\\') c = plat::kFolderSeparator;
            files.push_back(scanFolder + (folder.empty() ? "" : folder + plat::kFolderSeparator) + name);
        }
        return files;
    };
    RunVirusScanCommand(model.Ui(), request);
    if (!scanFolder.empty()) ClearWorkFolder(scanFolder);
}
