#include "operations/pathrows.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "archive/entryname.h"
#include "platform/paths.h"

namespace {

std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == plat::kFolderSeparator) folder.pop_back();
    return folder;
}

// The status of the file at path when it opens for reading and is a regular file.
bool ReadableRegularFile(const std::string& path, struct stat& status) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    return regular;
}

bool SameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

std::string StoredFolderPart(const std::string& pathColumn) {
    if (pathColumn.empty()) return pathColumn;
    std::string part = pathColumn;
    if (part.front() != '\\') part.insert(part.begin(), '\\');
    if (part.back() != '\\') part.push_back('\\');
    return part;
}

std::string FullPathOf(const std::string& path) {
    if (!path.empty() && path.front() == plat::kFolderSeparator) return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return plat::WithTrailingSeparator(cwd) + path;
}

bool IsArchiveOrCompanion(const std::string& archivePath, const std::string& path) {
    if (archivePath.empty()) return false;
    struct stat archiveStatus;
    struct stat fileStatus;
    if (stat(archivePath.c_str(), &archiveStatus) == 0 && stat(path.c_str(), &fileStatus) == 0 &&
        SameFile(archiveStatus, fileStatus))
        return true;
    return IsCompanionName(archivePath, path);
}

bool IsCompanionName(const std::string& archivePath, const std::string& path) {
    if (archivePath.empty()) return false;
    // New archives are written beside the archive under a name starting with '.' and its
    // own name, and renamed into place.
    const std::string archiveName = plat::FileNameOf(archivePath);
    const std::string name = plat::FileNameOf(path);
    const std::string folder = path.substr(0, path.size() - name.size());
    const std::string archiveFolder = archivePath.substr(0, archivePath.size() - archiveName.size());
    return name.size() > archiveName.size() + 1 && name[0] == '.' &&
           name.compare(1, archiveName.size(), archiveName) == 0 &&
           FullPathOf(folder.empty() ? "." : folder) == FullPathOf(archiveFolder.empty() ? "." : archiveFolder);
}

PathRowCollector::PathRowCollector(std::string archivePath, int mostRows, PathRowsCallback& callback)
    : archivePath_(std::move(archivePath)), mostRows_(mostRows), callback_(callback) {
    // Looked up once for the whole walk, not once per file.
    archiveFound_ = !archivePath_.empty() && stat(archivePath_.c_str(), &archiveStatus_) == 0;
}

bool PathRowCollector::IsOwnArchive(const std::string& path, const struct stat& status) const {
    return (archiveFound_ && SameFile(archiveStatus_, status)) || IsCompanionName(archivePath_, path);
}

bool PathRowCollector::AddFile(const std::string& path, const std::string& relativePath) {
    struct stat status;
    if (!ReadableRegularFile(path, status)) {
        callback_.Refused(PathRefusal::Unreadable, path, 0);
        return false;
    }
    return Take(path, relativePath, status);
}

bool PathRowCollector::Take(const std::string& path, const std::string& relativePath, const struct stat& status) {
    CollectedFile file;
    file.size = static_cast<int64_t>(status.st_size);
    file.path = path;
    file.fullPath = FullPathOf(path);
    file.name = plat::FileNameOf(file.fullPath);
    file.relativePath = relativePath;
    PathRefusal refusal;
    if (IsOwnArchive(file.fullPath, status)) {
        refusal = PathRefusal::ArchiveItself;
    } else if (!IsStorableName(StoredFolderPart(relativePath), file.name)) {
        refusal = PathRefusal::UnstorableName;
    } else if (callback_.NameTaken(file.name)) {
        refusal = PathRefusal::DuplicateName;
    } else if (!callback_.Listing()) {
        return false;
    } else if (callback_.CountedRows() >= mostRows_) {
        refusal = PathRefusal::NoRoom;
    } else {
        callback_.Accepted(file);
        return true;
    }
    callback_.Refused(refusal, path, 0);
    return false;
}

void PathRowCollector::AddFolder(const std::string& folder, const std::string& relativePath) {
    const std::string base = WithoutTrailingSeparators(folder);
    const std::string ownName = plat::FileNameOf(base);
    if (!ownName.empty() && !IsStorableFolderName(ownName)) {
        callback_.Refused(PathRefusal::UnstorableName, base + plat::kFolderSeparator, 0);
        return;
    }
    const std::string extended = ownName.empty() ? relativePath : relativePath + "\\" + ownName;

    std::vector<std::string> names;
    DIR* dir = opendir(base.c_str());
    if (!dir) {
        callback_.Refused(PathRefusal::FolderUnreadable, base, errno);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    if (names.empty() && !relativePath.empty()) callback_.Skipped(SkippedKind::EmptyFolder);

    const std::string prefix = plat::WithTrailingSeparator(base);
    for (const auto& name : names) {
        const std::string path = prefix + name;
        struct stat link;
        struct stat target;
        if (lstat(path.c_str(), &link) != 0) continue;
        if (S_ISDIR(link.st_mode)) {
            AddFolder(path, extended);
            continue;
        }
        // A link to a file is taken as the file; a link to a folder is not followed, so a
        // link back to an ancestor cannot make the walk endless.
        const bool isLink = S_ISLNK(link.st_mode);
        if (isLink && stat(path.c_str(), &target) != 0) {
            callback_.Skipped(SkippedKind::BrokenLink);
            continue;
        }
        const mode_t kind = (isLink ? target : link).st_mode;
        if (!S_ISREG(kind)) {
            if (S_ISDIR(kind)) callback_.Skipped(SkippedKind::FolderLink);
            else if (S_ISFIFO(kind)) callback_.Skipped(SkippedKind::Pipe);
            else if (S_ISSOCK(kind)) callback_.Skipped(SkippedKind::Socket);
            else callback_.Skipped(SkippedKind::Device);
            continue;
        }
        // The archive and the files its writers keep beside it are never its own input.
        struct stat status;
        if (!ReadableRegularFile(path, status)) {
            if (!IsArchiveOrCompanion(archivePath_, path)) callback_.Refused(PathRefusal::Unreadable, path, 0);
            continue;
        }
        if (IsOwnArchive(path, status)) continue;
        Take(path, extended, status);
    }
}
