#pragma once
// Where the open and save dialogs start: the folder of the name they are given, else the
// folder last used (kept in the program's profile), else the home folder; never the
// working folder the program was started in.
#include <string>

#include "platform/profile.h"

struct StartPlace {
    std::string folder;  // an existing folder, without trailing '/' (except "/")
    std::string name;    // the file name to show typed in
};

// `initialName` is a request's initial name: "", a bare name, or a path.
StartPlace StartPlaceFor(const std::string& initialName, const plat::Profile& profile);

// Keeps the folder of a chosen path as the one last used.
void RememberFolderOf(const std::string& chosenPath, plat::Profile& profile);
