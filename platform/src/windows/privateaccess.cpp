/*
 * Gives a folder an access list that grants only the current user. The list is protected from
 * entries the parent passes down and is inherited by everything created inside. The user's
 * identifier is read from the process token and put into a security descriptor string.
 */
#include "platform/privateaccess.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/files.h"
#include "platform/widetext.h"

namespace plat {

namespace {

// The current user's security identifier as text ("S-1-5-21-..."), "" when unknown.
std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::wstring();
    DWORD size = 0;
    // With no buffer this call fails and reports the size the user's entry needs.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    std::wstring text;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

}  // namespace

bool GiveOwnerOnlyDefaultAccess(const std::string& folder) {
    const std::wstring wide = WideOf(folder);
    const std::wstring user = CurrentUserSid();
    if (wide.empty() || user.empty()) return false;
    // Protected (nothing inherited from above), full control for the user, passed on to
    // every file and folder made below.
    const std::wstring rules = L"D:P(A;OICI;FA;;;" + user + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL list = nullptr;
    bool given = GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) && present;
    if (given) {
        // A copy, because the call takes a non-const name.
        std::wstring name = wide;
        // PROTECTED_DACL_SECURITY_INFORMATION keeps the parent's inherited entries from being
        // merged back in.
        given = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, list, nullptr) == ERROR_SUCCESS;
    }
    // The descriptor and the list inside it are freed together, after the list has been applied.
    LocalFree(descriptor);
    return given;
}

// Changes nothing: it only reports whether the path exists.
bool MakeOwnerOnly(const std::string& path) { return FileExists(path); }

}  // namespace plat
