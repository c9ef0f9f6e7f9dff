// Fuzzes the directory reader and the entry-name handling: the input is written to a
// file, read as an archive, and every entry it lists is named and copied out.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/entryname.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "archive/selfextractor.h"

namespace {

// One workspace is built on first use and kept for the whole fuzzing process: a unique temporary
// folder, the input file inside it, and an output folder beneath it. When the folder cannot be
// made, folder is empty and no file is opened, so WriteInput fails and every run returns early.
struct Workspace {
    std::string folder = plat::CreateUniqueTempFolder(plat::TempFolder(), "vasfuzz");
    std::string input = folder + "input.enc";
    std::string output = folder + "out/";
    int inputFd = folder.empty() ? -1 : open(input.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ~Workspace() {
        if (inputFd >= 0) close(inputFd);
        plat::RemoveFolderTree(folder);
    }

    // The input becomes the whole file (one descriptor kept open across runs).
    bool WriteInput(const uint8_t* data, size_t size) const {
        // Truncating first drops the bytes a longer earlier input left behind; pwrite at explicit
        // offsets does not depend on the descriptor's file position.
        if (inputFd < 0 || ftruncate(inputFd, 0) != 0) return false;
        for (size_t done = 0; done < size;) {
            const ssize_t put = pwrite(inputFd, data + done, size - done, static_cast<off_t>(done));
            if (put <= 0) return false;
            done += static_cast<size_t>(put);
        }
        return true;
    }
};

// A function-local static: it is created on the first fuzz call and destroyed at process exit, and
// its destructor removes the temporary folder.
Workspace& Work() {
    static Workspace workspace;
    return workspace;
}

// __builtin_trap stops the process at once, so the fuzzer records the current input as a crash.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Some checks hold for every name: the two parts rejoin to the name, and the display forms are
// never longer than their parts. For a name that IsSafeEntryName accepts, it also checks that the
// file name is one component other than "." or "..", and that the relative folder is not absolute
// and has no "." or ".." component. Prefixing '/' makes a leading component match the same pattern
// as an inner one.
void CheckNameFunctions(const std::string& name, uint32_t flags) {
    const bool safe = IsSafeEntryName(name);
    const EntryNameParts parts = SplitEntryName(name);
    Require(parts.folderPart + parts.fileName == name);
    const std::string relative = FolderPartToRelativePath(parts.folderPart);
    Require(DisplayName(name, flags).size() <= parts.fileName.size());
    Require(DisplayFolder(name).size() <= parts.folderPart.size());
    if (!safe) return;
    // A name that passes never leads out of the destination.
    Require(!parts.fileName.empty() && parts.fileName != "." && parts.fileName != "..");
    Require(parts.fileName.find('/') == std::string::npos);
    Require(relative.empty() || relative[0] != '/');
    Require(("/" + relative).find("/../") == std::string::npos);
    Require(("/" + relative).find("/./") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Workspace& work = Work();
    if (!work.WriteInput(data, size)) return 0;
    // The raw input, capped at 1100 bytes, is also tried as an entry name with every flag bit set.
    CheckNameFunctions(std::string(reinterpret_cast<const char*>(data), size < 1100 ? size : 1100), 0xFF);

    CPayloadArchive archive;
    const int result = archive.ReadDirectory(work.input);
    // A read that fails must leave no entries listed.
    if (result != ARCHIVE_SUCCESS) {
        Require(archive.GetEntryCount() == 0);
        return 0;
    }
    const int count = archive.GetEntryCount();
    // Each record takes at least SHORTEST_RECORD bytes of the file.
    Require(count >= 1 && static_cast<uint64_t>(count) * SHORTEST_RECORD + TRAILER_LENGTH <= size);
    Require(archive.DirectoryLength() <= size);
    // The directory sits at the end of the file, so each entry's data must lie before it and each
    // record inside it.
    const uint64_t directoryStart = size - archive.DirectoryLength();

    plat::CreateFolderTree(work.output);
    FILE* in = fopen(work.input.c_str(), "rb");
    if (!in) return 0;
    for (int i = 0; i < count; ++i) {
        const PayloadEntry entry = archive.GetEntry(i);
        Require(!entry.name.empty() && entry.name.size() <= MAX_NAME_LENGTH);
        Require(static_cast<uint64_t>(entry.dataOffset) + entry.storedSize <= directoryStart);
        Require(entry.recordPosition >= directoryStart && entry.recordPosition < size);
        CheckNameFunctions(entry.name, entry.flags);
        const int copied = archive.CopyEntryData(in, i, work.output);
        // An unsafe name must be refused with ARCHIVE_UNSAFE_NAME. A safe name that copied must
        // yield a file of its stored size, named by its file-name part alone, directly in the
        // output folder.
        if (!IsSafeEntryName(entry.name)) {
            Require(copied == ARCHIVE_UNSAFE_NAME);
        } else if (copied == ARCHIVE_SUCCESS) {
            const std::string fileName = SplitEntryName(entry.name).fileName;
            Require(plat::FileSize(work.output + fileName) == static_cast<int64_t>(entry.storedSize));
        }
    }
    fclose(in);
    // The output folder is removed after every run, so files from one input never meet the next.
    plat::RemoveFolderTree(work.output);
    return 0;
}
