#pragma once
// The add-files dialog as a window: its list with the files to add and their options, the
// popup of its list, OK and Cancel. The dialog's model decides; the window draws it.
class CAddFileDlg;
class FileIconImages;

// Runs the dialog modally. True when OK ran the add worker to its end, false on Cancel.
bool RunAddFileWindow(CAddFileDlg& dialog, FileIconImages& icons);

// The popup of the add-files list: enable and marks from the dialog's rules, which have no
// mode condition.
struct CommandState;
CommandState AddFileCommandState(const CAddFileDlg& dialog, int commandId);
