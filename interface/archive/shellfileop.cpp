/*
 * Carries out a copy request by reading the zero-separated lists back into paths and copying with
 * descriptor calls. Copy pairs each source with a destination, or sends all sources into one
 * existing folder. Each pair goes to CopyOneFile, which opens the target's folder through
 * CDestinationFolder and writes the file in with CopyIn. CopyInto instead streams the single
 * source into a descriptor the caller keeps. Both record the operation and lists in request_ and
 * set its aborted field when they stop at the first error. Descriptor closes every opened source
 * on all return paths.
 */
#include "archive/shellfileop.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "archive/destinationfolder.h"
#include "platform/fileio.h"
#include "platform/paths.h"

namespace {

// Closes a descriptor on every path.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // fd_ is reset to -1, so a second Close or the destructor does nothing more.
    int Close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Returns 0 or an error number. The source must be a regular file, so a folder or device as source
// gives EINVAL.
int CopyOneFile(const std::string& source, const std::string& target) {
    Descriptor in(plat::OpenForReading(source));
    if (in.Get() < 0) return errno;
    struct stat sourceStat;
    if (fstat(in.Get(), &sourceStat) != 0) return errno;
    if (!S_ISREG(sourceStat.st_mode)) return EINVAL;

    // The target's folder is the one named; below it nothing is followed. A folder at the
    // target's name (not a link to one) receives the file under the source's name.
    CDestinationFolder folder;
    const plat::PathParts parts = plat::SplitPath(target);
    // A bare name such as "out.bin" has an empty folder part and is placed in the current folder.
    const std::string targetFolder = parts.folder.empty() ? "." : parts.folder;
    std::string name = parts.name;
    PlaceResult opened = folder.Open(targetFolder, "", false);
    if (opened.outcome == PlaceOutcome::Placed && !name.empty() && folder.StateOf(name) == NameState::Folder) {
        opened = folder.Open(targetFolder, name, false);
        // Example: target "dist" naming a folder and source "a/stub" give the file "stub" inside
        // "dist".
        name = plat::FileNameOf(source);
    }
    // A refused open that carries no error number is reported as ELOOP.
    if (opened.outcome != PlaceOutcome::Placed) return opened.error ? opened.error : ELOOP;
    if (name.empty()) return EINVAL;
    // Only the nine permission bits of the source go along; set-id and sticky bits are dropped.
    const PlaceResult copied = folder.CopyIn(in.Get(), name, sourceStat.st_mode & 0777);
    if (copied.outcome == PlaceOutcome::Placed) return 0;
    if (copied.outcome == PlaceOutcome::FolderInTheWay) return EISDIR;
    return copied.error ? copied.error : EIO;
}

// Copies from in's current position until read returns 0, retrying on EINTR and looping over
// partial writes. A write of 0 bytes is returned as EIO, so the loop cannot spin forever.
int CopyBytesInto(int in, int out) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return written == 0 ? EIO : errno;
            done += written;
        }
    }
}

}  // namespace

CShellFileOp::CShellFileOp() = default;

CShellFileOp::~CShellFileOp() = default;

void CShellFileOp::SetFlags(uint32_t flags) { request_.flags = flags; }

// Example: adding "a" to an empty list gives "a\0\0". Adding "bc" then drops the final zero and
// gives "a\0bc\0\0". A path with a zero byte in it is refused, because it would split into two
// paths.
bool CShellFileOp::AddPath(int which, const std::string& path) {
    if (which != SOURCE_LIST && which != DESTINATION_LIST) return false;
    if (path.find('\0') != std::string::npos) return false;
    std::vector<char>& list = which == SOURCE_LIST ? sources_ : destinations_;
    const size_t used = list.empty() ? 0 : list.size() - 1;  // without the final extra zero
    list.reserve(used + path.size() + 2);
    list.resize(used);
    list.insert(list.end(), path.begin(), path.end());
    list.push_back('\0');
    list.push_back('\0');
    return true;
}

// Stops at the first empty string, which is the list's closing zero, or at the vector's end. An
// empty vector yields no paths.
std::vector<std::string> CShellFileOp::PathsOf(const std::vector<char>& list) {
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size() && list[start] != '\0') {
        const size_t length = strlen(list.data() + start);
        paths.emplace_back(list.data() + start, length);
        start += length + 1;
    }
    return paths;
}

int CShellFileOp::Copy() {
    request_.aborted = 0;
    request_.operation = FO_COPY;
    request_.sourceList = sources_.empty() ? nullptr : sources_.data();
    request_.destinationList = destinations_.empty() ? nullptr : destinations_.data();

    const std::vector<std::string> sources = PathsOf(sources_);
    const std::vector<std::string> destinations = PathsOf(destinations_);
    if (sources.empty() || destinations.empty()) return RESULT_BAD_REQUEST;
    // One source with one destination is treated as a plain pair; the single-folder form needs two
    // or more sources.
    const bool intoOneFolder = destinations.size() == 1 && sources.size() > 1;
    if (!intoOneFolder && destinations.size() != sources.size()) return RESULT_BAD_REQUEST;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string& target = intoOneFolder ? destinations[0] : destinations[i];
        if (intoOneFolder) {
            struct stat st;
            // stat follows links, so a link to a folder is accepted as the destination folder.
            if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return RESULT_BAD_REQUEST;
        }
        if (target.empty()) return RESULT_BAD_REQUEST;
        const int error = CopyOneFile(sources[i], target);
        if (error) {
            // Stops at the first failing pair. Files already copied for earlier pairs stay in
            // place.
            request_.aborted = 1;
            return error;
        }
    }
    return 0;
}

// Writes at the descriptor's current position and neither seeks nor truncates it.
int CShellFileOp::CopyInto(int targetFd) {
    request_.aborted = 0;
    request_.operation = FO_COPY;
    request_.sourceList = sources_.empty() ? nullptr : sources_.data();
    request_.destinationList = nullptr;
    const std::vector<std::string> sources = PathsOf(sources_);
    if (sources.size() != 1 || targetFd < 0) return RESULT_BAD_REQUEST;
    Descriptor in(plat::OpenForReading(sources[0]));
    struct stat st;
    // In order: an open failure, an fstat failure, or a non-regular source each become the
    // returned error number.
    int error = in.Get() < 0 ? errno : fstat(in.Get(), &st) != 0 ? errno : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (error == 0) error = CopyBytesInto(in.Get(), targetFd);
    if (error) request_.aborted = 1;
    return error;
}
