#pragma once
// Entry names as the archive stores them: an optional folder part that begins and ends
// with '\' ("\docs\2000\"), the file name, ".gz" when compressed, ".~en" when encrypted.
// Every path built from an entry name goes through IsSafeEntryName first.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr char ENCRYPTED_SUFFIX[] = ".~en";
constexpr char COMPRESSED_SUFFIX[] = ".gz";

// False for a name that could leave the destination folder or is malformed: empty, an
// empty folder component, a "." or ".." component, a drive letter, an absolute path, a
// '/' anywhere, a NUL or other control character, an empty file part.
bool IsSafeEntryName(const std::string& name);

// The same policy where names are stored: true when a file of this name, below this folder
// part ("\docs\2000\" or ""), is stored and extracted again as the same name. A backslash
// in a file or folder name would split it into other names, so it is refused.
bool IsStorableName(const std::string& folderPart, const std::string& fileName);
// A folder name that can become one component of a folder part.
bool IsStorableFolderName(const std::string& folderName);

struct EntryNameParts {
    std::string folderPart;  // up to and including the last '\', or ""
    std::string fileName;    // after the last '\'
};
EntryNameParts SplitEntryName(const std::string& name);

// "\docs\2000\" -> "docs/2000/" (relative, platform separators); "" -> "".
std::string FolderPartToRelativePath(const std::string& folderPart);

// File part less ".gz" when compressed and less ".~en" when encrypted.
std::string DisplayName(const std::string& name, uint32_t flags);
// The whole name less ".gz" when compressed and less ".~en" when encrypted.
std::string NameWithoutSuffixes(const std::string& name, uint32_t flags);
// The decrypting code of DesCrypto for an entry's flags, the bits tested in the order
// 0x01, 0x08, 0x04, 0x02; 0 when the entry is not encrypted.
int DecryptionCodeOf(uint32_t flags);
// True when the entry's stored bytes are the file itself (not compressed, not encrypted).
bool IsStoredPlain(uint32_t flags);
// The stored file part of a file: its name, ".gz" when compressed, ".~en" when encrypted.
std::string StoredFileName(const std::string& fileName, uint32_t flags);

// Longest file name the file system holds in one folder.
constexpr size_t MAX_FILE_NAME_BYTES = 255;
// The name a stored file part takes in a work folder outside any scope: the name itself where
// it fits in one folder entry, else a short stand-in that ends as the name ends (its
// suffixes kept) and differs for every length, so that a name and the same name less a
// suffix never meet.
std::string WorkingFileName(const std::string& fileName);
// Folder part without its first and last '\' ("docs\2000"), "" when none.
std::string DisplayFolder(const std::string& name);
