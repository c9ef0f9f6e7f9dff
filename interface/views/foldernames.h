#pragma once
// The folder picker's rules for a typed or picked folder path: which paths are valid, and
// creating a missing folder after asking. A root is "/"; a path is absolute, its
// components separated by single '/' and none of them empty.
#include <string>

class UiHost;

// Invalid when empty, when its first or last character is a tab, a space or a dot, or when
// it holds any of  " * / : < > ? \ |
bool IsValidFolderName(const std::string& name);

enum : int {
    FOLDER_PATH_OK = 0,
    FOLDER_PATH_INVALID = 1,
    FOLDER_PATH_NOT_CREATED = 2,
};

// FOLDER_PATH_OK: valid (and, unless checkOnly, existing, missing levels created),
// FOLDER_PATH_INVALID, or FOLDER_PATH_NOT_CREATED. Levels created before a failing level
// stay.
int CheckOrCreatePath(const std::string& path, bool checkOnly);

// 0 when the folder exists (already, or created after the person agreed); -1 when they
// declined; otherwise the code of CheckOrCreatePath, after telling them.
int ConfirmAndCreateFolder(const std::string& path, UiHost& ui);
