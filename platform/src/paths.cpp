/*
 * Finds the running program through /proc/self/exe and creates uniquely named temporary files and
 * folders; folder results end with a separator.
 */
#include "platform/paths.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace plat {

std::string OwnExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink adds no terminator and truncates silently, so a result that fills the buffer
        // may be cut: the buffer doubles and the read repeats.
        if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::string OwnFolder() {
    const std::string self = OwnExecutablePath();
    const auto slash = self.rfind(kFolderSeparator);
    // Keeps the trailing separator so a name can be appended directly; empty when /proc/self/exe
    // cannot be read.
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::string TempFolder() {
    const char* env = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return WithTrailingSeparator(env && *env ? env : "/tmp");
}

std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix) {
    std::string pattern = WithTrailingSeparator(folder) + prefix + "XXXXXX";
    // mkstemp creates the file 0600 whatever the umask.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return std::string();
    // Only the name is returned; the descriptor is closed and the caller opens the file again.
    close(fd);
    return pattern;
}

std::string CreateUniqueTempFolder(const std::string& folder, const std::string& prefix) {
    std::string pattern = WithTrailingSeparator(folder) + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    // mkdtemp creates the folder with mode 0700.
    return pattern + kFolderSeparator;
}

}  // namespace plat
