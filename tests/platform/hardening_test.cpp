// Start-up hardening, secret memory, system reasons and modes. Whatever changes process-wide
// state runs in a forked child, so the tests stay independent.
#include <errno.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/files.h"
#include "platform/hardening.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/systemreason.h"
#include "memory_maps.h"

namespace {

// Runs body in a forked child; its return value is the child's exit status (0 = passed).
int InChild(const std::function<int()>& body) {
    // In the child, _exit skips atexit handlers and the framework's own shutdown. The parent gives
    // -1 when fork or waitpid fails or the child did not exit normally, for example when a signal
    // killed it.
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(Hardening, HardenProcessForbidsCoreDumpsAndKeepsTheStartUmask) {
    EXPECT_EQ(InChild([] {
                  // The umask set before hardening is the one recorded: 0666 & ~027 gives 0640 and
                  // 0777 & ~027 gives 0750, even after the umask is cleared to 0.
                  umask(027);
                  plat::HardenProcess();
                  // A dumpable flag of 0 means the process writes no core file.
                  if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) return 1;
                  umask(0);  // later changes do not count: the start value does
                  if (plat::DefaultFileMode() != 0640) return 2;
                  if (plat::DefaultExecutableMode() != 0750) return 3;
                  return 0;
              }),
              0);
}

TEST(Hardening, ModesFollowTheUmaskTheSystemReports) {
    // Each mask runs in its own child because the umask is process-wide. For example, 022 takes
    // 0666 to 0644 and 0777 to 0755.
    for (const auto& [mask, file, program] : {std::tuple<mode_t, unsigned, unsigned>{077, 0600, 0700},
                                              {022, 0644, 0755},
                                              {002, 0664, 0775}}) {
        // The values are copied by init-capture because a lambda capture cannot name a structured
        // binding before C++20.
        EXPECT_EQ(InChild([mask = mask, file = file, program = program] {
                      umask(mask);
                      return plat::DefaultFileMode() == file && plat::DefaultExecutableMode() == program ? 0 : 1;
                  }),
                  0)
            << std::oct << mask;
    }
}

TEST(Hardening, SecretPagesAreLeftOutOfCoreFilesAndWiped) {
    plat::SecretPages secret(100);
    ASSERT_NE(secret.Data(), nullptr);
    EXPECT_TRUE(secret.Excluded());
    // " dd" is the VmFlags marker Linux shows for pages kept out of core dumps.
    EXPECT_NE(VmFlagsOf(secret.Data()).find(" dd"), std::string::npos) << VmFlagsOf(secret.Data());
    const unsigned char* bytes = static_cast<const unsigned char*>(secret.Data());
    // Fresh secret pages must read as zero over all Size() bytes.
    for (size_t i = 0; i < secret.Size(); ++i) ASSERT_EQ(bytes[i], 0);
}

TEST(Hardening, KeepOutOfCoreDumpsMarksThePagesOfABuffer) {
    // The buffer spans several pages, and only the page holding the marked range, at offset 5000,
    // is checked.
    std::vector<char> buffer(3 * 4096 + 17, 'x');
    ASSERT_TRUE(plat::KeepOutOfCoreDumps(buffer.data() + 5000, 100));
    EXPECT_NE(VmFlagsOf(buffer.data() + 5000).find(" dd"), std::string::npos);
}

TEST(SystemReason, SaysWhyInTheSystemsWords) {
    EXPECT_EQ(plat::SystemReason(ENOSPC), "No space left on device");
    EXPECT_EQ(plat::SystemReason(EACCES), "Permission denied");
    // Error 0 gives an empty reason, and WithSystemReason then returns the message without a ": "
    // suffix.
    EXPECT_EQ(plat::SystemReason(0), "");
    EXPECT_EQ(plat::WithSystemReason("Couldn't create /x/a.enc", ENOSPC),
              "Couldn't create /x/a.enc: No space left on device");
    EXPECT_EQ(plat::WithSystemReason("Couldn't create /x/a.enc", 0), "Couldn't create /x/a.enc");
}

TEST(FailClosed, WithoutProcNoBareNameIsLoadedAndFilesAreOwnerOnly) {
    const int status = InChild([] {
        // A private mount namespace with an empty /proc; skipped where that is not allowed.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
        // Making every mount private keeps the tmpfs placed over /proc from reaching the rest of
        // the system.
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        // With /proc empty the program cannot find its own path: its folder must come back empty,
        // a bare library name must not load, and new files must fall back to owner-only 0600.
        if (mount("none", "/proc", "tmpfs", 0, nullptr) != 0) return 77;
        if (!plat::OwnFolder().empty()) return 1;
        if (plat::LoadLibrary("libc.so.6") != nullptr) return 2;
        if (plat::DefaultFileMode() != 0600) return 3;
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(status, 0);
}

}  // namespace
