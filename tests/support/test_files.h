#pragma once
// Whole-file helpers for tests: read, write, look at a tree. Paths use '/'.
#include <cstdint>
#include <string>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Replaces the file with these bytes, creating missing parent folders. Records a test
// failure naming the path and returns false when not everything was written.
bool WriteFile(const std::string& path, const std::string& content);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& content);

// Appends size bytes to path in pieces with short pauses, as a slower stage writes the
// output another one follows. Records a test failure when a piece is not written.
void AppendInPieces(const std::string& path, const void* data, size_t size, size_t piece);

// Something (a file, folder or link, even a dangling one) is at path.
bool PathExists(const std::string& path);

// Every path below root, relative and sorted: folders end in '/', links show their target,
// files carry their size and a digest of their contents. Equal snapshots mean nothing
// changed; a missing root gives an empty snapshot.
std::vector<std::string> SnapshotTree(const std::string& root);
