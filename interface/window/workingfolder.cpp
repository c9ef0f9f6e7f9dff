/*
 * ScopedWorkingFolder points the engine's work folder at a subfolder, named by the tag followed by
 * the index, under the saved folder, and restores the saved folder when it is destroyed.
 * WorkingNameFits checks whether a file name, with the compression and encryption suffixes added,
 * stays within MAX_FILE_NAME_BYTES.
 */
#include "window/workingfolder.h"

#include <sys/stat.h>

#include <cerrno>

#include "archive/entryname.h"
#include "bindings/enginebindings.h"
#include "platform/paths.h"

ScopedWorkingFolder::ScopedWorkingFolder(CEngineBindings& engine, char tag, int index)
    : engine_(engine), saved_(engine.workFolder) {
    path_ = plat::WithTrailingSeparator(saved_) + tag + std::to_string(index);
    // An existing name is accepted, but lstat must then show a real folder and not a link.
    ready_ = mkdir(path_.c_str(), S_IRWXU) == 0 || errno == EEXIST;
    if (ready_) {
        struct stat st;
        ready_ = lstat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // The engine is pointed at the path even when it is not ready.
    path_ += plat::kFolderSeparator;
    engine_.workFolder = path_;
}

ScopedWorkingFolder::~ScopedWorkingFolder() { engine_.workFolder = saved_; }

bool WorkingNameFits(const std::string& fileName, bool compress, bool encrypt) {
    size_t length = fileName.size();
    // The sizeof of a character array counts its terminating NUL, hence the minus one.
    if (compress) length += sizeof COMPRESSED_SUFFIX - 1;
    if (encrypt) length += sizeof ENCRYPTED_SUFFIX - 1;
    return length <= MAX_FILE_NAME_BYTES;
}
