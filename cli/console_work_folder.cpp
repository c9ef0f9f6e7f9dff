#include "console_work_folder.h"

#include "bindings/enginebindings.h"
#include "bindings/workfolder.h"
#include "console_callback.h"

ConsoleWorkFolder::ConsoleWorkFolder(CEngineBindings& engine, UiHost& ui, ConsoleCallback& console) {
    // Work folders of this user's programs that were killed still hold plaintext.
    SweepDeadWorkFolders();
    std::string folder;
    if (MakeWorkFolder(ui, folder) != WORK_FOLDER_OK) {
        console.Fail("Internal Error: Couldn't Create Temp Folder");
        return;
    }
    engine.SetWorkFolder(folder);
    folder_ = folder;
}

ConsoleWorkFolder::~ConsoleWorkFolder() {
    if (!folder_.empty()) ClearWorkFolder(folder_);
}
