#include "bindings/scopedworkingfolder.h"

#include <sys/stat.h>

#include <cerrno>

#include "bindings/enginebindings.h"
#include "platform/paths.h"

ScopedWorkingFolder::ScopedWorkingFolder(CEngineBindings& engine, char tag, int index)
    : engine_(engine), saved_(engine.workFolder) {
    path_ = plat::WithTrailingSeparator(saved_) + tag + std::to_string(index);
    ready_ = mkdir(path_.c_str(), S_IRWXU) == 0 || errno == EEXIST;
    if (ready_) {
        struct stat st;
        ready_ = lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    path_ += plat::kFolderSeparator;
    engine_.workFolder = path_;
}

ScopedWorkingFolder::~ScopedWorkingFolder() { engine_.workFolder = saved_; }
