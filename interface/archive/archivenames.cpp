// The names of an archive's lock and temporary archives, the same on every system.
#include <cctype>
#include <cstdio>

#include "archive/archivelock.h"
#include "archive/selfextractor_io.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <atomic>

namespace {

constexpr char LOCK_SUFFIX[] = ".lock";
constexpr char TEMPORARY_SUFFIX[] = ".arctmp";
constexpr size_t RANDOM_LENGTH = 8;
constexpr size_t LONGEST_BASE = 64;  // keeps the temporary name within NAME_MAX
constexpr char HASH_MARK = '~';

// 64-bit FNV-1a: stable across programs and runs, so every program finds the same key.
uint64_t NameHash(const std::string& text) {
    // Each byte is XORed into the hash, which is then multiplied, with unsigned wrap-around modulo
    // 2^64.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Only the target's file name is used, so the same name in different folders gives the same key;
// the folder part is what keeps their lock and temporary paths apart.
std::string BaseFor(const std::string& targetPath) { return ArchiveNameKey(plat::FileNameOf(targetPath)); }

// Accepts exactly eight letters or digits. The cast keeps bytes of 128 and above valid arguments
// to isalnum.
bool IsRandomPart(const std::string& text) {
    if (text.size() != RANDOM_LENGTH) return false;
    for (char c : text)
        if (!isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Atomic, so a hook stored on one thread is seen by another thread that runs it.
std::atomic<TemporaryArchiveHook> temporaryArchiveHook{nullptr};

}  // namespace

// Example: a 70-byte name whose byte 64 is a UTF-8 continuation byte is cut back to the lead byte
// of that character, then gets '~' and 16 hex digits. A key is therefore at most 64 + 1 + 16 = 81
// bytes.
std::string ArchiveNameKey(const std::string& fileName) {
    if (fileName.size() <= LONGEST_BASE) return fileName;
    size_t cut = LONGEST_BASE;
    // Never inside a character: back to the start of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80) --cut;
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(fileName)));
    return fileName.substr(0, cut) + HASH_MARK + hash;
}

std::string ArchiveLockPath(const std::string& targetPath) {
    return plat::FolderOf(targetPath) + "." + BaseFor(targetPath) + LOCK_SUFFIX;
}

bool IsArchiveLockFileName(const std::string& fileName) {
    // The name must be longer than the dot and the suffix together: ".lock" (5 bytes) fails,
    // ".x.lock" (7 bytes) passes.
    return fileName.size() > 1 + sizeof LOCK_SUFFIX - 1 && fileName[0] == '.' && plat::EndsWith(fileName, LOCK_SUFFIX);
}

bool IsTemporaryArchiveName(const std::string& fileName) {
    // ".<base>.<random>.arctmp"
    const size_t suffix = sizeof TEMPORARY_SUFFIX - 1;
    // The 17-byte minimum covers the leading dot, the dot before the random part, eight random
    // characters and the 7-byte suffix.
    if (fileName.size() < 1 + 1 + RANDOM_LENGTH + suffix || fileName[0] != '.' || !plat::EndsWith(fileName, TEMPORARY_SUFFIX))
        return false;
    const size_t randomStart = fileName.size() - suffix - RANDOM_LENGTH;
    return fileName[randomStart - 1] == '.' && IsRandomPart(fileName.substr(randomStart, RANDOM_LENGTH));
}

std::string NewTemporaryArchiveName(const std::string& targetPath) {
    return "." + BaseFor(targetPath) + "." + archive_io::RandomName(RANDOM_LENGTH) + TEMPORARY_SUFFIX;
}

bool IsTemporaryArchiveOf(const std::string& fileName, const std::string& targetPath) {
    const std::string prefix = "." + BaseFor(targetPath) + ".";
    // The exact length ties the name to this target's key. For a target keyed "a", the prefix
    // ".a." also matches the temporaries of an archive keyed "a.b", but those are longer, so they
    // fail here.
    return IsTemporaryArchiveName(fileName) && fileName.compare(0, prefix.size(), prefix) == 0 &&
           fileName.size() == prefix.size() + RANDOM_LENGTH + sizeof TEMPORARY_SUFFIX - 1;
}

void SetTemporaryArchiveHook(TemporaryArchiveHook hook) { temporaryArchiveHook.store(hook); }

void RunTemporaryArchiveHook(TemporaryArchiveStep step, const std::string& temporaryPath) {
    // The hook is loaded once, so a hook cleared on another thread at the same moment is not
    // called through a null pointer.
    if (const TemporaryArchiveHook hook = temporaryArchiveHook.load()) hook(step, temporaryPath);
}
