/*
 * Finds the program's own path and folder and the temporary folder, and creates new temporary
 * files and folders named by a prefix plus six random letters. The create call itself claims each
 * name and fails on an existing one, so a collision just draws new letters, up to kNameAttempts
 * times. Any other error, or a lack of random bytes, gives "". Folder results end in a separator.
 */
#include "platform/paths.h"

#include <windows.h>
#include <bcrypt.h>

#include "platform/widetext.h"

namespace plat {

namespace {

// Six letters from the system's random source; "" when it fails.
std::string RandomLetters() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";  // case-blind names
    unsigned char random[6];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return std::string();
    std::string letters;
    // Each byte picks one of the 36 letters by its remainder: byte 40 gives 40 % 36 = 4, which is
    // 'e'.
    for (const unsigned char byte : random) letters += kLetters[byte % (sizeof kLetters - 1)];
    return letters;
}

constexpr int kNameAttempts = 100;

}  // namespace

std::string OwnExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call is repeated.
        if (n < buffer.size()) return Utf8Of(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string OwnFolder() {
    const std::string self = OwnExecutablePath();
    const auto slash = LastFolderSeparator(self);
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    // A count above the buffer is the size needed, not a path. In that case the current folder is
    // used instead.
    if (n == 0 || n > MAX_PATH + 1) return WithTrailingSeparator(".");
    return WithTrailingSeparator(Utf8Of(std::wstring(buffer, n)));
}

std::string CreateUniqueTempFile(const std::string& folder, const std::string& prefix) {
    // CREATE_NEW fails on an existing name, so the file is always a new one. Its access
    // comes from the folder, as every file of the user's own there.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string letters = RandomLetters();
        if (letters.empty()) return std::string();
        const std::string path = WithTrailingSeparator(folder) + prefix + letters;
        const HANDLE file = CreateFileW(WideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return path;
        }
        // Only a name clash is retried. Other errors, such as a missing folder, end the search at
        // once.
        if (GetLastError() != ERROR_FILE_EXISTS) return std::string();
    }
    return std::string();
}

std::string CreateUniqueTempFolder(const std::string& folder, const std::string& prefix) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string letters = RandomLetters();
        if (letters.empty()) return std::string();
        const std::string path = WithTrailingSeparator(folder) + prefix + letters;
        if (CreateDirectoryW(WideOf(path).c_str(), nullptr)) return path + kFolderSeparator;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}

}  // namespace plat
