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
// - Any other tag: the bindings' work folder points at a folder of the entry's own in the
//   work folder, for callers that name working files in it themselves: an empty folder an
//   earlier scope of this process had (its files all moved out or removed), else
//   <work folder><tag><index>/, made owner-only.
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
    bool ready_ = false;   // path_ exists: made or found here, or the work folder itself
    bool pooled_ = false;  // an entry folder, handed out again once empty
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

// Lets go of the entry folders known in workFolder and below (they are being removed).
void ForgetEntryFolders(const std::string& workFolder);

// The work folder that holds a folder made by ScopedWorkingFolder (ending in the folder
// separator); any other folder is returned as it is, with the separator.
std::string EnclosingWorkFolder(const std::string& folder);
