#pragma once
// Windows only: the errno value for the calling thread's last Windows error, so that the
// reasons shown read the same on every system.

namespace plat {

int ErrnoOfLastError();

}  // namespace plat
