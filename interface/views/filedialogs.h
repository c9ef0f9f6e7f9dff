#pragma once
// The save and open dialogs, set up from a FileDialogRequest: the folder (typed, or
// entered by double-click; "Up" goes to the parent), its folders and the files of the
// chosen type, the file name, the type list, OK and Cancel. UI thread. The overwrite
// question is the host's (FltkHost).
#include <string>
#include <vector>

#include "port/uihost.h"

// The full path typed or picked, with the default extension (that of the chosen type when
// the request has one) added to a name without extension; "" when cancelled.
std::string RunSaveChooser(const FileDialogRequest& request);

// The full paths picked (at most one unless allowMultiple); none when cancelled. With
// mustExist, a name that is not an existing file is refused with a message.
std::vector<std::string> RunOpenChooser(const FileDialogRequest& request);
