// The texts for a lock that cannot be used, a destruction that failed part-way and a
// failed system call on the write road: each names the file and the reason.
#include <errno.h>
#include <gtest/gtest.h>

#include "bindings/changemessages.h"

namespace {

TEST(ChangeTexts, NameTheFileAndTheReason) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {LockFailureText("/a/x.enc", "/a/.x.enc.lock", 0),
         "Couldn't lock /a/x.enc for the change:\n/a/.x.enc.lock is not a regular file"},
        {LockFailureText("/a/x.enc", "/a/.x.enc.lock", EACCES),
         "Couldn't lock /a/x.enc for the change:\n/a/.x.enc.lock: Permission denied"},
        {WithFileReason("Couldn't create valid encrypted file", "/a/.x.enc.k2.arctmp", ENOSPC),
         "Couldn't create valid encrypted file\n/a/.x.enc.k2.arctmp: No space left on device"},
        {WithFileReason("Couldn't create valid encrypted file", "/a/.x.enc.k2.arctmp", 0),
         "Couldn't create valid encrypted file"},
        {DestroyOutcomeText("/d/r.txt", plat::DestroyResult{plat::DestroyOutcome::Failed, ENOSPC, true}),
         "Error Occured:Couldn't delete /d/r.txt: No space left on device\nThe file left under that name is no "
         "longer the original; its data is safe in the archive."},
        {DestroyOutcomeText("/d/r.txt", plat::DestroyResult{plat::DestroyOutcome::Failed, EACCES, false}),
         "Error Occured:Couldn't delete /d/r.txt: Permission denied"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
