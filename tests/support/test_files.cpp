/*
 * Whole-file read and write helpers for tests, plus a tree snapshot and a slow appender. Both
 * WriteFile forms go through WriteWhole, which creates parent folders and records a gtest failure
 * when the flush fails. Reads return whatever the stream yields, so a missing file reads as empty.
 * SnapshotTree reads each regular file through ReadFile to fingerprint it. AppendInPieces flushes
 * and pauses after each piece, so a reader following the file sees it grow.
 */
#include "test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool WriteWhole(const std::string& path, const char* data, size_t size) {
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    // Folder-creation errors are ignored here; if a parent is still missing, the open fails and
    // the flush check below reports it.
    if (!parent.empty()) fs::create_directories(parent, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (out.flush()) return true;
    ADD_FAILURE() << "cannot write " << path;
    return false;
}

}  // namespace

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& content) {
    return WriteWhole(path, content.data(), content.size());
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& content) {
    return WriteWhole(path, reinterpret_cast<const char*>(content.data()), content.size());
}

bool PathExists(const std::string& path) {
    struct stat st {};
    // lstat rather than stat, so a dangling link still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> SnapshotTree(const std::string& root) {
    std::vector<std::string> snapshot;
    std::error_code error;
    if (!fs::exists(root, error)) return snapshot;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), root, error).string();
        // Checked before is_directory, which follows links, so a link to a folder is listed as a
        // link and not as a folder.
        if (it->is_symlink(error)) {
            snapshot.push_back(relative + " -> " + fs::read_symlink(it->path(), error).string());
        } else if (it->is_directory(error)) {
            snapshot.push_back(relative + "/");
        } else {
            const std::string content = ReadFile(it->path().string());
            snapshot.push_back(relative + " " + std::to_string(content.size()) + " " +
                               std::to_string(std::hash<std::string>()(content)));
        }
    }
    // Sorting makes the snapshot independent of the directory iteration order.
    std::sort(snapshot.begin(), snapshot.end());
    return snapshot;
}

void AppendInPieces(const std::string& path, const void* data, size_t size, size_t piece) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    // On failure, ASSERT_NE returns from this void function, so nothing is appended.
    ASSERT_NE(file, nullptr) << path;
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size; done += piece) {
        // The last piece may be shorter: 10 bytes in pieces of 4 are written as 4, 4 and 2.
        const size_t n = std::min(piece, size - done);
        EXPECT_EQ(std::fwrite(bytes + done, 1, n, file), n) << path;
        std::fflush(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fclose(file);
}
