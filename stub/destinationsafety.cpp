/*
 * Decides where extracted files go on POSIX systems, and whether a folder is safe to receive them,
 * judged by owner and permission bits from stat. DefaultDestination first tries a folder beside
 * the program. CanHold accepts that place only when the parent is writable by us alone and the
 * name is free or already safely ours; otherwise the home folder is used. SafetyOfFolderOrParent
 * walks up to the nearest existing entry for paths not yet created.
 */
#include "stub/destinationsafety.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <strings.h>

#include "platform/paths.h"

namespace {

constexpr char PROGRAM_SUFFIX[] = ".exe";

// Keeps a lone "/" so that the root stays a path.
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == plat::kFolderSeparator) path.pop_back();
    return path;
}

// For example, "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives "".
std::string ParentOf(const std::string& path) {
    const std::string trimmed = WithoutTrailingSeparators(path);
    const auto slash = trimmed.rfind(plat::kFolderSeparator);
    if (slash == std::string::npos) return "";
    return slash == 0 ? std::string(1, plat::kFolderSeparator) : trimmed.substr(0, slash);
}

// The program's file name less ".exe" (any case); a name without it gets a suffix, so that
// the folder never takes the program's own name.
std::string FolderNameFor(const std::string& programPath) {
    const std::string name = plat::FileNameOf(programPath);
    const size_t suffix = sizeof PROGRAM_SUFFIX - 1;
    // "/x/Tool.EXE" gives "Tool". A name that is only ".exe" is no longer than the suffix, so it
    // becomes ".exe files".
    if (name.size() > suffix && strcasecmp(name.c_str() + name.size() - suffix, PROGRAM_SUFFIX) == 0)
        return name.substr(0, name.size() - suffix);
    return name.empty() ? std::string("extracted") : name + " files";
}

// Ours or the system's, and nobody but its owner may write to it (sticky or not).
bool OnlyOwnerWrites(const std::string& folder) {
    struct stat status {};
    // Stricter than SafetyOfFolder: a sticky bit does not excuse group or other write permission.
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           (status.st_uid == geteuid() || status.st_uid == 0) && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder can take the new folder: we may write into it and nobody else may, and the
// new folder is either missing or one of ours already.
bool CanHold(const std::string& parent, const std::string& folder) {
    if (parent.empty() || access(parent.c_str(), W_OK | X_OK) != 0 || !OnlyOwnerWrites(parent)) return false;
    const FolderSafety existing = SafetyOfFolder(folder);
    struct stat status {};
    // Since stat found no folder, lstat must find nothing at all. A dangling link or a file under
    // that name makes the place unusable.
    if (existing == FolderSafety::Missing) return lstat(WithoutTrailingSeparators(folder).c_str(), &status) != 0;
    return existing == FolderSafety::Safe && OnlyOwnerWrites(folder);
}

}  // namespace

FolderSafety SafetyOfFolder(const std::string& folder) {
    struct stat status {};
    if (folder.empty() || stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return FolderSafety::Missing;
    const uid_t me = geteuid();
    const bool ownedByUsOrRoot = status.st_uid == me || status.st_uid == 0;
    if (!ownedByUsOrRoot) return FolderSafety::OtherOwner;
    // A sticky folder such as /tmp stays Safe even though others can write to it.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return FolderSafety::OthersCanWrite;
    return FolderSafety::Safe;
}

FolderSafety SafetyOfFolderOrParent(const std::string& folder) {
    std::string path = WithoutTrailingSeparators(folder);
    while (!path.empty()) {
        struct stat status {};
        // lstat stops at the first entry that exists, even a dangling link, and SafetyOfFolder
        // then follows it with stat. For a relative path whose parts are all missing, the parent
        // becomes empty and the result is Missing.
        if (lstat(path.c_str(), &status) == 0) return SafetyOfFolder(path);
        if (path == std::string(1, plat::kFolderSeparator)) break;
        path = ParentOf(path);
    }
    return FolderSafety::Missing;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // Only an absolute $HOME is taken. Otherwise the password entry's folder is used, and only if
    // it is absolute.
    if (home && home[0] == plat::kFolderSeparator) return home;
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == plat::kFolderSeparator ? entry->pw_dir : "";
}

std::string DefaultDestination(const std::string& programPath, const std::string& homeFolder) {
    const std::string name = FolderNameFor(programPath);
    const std::string beside = ParentOf(programPath);
    if (!beside.empty() && CanHold(beside, plat::WithTrailingSeparator(beside) + name))
        return plat::WithTrailingSeparator(plat::WithTrailingSeparator(beside) + name);
    if (homeFolder.empty()) return "";
    return plat::WithTrailingSeparator(plat::WithTrailingSeparator(homeFolder) + name);
}

std::string WhyUnsafe(FolderSafety safety) {
    switch (safety) {
        case FolderSafety::OthersCanWrite:
            return "Other users can write to this folder: they could read the extracted files or "
                   "replace them. Please choose a folder of your own.";
        case FolderSafety::OtherOwner:
            return "This folder belongs to another user: they could read the extracted files or "
                   "replace them. Please choose a folder of your own.";
        case FolderSafety::Safe:
        case FolderSafety::Missing: break;
    }
    return "";
}
