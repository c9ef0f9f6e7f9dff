#pragma once
// The save and open dialogs (FLTK's own file chooser, in the suite's look), set up from a
// FileDialogRequest. UI thread. The overwrite question is the host's (FltkHost).
#include <string>
#include <vector>

#include "port/uihost.h"

// The full path typed or picked, with the default extension (that of the chosen filter
// when the request has one) added to a name without extension; "" when cancelled.
std::string RunSaveChooser(const FileDialogRequest& request);

// The full paths picked (at most one unless allowMultiple); none when cancelled. With
// mustExist, only existing files come back.
std::vector<std::string> RunOpenChooser(const FileDialogRequest& request);
