#pragma once
// A folder only this user can enter, made under a fresh unique name in a temporary folder
// nobody else can rename it in: the self-decryptor's work folder lives in it, so nothing
// another user placed in the shared temporary folder is ever read or written.
#include <string>

// The folder to make the private folder in: the preferred one when nobody else can rename
// or replace what is made there (see SafetyOfFolder: ours or root's, and only the owner
// writes, or sticky); else $XDG_RUNTIME_DIR, else /tmp, by the same rule. "" when none is.
std::string SafeTemporaryFolder(const std::string& preferred);

class CPrivateFolder {
public:
    CPrivateFolder() = default;
    ~CPrivateFolder() { Remove(); }
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    // A new owner-only folder in tempFolder; false (and Path() "") when it cannot be made.
    bool Create(const std::string& tempFolder);
    // Ends in the folder separator; "" before Create or after Remove.
    const std::string& Path() const { return path_; }
    // The folder and everything in it. True when nothing of it is left.
    bool Remove();

private:
    std::string path_;
};
