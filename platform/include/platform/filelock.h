#pragma once
// An exclusive lock on a whole open file, held until it is unlocked or the file is closed,
// for lock files that tell programs apart. POSIX: flock (advisory). Windows: LockFileEx on
// the descriptor's handle, which other processes' reads and writes of the file then also meet.

namespace plat {

// Takes the lock; with wait false, false at once when another holds it.
bool LockWholeFile(int fd, bool wait);
void UnlockWholeFile(int fd);

}  // namespace plat
