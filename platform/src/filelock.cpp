/*
 * Takes an exclusive flock on a whole file, retrying when a signal interrupts; without wait it
 * fails at once if the lock is held.
 */
#include "platform/filelock.h"

#include <errno.h>
#include <sys/file.h>

namespace plat {

bool LockWholeFile(int fd, bool wait) {
    for (;;) {
        if (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void UnlockWholeFile(int fd) { flock(fd, LOCK_UN); }

}  // namespace plat
