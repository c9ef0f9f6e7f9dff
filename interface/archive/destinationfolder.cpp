#include "archive/destinationfolder.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/selfextractor_io.h"
#include "platform/filedescriptor.h"
#include "platform/paths.h"

namespace {

PlaceResult Outcome(PlaceOutcome outcome, const std::string& path = std::string(), int error = 0) {
    PlaceResult result;
    result.outcome = outcome;
    result.offendingPath = path;
    result.error = error;
    return result;
}

}  // namespace

int CopyDescriptorContents(int from, int to) {
    for (;;) {
        const ssize_t moved = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (moved > 0) continue;
        if (moved == 0) return 0;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM) break;
        return errno;
    }
    // Plain reads for whatever copy_file_range did not move.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (put == 0) return EIO;
            done += put;
        }
    }
}

CDestinationFolder::~CDestinationFolder() {
    if (fd_ >= 0) ::close(fd_);
}

PlaceResult CDestinationFolder::Open(const std::string& destination, const std::string& relativeFolder,
                                     bool create) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_ = plat::WithTrailingSeparator(destination);
    // The destination itself may be reached through a link: the person chose it.
    int current = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) return Outcome(PlaceOutcome::Failed, path_, errno);

    size_t start = 0;
    while (start < relativeFolder.size()) {
        size_t end = relativeFolder.find('/', start);
        if (end == std::string::npos) end = relativeFolder.size();
        const std::string component = relativeFolder.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        const std::string here = path_ + component;
        int next = openat(current, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (mkdirat(current, component.c_str(), 0777) != 0 && errno != EEXIST) {
                const int error = errno;
                ::close(current);
                return Outcome(PlaceOutcome::Failed, here, error);
            }
            next = openat(current, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            const int error = errno;
            struct stat st;
            const bool link = fstatat(current, component.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            ::close(current);
            return link ? Outcome(PlaceOutcome::LinkInPath, here) : Outcome(PlaceOutcome::Failed, here, error);
        }
        ::close(current);
        current = next;
        path_ = here + "/";
    }
    fd_ = current;
    return Outcome(PlaceOutcome::Placed);
}

NameState CDestinationFolder::StateOf(const std::string& fileName) const {
    struct stat st;
    if (fd_ < 0 || fstatat(fd_, fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return NameState::Nothing;
    return S_ISDIR(st.st_mode) ? NameState::Folder : NameState::Other;
}

PlaceResult CDestinationFolder::CopyIn(int from, const std::string& fileName, mode_t mode) const {
    const std::string target = PathOf(fileName);
    if (fd_ < 0) return Outcome(PlaceOutcome::Failed, target, EBADF);
    if (StateOf(fileName) == NameState::Folder) return Outcome(PlaceOutcome::FolderInTheWay, target);
    std::string base = fileName.size() > 64 ? fileName.substr(0, 64) : fileName;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = "." + base + "." + archive_io::RandomName(8) + ".part";
        plat::FileDescriptor out(openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (out.get() < 0) {
            if (errno == EEXIST) continue;
            return Outcome(PlaceOutcome::Failed, target, errno);
        }
        int error = CopyDescriptorContents(from, out.get());
        if (!error && fchmod(out.get(), mode) != 0) error = errno;
        if (!out.Close() && !error) error = errno;
        if (!error && renameat(fd_, temporary.c_str(), fd_, fileName.c_str()) != 0) error = errno;
        if (!error) return Outcome(PlaceOutcome::Placed);
        unlinkat(fd_, temporary.c_str(), 0);
        if (error == EISDIR) return Outcome(PlaceOutcome::FolderInTheWay, target);
        return Outcome(PlaceOutcome::Failed, target, error);
    }
    return Outcome(PlaceOutcome::Failed, target, EEXIST);
}

PlaceResult CDestinationFolder::Place(const std::string& finishedPath, const std::string& fileName, mode_t mode) const {
    const std::string target = PathOf(fileName);
    if (fd_ < 0) return Outcome(PlaceOutcome::Failed, target, EBADF);
    if (StateOf(fileName) == NameState::Folder) return Outcome(PlaceOutcome::FolderInTheWay, target);
    // The finished file lies in the private work folder: its name is safe to open.
    plat::FileDescriptor finished(::open(finishedPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (finished.get() < 0) return Outcome(PlaceOutcome::Failed, finishedPath, errno);
    if (fchmod(finished.get(), mode) != 0) return Outcome(PlaceOutcome::Failed, finishedPath, errno);
    // rename replaces whatever has the name, a link included, and never follows it.
    if (renameat(AT_FDCWD, finishedPath.c_str(), fd_, fileName.c_str()) == 0) return Outcome(PlaceOutcome::Placed);
    if (errno == EISDIR) return Outcome(PlaceOutcome::FolderInTheWay, target);
    if (errno != EXDEV) return Outcome(PlaceOutcome::Failed, target, errno);
    const PlaceResult copied = CopyIn(finished.get(), fileName, mode);
    if (copied.outcome == PlaceOutcome::Placed) unlink(finishedPath.c_str());
    return copied;
}
