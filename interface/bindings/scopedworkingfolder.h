#pragma once
// Each row of a creation or addition, and each entry of an extraction, keeps its working
// files apart from every other's, so that no two working files can meet whatever their
// names.
#include <string>

class CEngineBindings;

// For the life of the object, the bindings' working files of one row or entry are kept
// apart; afterwards the bindings are as before. They stay in the work folder itself under
// names that start with the scope's prefix ("<tag><index>~", as "r3~" for row 3 or "e3~"
// for entry 3): no folder is made (a folder costs far more to remove than a file).
class ScopedWorkingFolder {
public:
    ScopedWorkingFolder(CEngineBindings& engine, char tag, int index);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

    // The folder the working files are in (ending in the folder separator).
    const std::string& Path() const { return path_; }
    // The name this scope's working file of fileName has in Path().
    std::string WorkingName(const std::string& fileName) const;

private:
    friend bool IsFolderMadeByScope(const std::string& folder);
    friend std::string WorkingNamePrefix(const CEngineBindings& engine);

    CEngineBindings& engine_;
    std::string saved_;
    std::string path_;
    std::string prefix_;
    bool ready_ = false;  // path_ exists: made here, or the work folder itself
    const ScopedWorkingFolder* outer_ = nullptr;
};

constexpr char ROW_WORKING_TAG = 'r';

// True when folder is the one a ScopedWorkingFolder of the calling thread stands for and
// found or made: it need not be made again.
bool IsFolderMadeByScope(const std::string& folder);
// The prefix of the working names of the row or entry a ScopedWorkingFolder of the calling thread
// holds on engine; "" when there is none.
std::string WorkingNamePrefix(const CEngineBindings& engine);
// The name the bindings' working file of fileName has in their work folder: within a
// scope of the calling thread on engine its working name there, else WorkingFileName.
std::string ScopedWorkingName(const CEngineBindings& engine, const std::string& fileName);
// The working name of a row's or entry's file: prefix + fileName, or, when that is too long for a
// file name, prefix + a short name that keeps the end of fileName (its suffixes).
std::string RowWorkingName(const std::string& prefix, const std::string& fileName);

// The work folder that holds a per-row or per-entry folder (named by one letter and a
// number; ending in the folder separator); any other folder is returned as it is, with the
// separator.
std::string EnclosingWorkFolder(const std::string& folder);
