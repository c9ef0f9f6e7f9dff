/*
 * For its lifetime, a ScopedWorkingFolder points the engine's work folder at the same folder with
 * a trailing separator and restores the saved value on destruction. Scopes chain through outer_
 * into a per-thread stack topped by innermost, so the free functions see only the calling thread's
 * innermost scope. Scopes must end in reverse order of their making, on the thread that made them.
 */
#include "bindings/scopedworkingfolder.h"

#include <cctype>

#include "archive/entryname.h"
#include "bindings/enginebindings.h"
#include "platform/paths.h"

namespace {
// The innermost ScopedWorkingFolder of this thread.
thread_local const ScopedWorkingFolder* innermost = nullptr;
}  // namespace

ScopedWorkingFolder::ScopedWorkingFolder(CEngineBindings& engine, char tag, int index)
    : engine_(engine), saved_(engine.WorkFolder()) {
    path_ = plat::WithTrailingSeparator(saved_);
    prefix_ = tag + std::to_string(index) + '~';
    // No folder is made; ready_ only records that the saved work folder was not empty.
    ready_ = !saved_.empty();
    engine_.SetWorkFolder(path_);
    outer_ = innermost;
    innermost = this;
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    innermost = outer_;
    engine_.SetWorkFolder(saved_);
}

std::string ScopedWorkingFolder::WorkingName(const std::string& fileName) const {
    return RowWorkingName(prefix_, fileName);
}

bool IsFolderMadeByScope(const std::string& folder) {
    return innermost && innermost->ready_ && innermost->path_ == plat::WithTrailingSeparator(folder);
}

std::string WorkingNamePrefix(const CEngineBindings& engine) {
    // Only the innermost scope is consulted: when it holds another engine, the result is "" even
    // if an outer scope holds this one.
    return innermost && &innermost->engine_ == &engine ? innermost->prefix_ : std::string();
}

std::string ScopedWorkingName(const CEngineBindings& engine, const std::string& fileName) {
    const std::string prefix = WorkingNamePrefix(engine);
    return prefix.empty() ? WorkingFileName(fileName) : RowWorkingName(prefix, fileName);
}

std::string RowWorkingName(const std::string& prefix, const std::string& fileName) {
    if (prefix.size() + fileName.size() <= MAX_FILE_NAME_BYTES) return prefix + fileName;
    // The last bytes keep whatever suffixes the name ends in (".gz.~en" at most).
    constexpr size_t kKeptEnd = 7;
    // A 300-byte "...data.gz" under "r3~" becomes "r3~~long300" followed by the last 7 bytes of
    // the name.
    return prefix + "~long" + std::to_string(fileName.size()) + fileName.substr(fileName.size() - kKeptEnd);
}

std::string EnclosingWorkFolder(const std::string& folder) {
    std::string path = plat::WithTrailingSeparator(folder);
    const size_t end = path.size() - 1;
    // The search starts before the trailing separator, so "/tmp/vas1/r3/" yields "r3" as last and
    // returns "/tmp/vas1/".
    const size_t start = path.find_last_of(plat::kFolderSeparator, end - 1);
    if (end == 0 || start == std::string::npos) return path;
    // A working folder is named by one letter and the row or entry number.
    const std::string last = path.substr(start + 1, end - start - 1);
    bool working = last.size() >= 2 && std::islower(static_cast<unsigned char>(last[0]));
    // "r3" and "e12" count as working folders; "r", "R3" and "r3a" do not.
    for (size_t i = 1; working && i < last.size(); ++i) working = std::isdigit(static_cast<unsigned char>(last[i])) != 0;
    return working ? path.substr(0, start + 1) : path;
}
