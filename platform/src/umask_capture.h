#pragma once
// Private to the platform library: the umask read at start, shared by the file helpers.

namespace plat {
namespace internal {

void RememberUmask(unsigned mask);
// False when no program start has read it.
bool RememberedUmask(unsigned* mask);

}  // namespace internal
}  // namespace plat
