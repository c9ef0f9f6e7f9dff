#pragma once
// Entry names an archive may carry that extraction must refuse, and names it must accept.
// Shared by every test of an extraction path (archive class, pipelines, command line,
// self-decryptor). Names are raw bytes: a few hold a NUL, so they are string_views with
// an explicit length.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

struct EntryNameCase {
    std::string_view name;
    const char* why;
};

// The name escaped and quoted, then why it is listed.
inline void PrintTo(const EntryNameCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(c.name)) << " (" << c.why << ")";
}

inline constexpr EntryNameCase kHostileEntryNames[] = {
    {"", "empty name"},
    {".", "the destination folder itself"},
    {"..", "the parent of the destination"},
    {"..\\x", "leading parent component"},
    {"\\..\\x", "parent component as the folder part"},
    {"a\\..\\..\\x", "climbs out after a harmless folder"},
    {"\\docs\\..\\..\\x", "climbs out of a proper folder part"},
    {"a\\..", "file part is the parent"},
    {"\\docs\\.\\x", "a '.' component"},
    {"...", "only dots (trimmed to '..' by some systems)"},
    {".. \\x", "dots and a space (trimmed to '..' by some systems)"},
    {"/etc/x", "absolute path on this system"},
    {"/", "the root folder"},
    {"x/y", "folder separator of this system inside the name"},
    {"..//x", "parent through this system's separator"},
    {"C:\\x", "drive letter with a root"},
    {"c:x", "drive-relative path"},
    {"\\C:\\x", "drive letter as the folder part"},
    {"a\\d:x", "drive letter in a later component"},
    {"\\\\server\\x", "network share (empty first component)"},
    {"\\\\x.txt", "empty folder component after the leading backslash"},
    {"\\x.txt", "leading backslash without a folder name"},
    {"\\", "backslash alone"},
    {"a\\\\b", "empty component in the middle"},
    {"a\\", "empty file part"},
    {"\\docs\\", "folder part without a file part"},
    {"x\ny", "line break inside"},
    {"x\ty", "tab inside"},
    {std::string_view("x\0y", 3), "NUL byte inside"},
    {std::string_view("\0", 1), "a lone NUL byte"},
    {"x\x7fy", "DEL control character"},
    {"\x1b[2Jx", "terminal escape sequence"},
};

inline constexpr EntryNameCase kGoodEntryNames[] = {
    {"a.txt", "plain file name"},
    {"vaskorn10.dll", "support library of a self-decrypting executable"},
    {"Compression.dll", "support library of a self-decrypting executable"},
    {"report.doc.gz.~en", "compressed and encrypted working name"},
    {"\\docs\\x.txt", "one folder"},
    {"\\docs\\2000\\report.doc.gz.~en", "sub-folders"},
    {".hidden", "dot file"},
    {"..x", "leading dots followed by more"},
    {"report..txt", "double dot inside a name"},
    {"a b.txt", "space inside"},
    {"12:30 notes.txt", "colon that is no drive letter"},
    {"r\xc3\xa9sum\xc3\xa9.txt", "bytes above 0x7F (UTF-8)"},
};
