#pragma once
// An output file written under a unique temporary name beside its final name and renamed
// into place only when complete (or, where the caller asks, into its final name directly). Until Commit succeeds the final name is never touched;
// the temporary file is removed on every other path. POSIX in staged_output.cpp, Windows in
// staged_output_windows.cpp (there a file's access comes from its folder: modes are not
// applied).
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace compression {

class StagedOutput {
public:
    // Owner-only until Commit gives the file its mode.
    explicit StagedOutput(std::string finalPath);
    // Created with the mode a new file gets in its folder (0666 less the umask, or the
    // folder's default permissions); CommitAsCreated keeps it.
    struct NewFileMode {};
    StagedOutput(std::string finalPath, NewFileMode);
    // Written straight into the regular file the caller made at the final name (never
    // through a link), from its start, so that another thread may read it as it grows.
    // Commit only gives it its mode; on every other path the file is left to the caller.
    struct InPlace {};
    StagedOutput(std::string finalPath, InPlace);
    // Written straight into the regular file the caller made at the final name (never
    // through a link), from its start over what it holds; Commit cuts it to what was
    // written (never to nothing first, which would make some file systems flush it) and
    // gives it its mode. On every other path the file is left to the caller.
    struct Overwrite {};
    StagedOutput(std::string finalPath, Overwrite);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // False when the temporary file could not be created.
    bool Opened() const { return fd_ >= 0; }
    bool Write(const unsigned char* data, size_t size);
    // The bytes written so far.
    long long Written() const { return written_; }
    // Gives the file its final mode, closes it and renames it over the final name.
    bool Commit(mode_t mode);
    // Closes it and renames it over the final name, its mode as created.
    bool CommitAsCreated();

private:
    // Opens the regular file at finalPath_ for writing; cut: emptied first.
    void OpenExisting(bool cut);
    void Discard();

    std::string finalPath_;
    std::string tempPath_;  // empty when written in place
    int fd_ = -1;
    long long written_ = 0;
    long long oldLength_ = 0;  // what a file written in place held beyond its start
    int mode_ = -1;  // the file's permission bits when known (a file written in place)
};

}  // namespace compression
