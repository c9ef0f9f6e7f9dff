#pragma once
// Windows only, inside the platform layer: the errno value for a Windows error code, so
// that callers see the same reasons on every system.
#include <windows.h>

namespace plat {

int ErrnoOf(DWORD windowsError);
// Sets errno from GetLastError() and returns false, for "return Failed();".
bool FailedWithLastError();

}  // namespace plat
