/*
 * Creates a uniquely named folder at construction and removes its whole tree at destruction,
 * unless creation failed.
 */
#include "scratch_folder.h"

#include "platform/files.h"
#include "platform/paths.h"

ScratchFolder::ScratchFolder(const std::string& prefix)
    : path_(plat::CreateUniqueTempFolder(plat::TempFolder(), prefix)) {}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) plat::RemoveFolderTree(path_);
}
