// Destroying an original when the overwrite, the flush or the removal's close fails (the
// fault-injection library preloaded): the result is Failed with the system's reason, never
// Destroyed, and the file is still there to be destroyed again.
#include <errno.h>
#include <gtest/gtest.h>

#include <ostream>

#include "fault_control.h"
#include "platform/destroyfile.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

struct Fault {
    const char* spec;
    int error;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.spec; }

class DestroyFailure : public ::testing::TestWithParam<Fault> {};

TEST_P(DestroyFailure, IsReportedAndTheFileRemains) {
    ASSERT_TRUE(faultinject::Loaded()) << "the fault-injection library is not preloaded";
    const ScratchFolder scratch;
    const std::string path = scratch / "original.txt";
    ASSERT_TRUE(WriteFile(path, std::string(200000, 'o')));
    plat::DestroyResult result;
    {
        faultinject::ScopedFault fault(GetParam().spec, "original.txt");
        ASSERT_TRUE(fault.Armed());
        result = plat::DestroyFileByIdentity(path, plat::IdentityOfPath(path));
        EXPECT_EQ(faultinject::Hits(), 1);
    }
    EXPECT_EQ(result.outcome, plat::DestroyOutcome::Failed);
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_TRUE(PathExists(path));
    // Unfaulted, it goes (its identity taken afresh: the failed run may have changed it).
    EXPECT_EQ(plat::DestroyFileByIdentity(path, plat::IdentityOfPath(path)).outcome, plat::DestroyOutcome::Destroyed);
    EXPECT_FALSE(PathExists(path));
}

INSTANTIATE_TEST_SUITE_P(Faults, DestroyFailure,
                         ::testing::Values(Fault{"write:1:ENOSPC", ENOSPC}, Fault{"write:3:EIO", EIO},
                                           Fault{"fsync:1:EIO", EIO}, Fault{"fsync:2:EIO", EIO},
                                           Fault{"close:1:EIO", EIO}),
                         [](const ::testing::TestParamInfo<Fault>& test) {
                             std::string name = test.param.spec;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
