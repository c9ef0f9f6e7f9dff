#pragma once
// Each row of a creation or addition, and each entry of an extraction, keeps its working
// files apart from every other's, so that no two working files can meet whatever their
// names.
#include <string>

class CEngineBindings;

// For the life of the object, the bindings' working files of one row or entry are kept
// apart; afterwards the bindings are as before.
// - Rows (tag 'r'): the bindings name the row's working files themselves, so they stay in
//   the work folder itself under names that start with the row's prefix ("r<index>~");
//   no folder is made (a folder costs far more to remove than a file).
// - Any other tag: the bindings' work folder points at <work folder><tag><index>/ (made
//   owner-only), for callers that name working files in it themselves.
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder(CEngineBindings& engine, char tag, int index);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    // The folder the working files are in (ending in the folder separator).
    const std::string& Path() const { return path_; }

private:
    friend bool IsFolderMadeByScope(const std::string& folder);
    friend std::string WorkingNamePrefix(const CEngineBindings& engine);

    CEngineBindings& engine_;
    std::string saved_;
    std::string path_;
    std::string prefix_;  // rows only
    bool ready_ = false;  // path_ exists: made here, or the work folder itself
    const ScopedWorkingFolder* outer_ = nullptr;
};

constexpr char ROW_WORKING_TAG = 'r';

// True when folder is the one a ScopedWorkingFolder of the calling thread stands for and
// found or made: it need not be made again.
bool IsFolderMadeByScope(const std::string& folder);
// The prefix of the working names of the row a ScopedWorkingFolder of the calling thread
// holds on engine; "" when there is none.
std::string WorkingNamePrefix(const CEngineBindings& engine);
// The working name of a row's file: prefix + fileName, or, when that is too long for a
// file name, prefix + a short name that keeps the end of fileName (its suffixes).
std::string RowWorkingName(const std::string& prefix, const std::string& fileName);

// The work folder that holds a folder made by ScopedWorkingFolder (ending in the folder
// separator); any other folder is returned as it is, with the separator.
std::string EnclosingWorkFolder(const std::string& folder);
