#pragma once
// Turning the paths a person gives (files, and folders with everything below them) into
// the rows of a creation or an addition, refusing what an archive cannot or must not take:
// the archive itself and the files written beside it, names that cannot be stored or that
// another row has, rows beyond what the archive holds; a folder walk skips links to
// folders, broken links, pipes, devices, sockets and empty folders.

#include <cstdint>
#include <string>

#include "operations/skippeditems.h"
#include "platform/fileidentity.h"

enum class PathRefusal {
    Unreadable,        // a file that cannot be opened as a regular file
    FolderUnreadable,  // a folder whose contents cannot be read (systemError: why)
    ArchiveItself,     // the archive, or a file its writers keep beside it
    UnstorableName,    // a name (of a file, or of a folder: path ends in '/') an archive cannot store
    DuplicateName,     // another row has this file name
    NoRoom,            // the archive holds no more rows
};

struct CollectedFile {
    std::string path;          // as given
    std::string fullPath;      // absolute
    std::string name;          // its file name
    std::string relativePath;  // the path column: "" or "\docs\2000"
    int64_t size = 0;
};

// What the rows gathered so far are, and what becomes of each path.
class PathRowsCallback {
public:
    virtual ~PathRowsCallback() = default;
    // Whether a row gathered so far (or already in the archive's list) has this file name.
    virtual bool NameTaken(const std::string& name) const = 0;
    // The rows the archive will hold besides a new one.
    virtual int CountedRows() const = 0;
    // False when rows can be kept nowhere (no archive): names are still checked, nothing is taken.
    virtual bool Listing() const { return true; }
    virtual void Refused(PathRefusal why, const std::string& path, int systemError) = 0;
    virtual void Skipped(SkippedKind kind) = 0;
    // A file taken as a row: from now on NameTaken and CountedRows count it.
    virtual void Accepted(const CollectedFile& file) = 0;
};

class PathRowCollector {
public:
    // archivePath: the archive the rows go to ("" when none is chosen); mostRows: the most
    // rows it holds.
    PathRowCollector(std::string archivePath, int mostRows, PathRowsCallback& callback);

    // One file under the path column relativePath; true when it was taken.
    bool AddFile(const std::string& path, const std::string& relativePath);
    // A folder and everything below it, stored under relativePath + "\" + its name, names
    // in sorted order.
    void AddFolder(const std::string& folder, const std::string& relativePath);

private:
    // A readable regular file (status from its descriptor) checked and taken or refused.
    bool Take(const std::string& path, const std::string& relativePath, const plat::FileIdentity& status);
    bool IsOwnArchive(const std::string& path, const plat::FileIdentity& status) const;

    const std::string archivePath_;
    const int mostRows_;
    PathRowsCallback& callback_;
    plat::FileIdentity archiveStatus_;
    bool archiveFound_ = false;
};

// The folder part an entry is stored under for a path column: "\docs" -> "\docs\", "" -> "".
std::string StoredFolderPart(const std::string& pathColumn);
// The path made absolute against the current folder (nothing else is resolved).
std::string FullPathOf(const std::string& path);
// Whether path is the archive at archivePath itself, or one of the files its writers keep
// beside it (".<archive name>..." in its folder).
bool IsArchiveOrCompanion(const std::string& archivePath, const std::string& path);
// Whether path is named as the files the archive's writers keep beside it.
bool IsCompanionName(const std::string& archivePath, const std::string& path);
