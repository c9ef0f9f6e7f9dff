// The texts for faults of changing an archive and destroying originals: each names the
// file and gives the system's reason where a system call failed.
#include <errno.h>
#include <gtest/gtest.h>

#include "archive/selfextractor.h"
#include "bindings/changemessages.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

using plat::DestroyOutcome;

// Each row pairs an outcome and an errno value with the exact text for /d/r.txt. Destroyed gives
// the empty string, and the four refusals give a sentence with no reason. Missing and Failed add
// the system's text for the error after the path, except Failed with error 0, whose text ends at
// the path.
TEST(ChangeMessages, DestroyOutcomesAreToldWithTheFileAndReason) {
    const struct {
        DestroyOutcome outcome;
        int error;
        const char* expected;
    } cases[] = {
        {DestroyOutcome::Destroyed, 0, ""},
        {DestroyOutcome::OtherLinksRemain, 0, "/d/r.txt has other links; its data was not overwritten"},
        {DestroyOutcome::Changed, 0, "/d/r.txt was changed after it was archived; it was not deleted"},
        {DestroyOutcome::NotOwned, 0, "/d/r.txt belongs to another user; it was not deleted"},
        {DestroyOutcome::NotRegularFile, 0, "/d/r.txt is not a regular file; it was not deleted"},
        {DestroyOutcome::Missing, ENOENT, "Error Occured:Couldn't delete /d/r.txt: No such file or directory"},
        {DestroyOutcome::Failed, EROFS, "Error Occured:Couldn't delete /d/r.txt: Read-only file system"},
        {DestroyOutcome::Failed, 0, "Error Occured:Couldn't delete /d/r.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DestroyOutcomeText("/d/r.txt", plat::DestroyResult{c.outcome, c.error}), c.expected);
}

// The busy and changed texts name only the archive; the unreadable text adds the system's reason
// for the errno it is given, here EACCES.
TEST(ChangeMessages, ArchiveTexts) {
    EXPECT_EQ(ArchiveBusyText("/a/x.enc"), "/a/x.enc is being changed by another program; try again");
    EXPECT_EQ(ArchiveChangedText("/a/x.enc"),
              "/a/x.enc was changed by another program since it was opened; open it again");
    EXPECT_EQ(UnreadableArchiveText("/a/x.enc", EACCES), "Couldn't read /a/x.enc: Permission denied");
}

TEST(ChangeMessages, AWriterFailureNamesTheMissingStubOrTheReason) {
    const ScratchFolder scratch;
    ASSERT_TRUE(WriteFile(scratch / "entry", "data"));
    CPayloadArchive archive;
    ASSERT_TRUE(archive.AddEntry(scratch / "entry", 0));
    const uint8_t fingerprint[16] = {}, wrapped[32] = {};
    const std::string target = scratch / "x.exe";
    // Nothing is ever written at pindrel10.exe in the scratch folder, so the stub copy fails and
    // the archive records ARCHIVE_STUB_COPY_FAILED, whose text names that stub as missing.
    ASSERT_EQ(archive.CreateSelfDecryptingFile(scratch / "pindrel10.exe", target, fingerprint, wrapped),
              ARCHIVE_STUB_COPY_FAILED);
    EXPECT_EQ(ArchiveWriteFailureText(target, archive), "Couldn't create " + target + ":\n" +
                                                            scratch / "pindrel10.exe" + " is missing");
    // The parent folders do not exist, so creating the file fails with ENOENT and the text ends
    // with the system's reason instead of naming a stub.
    ASSERT_EQ(archive.CreateArchiveFile(scratch / "no/such/folder/a.enc", fingerprint, wrapped), ARCHIVE_FILE_ERROR);
    EXPECT_EQ(ArchiveWriteFailureText(scratch / "no/such/folder/a.enc", archive),
              "Couldn't create " + scratch / "no/such/folder/a.enc" + ": No such file or directory");
}

}  // namespace
