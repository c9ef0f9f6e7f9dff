// The change lock beside an archive, the identity check under it, and the temporary
// archives a killed change leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include "archive/archivelock.h"
#include "archive/selfextractor.h"
#include "archive_bytes.h"
#include "platform/paths.h"

namespace {

using Result = CArchiveChangeLock::Result;

TEST(ArchiveLock, SecondHolderWaitsThenFailsAsBusy) {
    const ScratchFolder scratch;
    const std::string archive = scratch / "a.enc";
    CArchiveChangeLock first;
    ASSERT_EQ(first.Acquire(archive), Result::Locked);
    EXPECT_EQ(first.LockPath(), scratch / ".a.enc.lock");
    EXPECT_TRUE(PathExists(first.LockPath()));

    CArchiveChangeLock second;
    EXPECT_EQ(second.Acquire(archive, 200), Result::Busy);
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_FALSE(PathExists(scratch / ".a.enc.lock")) << "the lock file outlived its holder";
    EXPECT_EQ(second.Acquire(archive, 200), Result::Locked);
}

TEST(ArchiveLock, WaiterGetsTheLockWhenTheHolderLetsGo) {
    const ScratchFolder scratch;
    const std::string archive = scratch / "a.enc";
    CArchiveChangeLock first;
    ASSERT_EQ(first.Acquire(archive), Result::Locked);
    auto waiting = std::async(std::launch::async, [&] {
        CArchiveChangeLock second;
        const Result result = second.Acquire(archive, 20000);
        // It holds the lock on the file that has the name now, not on the removed one.
        struct stat named;
        const bool onNamedFile = lstat(second.LockPath().c_str(), &named) == 0;
        return result == Result::Locked && onNamedFile;
    });
    // The waiter is polling; the holder's release must reach it.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    first.Release();
    EXPECT_TRUE(waiting.get());
}

TEST(ArchiveLock, AKilledHolderLeavesNoStaleLock) {
    const ScratchFolder scratch;
    const std::string archive = scratch / "a.enc";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        CArchiveChangeLock lock;
        const char byte = lock.Acquire(archive) == Result::Locked ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    CArchiveChangeLock meanwhile;
    EXPECT_EQ(meanwhile.Acquire(archive, 100), Result::Busy);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(PathExists(scratch / ".a.enc.lock"));  // left behind by the kill
    CArchiveChangeLock after;
    EXPECT_EQ(after.Acquire(archive, 2000), Result::Locked);
    close(ready[0]);
    close(ready[1]);
}

TEST(ArchiveLock, FollowsASymbolicLinkToTheRealArchive) {
    const ScratchFolder scratch;
    ASSERT_TRUE(WriteFile(scratch / "real/store/a.enc", "archive"));
    ASSERT_TRUE(WriteFile(scratch / "links/.keep", ""));
    ASSERT_EQ(symlink("../real/store/a.enc", (scratch / "links/hop.enc").c_str()), 0);
    ASSERT_EQ(symlink((scratch / "links/hop.enc").c_str(), (scratch / "top.enc").c_str()), 0);

    EXPECT_EQ(ResolveArchiveTarget(scratch / "top.enc"), scratch / "links/../real/store/a.enc");
    EXPECT_EQ(ResolveArchiveTarget(scratch / "real/store/a.enc"), scratch / "real/store/a.enc");
    // A dangling link names where a new archive goes.
    ASSERT_EQ(symlink("new.enc", (scratch / "dangling.enc").c_str()), 0);
    EXPECT_EQ(ResolveArchiveTarget(scratch / "dangling.enc"), scratch / "new.enc");

    CArchiveChangeLock lock;
    ASSERT_EQ(lock.Acquire(scratch / "top.enc"), Result::Locked);
    EXPECT_EQ(lock.LockPath(), scratch / "links/../real/store/.a.enc.lock");
    EXPECT_TRUE(PathExists(scratch / "real/store/.a.enc.lock"));
    // Either name of the archive meets the same lock.
    CArchiveChangeLock other;
    EXPECT_EQ(other.Acquire(scratch / "real/store/a.enc", 100), Result::Busy);
}

TEST(ArchiveLock, ArchiveIsStillTheOneThatWasRead) {
    const ScratchFolder scratch;
    const std::string archive = scratch / "a.enc";
    ASSERT_TRUE(WriteFile(archive, "first"));
    const plat::FileIdentity read = plat::IdentityOfPath(archive);
    CArchiveChangeLock lock;
    ASSERT_EQ(lock.Acquire(archive), Result::Locked);
    EXPECT_TRUE(lock.ArchiveIsStill(read));

    // Another program renamed a new archive into place.
    ASSERT_TRUE(WriteFile(scratch / "other", "first"));
    ASSERT_EQ(rename((scratch / "other").c_str(), archive.c_str()), 0);
    EXPECT_FALSE(lock.ArchiveIsStill(read));

    // An archive that did not exist when the change began must still not exist.
    CArchiveChangeLock fresh;
    ASSERT_EQ(fresh.Acquire(scratch / "new.enc"), Result::Locked);
    EXPECT_TRUE(fresh.ArchiveIsStill(plat::FileIdentity()));
    ASSERT_TRUE(WriteFile(scratch / "new.enc", "made meanwhile"));
    EXPECT_FALSE(fresh.ArchiveIsStill(plat::FileIdentity()));
}

// Something other than a regular file at the lock's name is refused at once and left there.
TEST(ArchiveLock, ALockNameHoldingAnythingButARegularFileIsRefusedAtOnce) {
    struct Case {
        const char* what;
        int (*make)(const std::string& lockPath, const std::string& scratch);
    };
    const Case cases[] = {
        {"fifo", [](const std::string& lock, const std::string&) { return mkfifo(lock.c_str(), 0600); }},
        {"folder", [](const std::string& lock, const std::string&) { return mkdir(lock.c_str(), 0700); }},
        {"link", [](const std::string& lock, const std::string& scratch) {
             return symlink((scratch + "elsewhere").c_str(), lock.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder scratch;
        const std::string lockPath = scratch / ".a.enc.lock";
        ASSERT_EQ(c.make(lockPath, scratch / ""), 0);
        CArchiveChangeLock lock;
        auto acquiring = std::async(std::launch::async, [&] { return lock.Acquire(scratch / "a.enc", 200); });
        if (acquiring.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "Acquire blocked on the " << c.what;
            // A writer lets a reader blocked on the FIFO's open go.
            const int writer = open(lockPath.c_str(), O_WRONLY | O_NONBLOCK);
            acquiring.wait();
            if (writer >= 0) close(writer);
            continue;
        }
        EXPECT_EQ(acquiring.get(), Result::Unusable);
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(lock.LockPath(), lockPath);
        struct stat st;
        EXPECT_EQ(lstat(lockPath.c_str(), &st), 0) << "the refused name was removed";
        EXPECT_FALSE(PathExists(scratch / "elsewhere")) << "the link was followed";
    }
}

// Names longer than the cut: each archive its own lock and its own temporary archives,
// up to the longest name the file system takes.
TEST(ArchiveNames, LongNamesSharingTheirStartKeepTheirLocksAndTemporariesApart) {
    const ScratchFolder scratch;
    const std::string start(64, 's');
    const std::string first = scratch / (start + "-first.enc");
    const std::string second = scratch / (start + "-second.enc");
    std::string firstTemporary, secondTemporary;
    for (auto [target, made] : {std::pair<std::string, std::string*>{first, &firstTemporary}, {second, &secondTemporary}}) {
        const int fd = CreateTemporaryArchive(target, made);
        ASSERT_GE(fd, 0);
        close(fd);
        EXPECT_TRUE(IsTemporaryArchiveName(plat::FileNameOf(*made))) << *made;
    }
    EXPECT_NE(ArchiveLockPath(first), ArchiveLockPath(second));
    EXPECT_TRUE(IsArchiveLockFileName(plat::FileNameOf(ArchiveLockPath(first))));
    // Short names keep the lock name every running program already uses.
    EXPECT_EQ(ArchiveLockPath(scratch / std::string(64, 'k')), scratch / ("." + std::string(64, 'k') + ".lock"));

    CArchiveChangeLock lock;
    ASSERT_EQ(lock.Acquire(first), Result::Locked);
    EXPECT_EQ(lock.SweepTemporaryArchives(), 1);
    EXPECT_FALSE(PathExists(firstTemporary));
    EXPECT_TRUE(PathExists(secondTemporary)) << "a change of one archive swept the other's live temporary";
    CArchiveChangeLock other;
    EXPECT_EQ(other.Acquire(second, 100), Result::Locked);

    // A multi-byte character at the cut is kept whole.
    const std::string accented = "\xc3\xa9";
    const std::string key = ArchiveNameKey(std::string(63, 'a') + accented + "tail.enc");
    EXPECT_EQ(key.compare(0, 64, std::string(63, 'a') + "~"), 0) << key;

    for (const size_t length : {250u, 253u, 255u}) {
        SCOPED_TRACE(length);
        const std::string archive = scratch / std::string(length, 'L');
        CArchiveChangeLock longLock;
        ASSERT_EQ(longLock.Acquire(archive), Result::Locked) << strerror(longLock.Error());
        EXPECT_TRUE(PathExists(longLock.LockPath()));
        std::string made;
        const int fd = CreateTemporaryArchive(archive, &made);
        ASSERT_GE(fd, 0) << strerror(errno);
        close(fd);
        EXPECT_EQ(longLock.SweepTemporaryArchives(), 1);
    }
}

TEST(TemporaryArchives, NamesAreRecognisedAndOthersAreNot) {
    const ScratchFolder scratch;
    std::string made;
    const int fd = CreateTemporaryArchive(scratch / "backup.enc", &made);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(made.rfind(scratch / ".backup.enc.", 0), 0u) << made;
    EXPECT_TRUE(IsTemporaryArchiveName(plat::FileNameOf(made)));
    EXPECT_TRUE(IsArchiveLockFileName(".backup.enc.lock"));

    for (const char* name : {"backup.enc", ".backup.enc", ".backup.enc.lock", ".x.abcdefg.arctmp",
                             ".x.abcdefgh.part", "x.abcdefgh.arctmp", ".x.abc-efgh.arctmp"})
        EXPECT_FALSE(IsTemporaryArchiveName(name)) << name;
    for (const char* name : {"a.lock", ".lock", "backup.enc"}) EXPECT_FALSE(IsArchiveLockFileName(name)) << name;

    // A long archive name still gives a name the file system takes.
    std::string longName(250, 'n');
    const int longFd = CreateTemporaryArchive(scratch / longName, &made);
    ASSERT_GE(longFd, 0);
    close(longFd);
    EXPECT_TRUE(IsTemporaryArchiveName(plat::FileNameOf(made)));
}

TEST(TemporaryArchives, SweepRemovesOnlyThisArchivesOwnLeftovers) {
    const ScratchFolder scratch;
    const std::string archive = scratch / "a.enc";
    ASSERT_TRUE(WriteFile(archive, "archive"));
    ASSERT_TRUE(WriteFile(scratch / "elsewhere/victim", "keep"));
    std::string leftover1, leftover2, otherArchive;
    for (auto [target, path] : {std::pair<std::string, std::string*>{archive, &leftover1},
                                {archive, &leftover2},
                                {scratch / "b.enc", &otherArchive}}) {
        const int fd = CreateTemporaryArchive(target, path);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    // A link with a leftover's name is not followed and not removed.
    const std::string trap = scratch / ".a.enc.ZZZZZZZZ.arctmp";
    ASSERT_EQ(symlink((scratch / "elsewhere/victim").c_str(), trap.c_str()), 0);

    CArchiveChangeLock unheld;
    EXPECT_EQ(unheld.SweepTemporaryArchives(), 0) << "swept without the lock";
    CArchiveChangeLock lock;
    ASSERT_EQ(lock.Acquire(archive), Result::Locked);
    EXPECT_EQ(lock.SweepTemporaryArchives(), 2);
    EXPECT_FALSE(PathExists(leftover1));
    EXPECT_FALSE(PathExists(leftover2));
    EXPECT_TRUE(PathExists(otherArchive));
    EXPECT_TRUE(PathExists(trap));
    EXPECT_EQ(ReadFile(scratch / "elsewhere/victim"), "keep");
    EXPECT_EQ(ReadFile(archive), "archive");
}

TEST(TemporaryArchives, RemovalThroughALinkWritesBesideTheTarget) {
    const ScratchFolder scratch;
    const Bytes bytes = CraftArchive({{"a.txt", "aaa"}, {"b.txt", "bbbb"}});
    ASSERT_TRUE(WriteFile(scratch / "store/x.enc", bytes));
    ASSERT_TRUE(WriteFile(scratch / "links/.keep", ""));
    ASSERT_EQ(symlink((scratch / "store/x.enc").c_str(), (scratch / "links/x.enc").c_str()), 0);

    CPayloadArchive archive;
    const int positions[] = {0};
    std::string written;
    ASSERT_TRUE(archive.RemoveEntries(scratch / "links/x.enc", positions, 1, &written));
    EXPECT_EQ(written.rfind(scratch / "store/.x.enc.", 0), 0u) << written;
    EXPECT_TRUE(IsTemporaryArchiveName(plat::FileNameOf(written)));
    unlink(written.c_str());
}

}  // namespace
