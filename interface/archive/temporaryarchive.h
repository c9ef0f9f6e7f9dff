#pragma once
// A new archive written beside the one it replaces. The file is made under a temporary
// name the next change recognises (CreateTemporaryArchive) and from then on reached only
// through its descriptor: writes, mode, flush and reads (ReadPath). PutInPlace renames it
// over the target after checking that the temporary name still names this very file, and
// checks the target's name again after the rename. Another user who can write the folder
// may swap names there, but never gets a byte written to, or a mode set on, their file.
#include <string>

class CTemporaryArchive {
public:
    CTemporaryArchive() = default;
    // Removes the temporary name (only while it still names this file) unless the file was
    // put in place or kept.
    ~CTemporaryArchive();
    CTemporaryArchive(const CTemporaryArchive&) = delete;
    CTemporaryArchive& operator=(const CTemporaryArchive&) = delete;

    // Makes the owner-only file beside targetPath, which the rename will replace. False
    // with errno when it cannot be made.
    bool Create(const std::string& targetPath);
    bool Created() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // The temporary name and the target, for messages.
    const std::string& Path() const { return path_; }
    const std::string& TargetPath() const { return targetPath_; }
    // A path that reads this very file whatever became of its name, for readers that take
    // a path (the engine's digest, the directory reader). Valid while this object lives.
    std::string ReadPath() const;

    // Flushes the file to disk and renames it over the target, then flushes the folder.
    // False with errno when a call failed, or with NameWasSwapped() when the temporary name
    // no longer named this file before the rename (nothing renamed) or the target's name
    // did not name it after the rename.
    bool PutInPlace();
    bool NameWasSwapped() const { return swapped_; }
    bool Placed() const { return placed_; }

    // Closes the file and leaves it under its temporary name; returns that name.
    std::string Keep();
    // Removes the temporary name (if it still names this file) and closes.
    void Discard();

private:
    bool NameIsThisFile(const std::string& name) const;
    void CloseAll();

    int folder_ = -1;
    int fd_ = -1;
    std::string path_;
    std::string name_;
    std::string targetPath_;
    std::string targetName_;
    bool placed_ = false;
    bool swapped_ = false;
};
