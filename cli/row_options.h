#pragma once
// The --algorithm, --no-compress and --delete-originals options put on every row of a
// list, through the same option commands a person would use on the selected rows.
#include "command_line.h"
#include "window/filelist.h"

// target: the main window or the add-files dialog; list: its rows. New rows read
// Encrypt on, "3DES", Compress on, Delete Original off.
template <typename Target>
void ApplyRowOptions(const CliRequest& request, Target& target, CFileListModel& list) {
    list.SelectAll();
    if (request.algorithm.empty()) {
        target.OnToggleEncrypt();
    } else if (request.algorithm != ALGORITHM_3DES) {
        target.OnSetAlgorithm(request.algorithm);
    }
    if (!request.compress) target.OnToggleCompress();
    if (request.deleteOriginals) target.OnToggleDeleteOriginal();
    for (int row = 0; row < list.RowCount(); ++row) list.SetSelected(row, false);
}
