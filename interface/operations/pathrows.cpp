/*
 * Turns files and folders a person gives into rows, and reports each path to a PathRowsCallback as
 * taken, refused or skipped. PathRowCollector looks up the archive's identity once, in its
 * constructor. AddFile opens one file and passes it to Take. AddFolder walks a folder recursively
 * in sorted order, sorts out links and special files with KindOf, and passes each readable regular
 * file to Take. Take runs the checks in a fixed order, and Accepted is the only way a file becomes
 * a row, so the callback must count accepted files for later NameTaken and CountedRows checks.
 */
#include "operations/pathrows.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "archive/entryname.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// The loop stops at one character, so "/tmp//" becomes "/tmp" while "/" stays "/".
std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == plat::kFolderSeparator) folder.pop_back();
    return folder;
}

// The identity of the file at path when it opens for reading and is a regular file.
bool ReadableRegularFile(const std::string& path, plat::FileIdentity& status) {
    // The identity is read from the opened descriptor, not the path, so it describes the file that
    // actually opened; the descriptor is closed before returning either way.
    const int fd = plat::OpenToExamine(path);
    if (fd < 0) return false;
    status = plat::IdentityOfDescriptor(fd);
    plat::CloseFile(fd);
    return status.Known();
}

bool SameFile(const plat::FileIdentity& one, const plat::FileIdentity& other) {
    // Two unknown identities never match, so a missing archive never equals a missing file; device
    // plus inode also matches other names of the same file.
    return one.Known() && other.Known() && one.device == other.device && one.inode == other.inode;
}

}  // namespace

// Adds a leading and a trailing backslash where missing: "docs" and "\docs" both become "\docs\",
// and "\docs\2000\" is left as it is.
std::string StoredFolderPart(const std::string& pathColumn) {
    if (pathColumn.empty()) return pathColumn;
    std::string part = pathColumn;
    if (part.front() != '\\') part.insert(part.begin(), '\\');
    if (part.back() != '\\') part.push_back('\\');
    return part;
}

// When CurrentFolder gives nothing, the path is returned still relative.
std::string FullPathOf(const std::string& path) {
    if (plat::IsAbsolutePath(path)) return path;
    const std::string here = plat::CurrentFolder();
    if (here.empty()) return path;
    return plat::WithTrailingSeparator(here) + path;
}

bool IsArchiveOrCompanion(const std::string& archivePath, const std::string& path) {
    if (archivePath.empty()) return false;
    // Identity first catches the archive under any spelling of its name; the companion name test
    // covers files that may not match it.
    if (SameFile(plat::IdentityOfPath(archivePath), plat::IdentityOfPath(path))) return true;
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
    // Example: archive "/d/a.arc" and path "/d/.a.arc.tmp": the name is longer than 6, starts with
    // '.', then has "a.arc", and both folders are "/d/", so true; ".a.arc" alone is too short. An
    // empty folder part stands for ".", and the folders are compared as absolute text.
    return name.size() > archiveName.size() + 1 && name[0] == '.' &&
           name.compare(1, archiveName.size(), archiveName) == 0 &&
           FullPathOf(folder.empty() ? "." : folder) == FullPathOf(archiveFolder.empty() ? "." : archiveFolder);
}

PathRowCollector::PathRowCollector(std::string archivePath, int mostRows, PathRowsCallback& callback)
    : archivePath_(std::move(archivePath)), mostRows_(mostRows), callback_(callback) {
    // Looked up once for the whole walk, not once per file.
    if (!archivePath_.empty()) archiveStatus_ = plat::IdentityOfPath(archivePath_);
    // False when no archive is chosen or it does not exist yet; then only companion names count as
    // the archive's own.
    archiveFound_ = archiveStatus_.Known();
}

bool PathRowCollector::IsOwnArchive(const std::string& path, const plat::FileIdentity& status) const {
    return (archiveFound_ && SameFile(archiveStatus_, status)) || IsCompanionName(archivePath_, path);
}

// A file given directly that cannot be opened is always refused aloud, unlike in a folder walk,
// where the archive's companions pass silently.
bool PathRowCollector::AddFile(const std::string& path, const std::string& relativePath) {
    plat::FileIdentity status;
    if (!ReadableRegularFile(path, status)) {
        callback_.Refused(PathRefusal::Unreadable, path, 0);
        return false;
    }
    return Take(path, relativePath, status);
}

bool PathRowCollector::Take(const std::string& path, const std::string& relativePath,
                            const plat::FileIdentity& status) {
    CollectedFile file;
    file.size = status.size;
    file.path = path;
    file.fullPath = FullPathOf(path);
    file.name = plat::FileNameOf(file.fullPath);
    file.relativePath = relativePath;
    PathRefusal refusal;
    // The first failing check decides the refusal. Listing false ends silently after the name
    // checks, so names are still refused with no archive. Example: mostRows 5 and CountedRows 5
    // gives NoRoom.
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
    // An empty own name (a root folder) skips the check and adds nothing to the path column.
    if (!ownName.empty() && !IsStorableFolderName(ownName)) {
        callback_.Refused(PathRefusal::UnstorableName, base + plat::kFolderSeparator, 0);
        return;
    }
    // Example: AddFolder("/h/docs/", "") stores its files under "\docs", and its subfolder "2000"
    // under "\docs\2000".
    const std::string extended = ownName.empty() ? relativePath : relativePath + "\\" + ownName;

    std::vector<std::string> names;
    int error = 0;
    for (const plat::FolderEntry& entry : plat::FolderEntries(base, &error)) names.push_back(entry.name);
    // The listing is finished before any entry is used, so a failed listing refuses the whole
    // folder and takes none of it.
    if (error) {
        callback_.Refused(PathRefusal::FolderUnreadable, base, error);
        return;
    }
    // Sorting fixes the order from run to run, and so which of two files with the same name is
    // taken and which is refused as a duplicate.
    std::sort(names.begin(), names.end());
    // Only folders found in a walk are counted as empty; a top-level folder given with an empty
    // path column is not.
    if (names.empty() && !relativePath.empty()) callback_.Skipped(SkippedKind::EmptyFolder);

    const std::string prefix = plat::WithTrailingSeparator(base);
    for (const auto& name : names) {
        const std::string path = prefix + name;
        const plat::EntryKind own = plat::KindOf(path, false);
        // An entry gone between the listing and this look is passed over without a word.
        if (own == plat::EntryKind::Missing) continue;
        if (own == plat::EntryKind::Folder) {
            AddFolder(path, extended);
            continue;
        }
        // A link to a file is taken as the file; a link to a folder is not followed, so a
        // link back to an ancestor cannot make the walk endless.
        const bool isLink = own == plat::EntryKind::Link;
        // The link's target kind is looked up only for links; a plain entry keeps the kind already
        // found.
        const plat::EntryKind kind = isLink ? plat::KindOf(path, true) : own;
        if (kind == plat::EntryKind::Missing) {
            callback_.Skipped(SkippedKind::BrokenLink);
            continue;
        }
        if (kind != plat::EntryKind::File) {
            if (kind == plat::EntryKind::Folder) callback_.Skipped(SkippedKind::FolderLink);
            else if (kind == plat::EntryKind::Pipe) callback_.Skipped(SkippedKind::Pipe);
            else if (kind == plat::EntryKind::Socket) callback_.Skipped(SkippedKind::Socket);
            else callback_.Skipped(SkippedKind::Device);
            continue;
        }
        // The archive and the files its writers keep beside it are never its own input.
        plat::FileIdentity status;
        // A companion that vanishes or cannot be opened while a writer uses it is not reported.
        if (!ReadableRegularFile(path, status)) {
            if (!IsArchiveOrCompanion(archivePath_, path)) callback_.Refused(PathRefusal::Unreadable, path, 0);
            continue;
        }
        // Skipped silently here, where Take would refuse it as ArchiveItself.
        if (IsOwnArchive(path, status)) continue;
        // The result is ignored: the walk goes on, so each later file past the limit gets its own
        // NoRoom.
        Take(path, extended, status);
    }
}
