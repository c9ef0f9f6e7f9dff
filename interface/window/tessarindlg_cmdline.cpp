// The command line: one archive to open, or files and folders for a new archive.
#include <cctype>

#include "window/tessarindlg.h"

namespace {
// Compares the last four characters to ".enc" ignoring case, so "Backup.ENC" matches; anything
// shorter than four characters never does, and each byte goes through unsigned char before
// tolower.
bool EndsInEncAnyCase(const std::string& argument) {
    static const char suffix[] = ".enc";
    if (argument.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        const unsigned char c = static_cast<unsigned char>(argument[argument.size() - 4 + i]);
        if (std::tolower(c) != suffix[i]) return false;
    }
    return true;
}
}  // namespace

// A single ".enc" argument only records the path and title and returns true, leaving the opening
// to the caller; any other non-empty list starts a new archive, adds rows, reports refusals and
// returns false.
bool CTessarinDlg::ProcessCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.size() == 1 && EndsInEncAnyCase(arguments[0])) {
        openedArchivePath = arguments[0];
        SetTitle(TITLE_AT_CREATION + FileNamePart(arguments[0]));
        return true;
    }
    if (arguments.empty()) return false;

    OnNew(false);
    ClearRefusals();
    for (const auto& argument : arguments) {
        if (OpensAsFile(argument)) {
            if (Mode() == WindowMode::NewArchive) AddFileRow(argument, "");
        } else {
            AddFolderFiles(argument, "");
        }
    }
    ReportRefusedNames();
    return false;
}
