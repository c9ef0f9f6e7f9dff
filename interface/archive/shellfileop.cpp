#include "archive/shellfileop.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "archive/selfextractor_io.h"

namespace {

// Closes a descriptor on every path.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Close() {
        const int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Writes everything from `from` (already at its start) to `to`; an errno value or 0.
int CopyContents(int from, int to, off_t length) {
    off_t remaining = length;
    while (remaining > 0) {
        const ssize_t moved = copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(remaining), 0);
        if (moved > 0) {
            remaining -= moved;
            continue;
        }
        if (moved == 0) break;  // the source ended early: go on with plain reads below
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EPERM) break;
        return errno;
    }
    // Plain reads for whatever copy_file_range did not move, up to the source's end.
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
            done += put;
        }
    }
}

int CopyOneFile(const std::string& source, std::string target) {
    struct stat targetStat;
    if (stat(target.c_str(), &targetStat) == 0 && S_ISDIR(targetStat.st_mode)) {
        const auto slash = source.rfind('/');
        if (target.back() != '/') target += '/';
        target += slash == std::string::npos ? source : source.substr(slash + 1);
    }

    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) return errno;
    struct stat sourceStat;
    if (fstat(in.Get(), &sourceStat) != 0) return errno;
    if (!S_ISREG(sourceStat.st_mode)) return EINVAL;

    std::string temporary;
    Descriptor out(archive_io::CreateFileBeside(target, S_IRUSR | S_IWUSR, &temporary));
    if (out.Get() < 0) return errno ? errno : EIO;

    int error = CopyContents(in.Get(), out.Get(), sourceStat.st_size);
    if (!error && fchmod(out.Get(), sourceStat.st_mode & 0777) != 0) error = errno;
    if (out.Close() != 0 && !error) error = errno;
    if (!error && rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) unlink(temporary.c_str());
    return error;
}

}  // namespace

CShellFileOp::CShellFileOp() = default;

CShellFileOp::~CShellFileOp() = default;

void CShellFileOp::SetFlags(uint32_t flags) { request_.flags = flags; }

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
    const bool intoOneFolder = destinations.size() == 1 && sources.size() > 1;
    if (!intoOneFolder && destinations.size() != sources.size()) return RESULT_BAD_REQUEST;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string& target = intoOneFolder ? destinations[0] : destinations[i];
        if (intoOneFolder) {
            struct stat st;
            if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return RESULT_BAD_REQUEST;
        }
        if (target.empty()) return RESULT_BAD_REQUEST;
        const int error = CopyOneFile(sources[i], target);
        if (error) {
            request_.aborted = 1;
            return error;
        }
    }
    return 0;
}
