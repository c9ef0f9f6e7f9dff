#include "platform/library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/paths.h"
#include "platform/text.h"

#ifndef MFD_CLOEXEC
#define MFD_CLOEXEC 0x0001U
#define MFD_ALLOW_SEALING 0x0002U
#endif
#ifndef F_ADD_SEALS
#define F_ADD_SEALS 1033
#define F_SEAL_SEAL 0x0001
#define F_SEAL_SHRINK 0x0002
#define F_SEAL_GROW 0x0004
#define F_SEAL_WRITE 0x0008
#endif

namespace plat {

namespace {

// The libraries kept in memory: name -> the descriptor path they were loaded from. Their
// descriptors stay open and one reference of each stays loaded for the whole run, so the
// path always names the same loaded object.
struct MemoryLibraries {
    std::mutex mutex;
    std::map<std::string, std::string> byName;
};

MemoryLibraries& Kept() {
    static MemoryLibraries* const kept = new MemoryLibraries;  // never destroyed
    return *kept;
}

// Through the system call itself: the C library's wrapper is younger than some of the
// systems a self-decrypting file runs on.
int CreateSealableMemoryFile(const char* name) {
#ifdef SYS_memfd_create
    return static_cast<int>(syscall(SYS_memfd_create, name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
#else
    (void)name;
    errno = ENOSYS;
    return -1;
#endif
}

bool WriteAll(int fd, const void* bytes, size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(fd, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

LibraryHandle LoadLibrary(const std::string& nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    if (StartsWith(nameOrPath, kMemoryLibraryFolder)) {
        MemoryLibraries& kept = Kept();
        const std::lock_guard<std::mutex> lock(kept.mutex);
        const auto found = kept.byName.find(nameOrPath);
        // Only ever the object already loaded under that descriptor path: never a load.
        return found == kept.byName.end() ? nullptr
                                          : dlopen(found->second.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    }
    std::string path = nameOrPath;
    if (nameOrPath.find(kFolderSeparator) == std::string::npos) {
        // Without the program's own folder (no /proc) a bare name would reach the
        // system's search path: load nothing instead.
        const std::string own = OwnFolder();
        if (own.empty()) return nullptr;
        path = own + nameOrPath;
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string LoadLibraryFromMemory(const std::string& name, const void* bytes, size_t size) {
    if (name.empty() || name[0] == kFolderSeparator || (!bytes && size > 0)) return "";
    const std::string keptName = kMemoryLibraryFolder + name;
    MemoryLibraries& kept = Kept();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.byName.count(keptName)) return "";
    const int fd = CreateSealableMemoryFile(FileNameOf(name).c_str());
    if (fd < 0) return "";
    const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(fd);
    if (!WriteAll(fd, bytes, size) || fcntl(fd, F_ADD_SEALS, seals) != 0 ||
        !dlopen(descriptorPath.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        close(fd);
        return "";
    }
    // The descriptor and this first reference are kept for the rest of the run.
    kept.byName[keptName] = descriptorPath;
    return keptName;
}

void* GetExport(LibraryHandle library, const char* exportName) {
    if (!library || !exportName) return nullptr;
    return dlsym(library, exportName);
}

void FreeLibrary(LibraryHandle library) {
    if (library) dlclose(library);
}

}  // namespace plat
