#pragma once
// Each row of a creation or addition, and each entry of an extraction, gets its own folder
// inside the work folder, so that no two working files can meet whatever their names.
#include <string>

class CEngineBindings;

// Points the bindings' work folder at <work folder><tag><index>/ (made owner-only) for
// the life of the object and restores it afterwards.
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder(CEngineBindings& engine, char tag, int index);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    CEngineBindings& engine_;
    std::string saved_;
    std::string path_;
    bool made_ = false;
    const std::string* outer_ = nullptr;
};

// True when folder is the one a ScopedWorkingFolder of the calling thread made and still
// holds: it exists, and need not be made again.
bool IsFolderMadeByScope(const std::string& folder);

// The work folder that holds a folder made by ScopedWorkingFolder (ending in the folder
// separator); any other folder is returned as it is, with the separator.
std::string EnclosingWorkFolder(const std::string& folder);
