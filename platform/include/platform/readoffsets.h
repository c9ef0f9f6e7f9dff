#pragma once
// How far this process has read a file: the largest offset among its descriptors open
// for reading on the file (device and inode as plat::FileIdentity gives them), or -1 when
// none is open. POSIX: /proc/self/fd and fdinfo. Windows: the C run-time descriptors,
// which the programs and the libraries they load share.
#include <cstdint>

namespace plat {

int64_t LargestReadOffset(uint64_t device, uint64_t inode);

}  // namespace plat
