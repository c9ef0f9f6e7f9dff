// The exit code of a run from its typed result and the kinds of failure it reported, and
// the console callback that gathers both (in-process, no archive core).
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "console_callback.h"
#include "exit_codes.h"
#include "interrupt.h"
#include "progress_bar.h"
#include "terminal.h"

namespace {

struct ResultCase {
    OperationResult result;
    int code;
};

// Done gives 0, Partly and Failed both give 1, WrongPassPhrase gives 3, BadArchive gives 4 and
// Cancelled gives 5.
TEST(ExitCodeFor, EachResult) {
    const ResultCase cases[] = {
        {OperationResult::Done, 0},           {OperationResult::Partly, 1},
        {OperationResult::Failed, 1},         {OperationResult::WrongPassPhrase, 3},
        {OperationResult::BadArchive, 4},     {OperationResult::Cancelled, 5},
    };
    for (const ResultCase& c : cases) EXPECT_EQ(ExitCodeFor(c.result), c.code) << ResultName(c.result);
}

TEST(ExitCodeFor, EachFailureKind) {
    struct KindCase {
        FailureKind kind;
        int code;
    };
    // Only NotAnArchive, ArchiveDamaged and ArchiveEmpty map to 4; every other kind listed maps to
    // 1.
    const KindCase cases[] = {
        {FailureKind::ArchiveUnreadable, 1},       {FailureKind::NotAnArchive, 4},
        {FailureKind::ArchiveDamaged, 4},          {FailureKind::ArchiveEmpty, 4},
        {FailureKind::ArchiveChangedElsewhere, 1}, {FailureKind::ArchiveLocked, 1},
        {FailureKind::ArchiveTooLarge, 1},         {FailureKind::ArchiveFull, 1},
        {FailureKind::ArchiveNotWritten, 1},       {FailureKind::WorkFolderUnusable, 1},
        {FailureKind::WorkFolderFull, 1},          {FailureKind::LibraryUnusable, 1},
        {FailureKind::SourceUnreadable, 1},        {FailureKind::SourceChanged, 1},
        {FailureKind::DuplicateName, 1},           {FailureKind::UnstorableName, 1},
        {FailureKind::UnsafeName, 1},              {FailureKind::UnsafeFolder, 1},
        {FailureKind::FolderInTheWay, 1},          {FailureKind::LinkInPath, 1},
        {FailureKind::DestinationUnwritable, 1},   {FailureKind::DecodeFailed, 1},
        {FailureKind::OriginalNotDestroyed, 1},
    };
    for (const KindCase& c : cases) EXPECT_EQ(ExitCodeFor(c.kind), c.code) << FailureKindName(c.kind);
}

// A read the system refused is no damage of the archive.
TEST(ExitCodeFor, ADamagedReadWithASystemReasonIsAPlainFailure) {
    // The third field decides it. With 0 a damaged archive gives 4, and with a nonzero value the
    // same kind gives 1. A kind that already gives 1 stays at 1 with a nonzero value.
    EXPECT_EQ(ExitCodeFor(OperationFailure{FailureKind::ArchiveDamaged, "/a.enc", 0}), 4);
    EXPECT_EQ(ExitCodeFor(OperationFailure{FailureKind::ArchiveDamaged, "/a.enc", 5}), 1);
    EXPECT_EQ(ExitCodeFor(OperationFailure{FailureKind::DestinationUnwritable, "/out/a", 28}), 1);
}

// One whole run: the typed result, the failures it reported in order, and the expected code.
struct RunCase {
    const char* what;
    OperationResult result;
    std::vector<OperationFailure> reported;
    int code;
};

// Names each instance after its what text in the test output.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

class WholeRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(WholeRun, Code) {
    EXPECT_EQ(ExitCodeFor(GetParam().result, GetParam().reported), GetParam().code);
}

// The rows fix these rules. Done stays 0 whatever was reported. For Partly and Failed, a reported
// kind worth 4 wins over kinds worth 1, unless it carries a nonzero system reason. A reported
// damage leaves WrongPassPhrase at 3 and Cancelled at 5. With nothing reported, BadArchive gives 4
// and Failed gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeRun,
    ::testing::Values(
        RunCase{"done", OperationResult::Done, {}, 0},
        RunCase{"done_with_a_kept_original", OperationResult::Done, {{FailureKind::OriginalNotDestroyed, "", 0}}, 0},
        RunCase{"partly_one_file_unwritable", OperationResult::Partly, {{FailureKind::DestinationUnwritable, "", 0}}, 1},
        RunCase{"partly_one_entry_damaged", OperationResult::Partly,
                {{FailureKind::DestinationUnwritable, "", 0}, {FailureKind::ArchiveDamaged, "", 0}}, 4},
        RunCase{"failed_damaged_archive", OperationResult::Failed, {{FailureKind::ArchiveDamaged, "", 0}}, 4},
        RunCase{"failed_not_an_archive", OperationResult::Failed, {{FailureKind::NotAnArchive, "", 0}}, 4},
        RunCase{"failed_locked_archive", OperationResult::Failed, {{FailureKind::ArchiveLocked, "", 0}}, 1},
        RunCase{"failed_destination_full", OperationResult::Failed, {{FailureKind::DestinationUnwritable, "", 0}}, 1},
        RunCase{"failed_reading_the_archive", OperationResult::Failed, {{FailureKind::ArchiveDamaged, "/a.enc", 5}}, 1},
        RunCase{"failed_without_a_report", OperationResult::Failed, {}, 1},
        RunCase{"wrong_pass_phrase_stays", OperationResult::WrongPassPhrase, {{FailureKind::ArchiveDamaged, "", 0}}, 3},
        RunCase{"cancelled_over_damage", OperationResult::Cancelled, {{FailureKind::ArchiveDamaged, "", 0}}, 5},
        RunCase{"bad_archive_without_a_report", OperationResult::BadArchive, {}, 4}));

// Every code a run can end with is one that --help documents.
TEST(ExitCodeFor, EveryCodeIsDocumented) {
    const std::string table = ExitCodeTable();
    for (OperationResult r : {OperationResult::Done, OperationResult::Partly, OperationResult::Failed,
                              OperationResult::WrongPassPhrase, OperationResult::BadArchive,
                              OperationResult::Cancelled}) {
        // Each code must appear in the help table with two spaces on both sides, for example "  3
        // ".
        const std::string line = "  " + std::to_string(ExitCodeFor(r)) + "  ";
        EXPECT_NE(table.find(line), std::string::npos) << ResultName(r);
    }
}

// A console callback writing its lines into a temporary file instead of stderr.
class Console : public ::testing::Test {
protected:
    // Members start in declaration order, so out_ is opened before bar_ is built on it. The bar is
    // disabled at 80 columns, so only message lines land in the file.
    Console() : out_(std::tmpfile()), bar_(out_, false, 80) {}
    ~Console() override { std::fclose(out_); }
    // Flushes and rewinds before reading, so each call returns everything written since the
    // fixture started, not just the newest text.
    std::string Written() {
        std::fflush(out_);
        std::rewind(out_);
        std::string text;
        for (int c; (c = std::fgetc(out_)) != EOF;) text.push_back(static_cast<char>(c));
        return text;
    }
    CliRequest request_;
    Terminal terminal_;
    FILE* out_;
    ProgressBar bar_;
};

TEST_F(Console, ReportedKindsDecideTheCodeAndTheTextIsSaid) {
    ConsoleCallback console(request_, terminal_, bar_);
    EXPECT_EQ(console.ExitCode(OperationResult::Done), 0);
    // Only a report with text is said, with the "sealvane: " prefix; the second report has empty
    // text and writes nothing.
    console.Report({FailureKind::ArchiveDamaged, "/x/a.enc", 0}, "File had been corrupted");
    console.Report({FailureKind::DestinationUnwritable, "/out/b", 28}, "");
    // The damaged archive was reported with a zero third field, so it is worth 4. A Failed run
    // therefore ends with 4 even though the later report is worth 1, while Cancelled still gives
    // 5.
    EXPECT_EQ(console.ExitCode(OperationResult::Failed), 4);
    EXPECT_EQ(console.ExitCode(OperationResult::Cancelled), 5);
    const std::vector<OperationFailure> reported = console.Reported();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].kind, FailureKind::ArchiveDamaged);
    EXPECT_EQ(reported[1].path, "/out/b");
    EXPECT_EQ(Written(), "sealvane: File had been corrupted\n");
}

TEST_F(Console, ItsOwnFailureFailsADoneRun) {
    ConsoleCallback console(request_, terminal_, bar_);
    // Each line of a multi-line message gets its own "sealvane: " prefix. The message is not a
    // reported failure, yet it still turns a Done run into exit code 1.
    console.Fail("no file b.txt in a.enc\n('sealvane list' shows the names)");
    EXPECT_TRUE(console.Reported().empty()) << "not a failure of the operation";
    EXPECT_EQ(console.ExitCode(OperationResult::Done), 1);
    EXPECT_EQ(Written(), "sealvane: no file b.txt in a.enc\nsealvane: ('sealvane list' shows the names)\n");
}

TEST_F(Console, HeldTextsAreSaidOnlyWhenAsked) {
    ConsoleCallback console(request_, terminal_, bar_);
    // The text is held rather than written. SayHeldTexts writes it the first time and does not
    // repeat it, so the second call adds nothing.
    console.SayOnSuccess("file(s) exteracted successfully");
    EXPECT_EQ(Written(), "");
    console.SayHeldTexts();
    console.SayHeldTexts();  // said once
    EXPECT_EQ(Written(), "sealvane: file(s) exteracted successfully\n");
}

TEST_F(Console, OverwriteFollowsTheOption) {
    request_.overwrite = OverwriteOption::Overwrite;
    ConsoleCallback overwrite(request_, terminal_, bar_);
    EXPECT_TRUE(overwrite.AskOverwrite("/out/a.txt"));
    // The option is changed after construction and the next answer follows it, so the callback is
    // expected to read the request at the time it is asked.
    request_.overwrite = OverwriteOption::KeepExisting;
    EXPECT_FALSE(overwrite.AskOverwrite("/out/a.txt"));
    EXPECT_EQ(Written(), "") << "nothing asked, nothing said";
}

TEST_F(Console, WithoutATerminalAnExistingFileIsKeptAndSaid) {
    // Skipped on a terminal, where the question would be put to the user.
    if (terminal_.Available()) GTEST_SKIP() << "run from a terminal";
    ConsoleCallback console(request_, terminal_, bar_);
    // Without a terminal the answer is to keep the file. The run is not stopped, it still ends
    // with 0, and the escape byte in the path is printed as '?'.
    EXPECT_FALSE(console.AskOverwrite("/out/a\x1b.txt"));
    EXPECT_FALSE(console.Stopped());
    EXPECT_EQ(console.ExitCode(OperationResult::Done), 0);
    EXPECT_EQ(Written(), "sealvane: /out/a?.txt exists already; kept (--overwrite replaces existing files)\n");
}

TEST_F(Console, CancelledBeforeTheOperationIsCancelled) {
    ConsoleCallback console(request_, terminal_, bar_);
    // A cancel noted before any work turns even a Done result into 5.
    console.NoteCancelled();
    EXPECT_TRUE(console.Cancelled());
    EXPECT_EQ(console.ExitCode(OperationResult::Done), 5);
}

// Ctrl-C raises the stop flag of the callback alive at the time, and one made afterwards;
// a run it stopped ends cancelled, one that finished anyway ends well. The interrupt stays
// noted for the whole process, hence a child process.
TEST(ConsoleInterrupt, CtrlCRaisesTheStopFlag) {
    // Runs in a child process. Each failed check sets its own bit (1, 2, 4, 8, 16), so any failure
    // exits with at most 31 and only a clean pass exits with 42. _Exit ends the child without
    // running destructors or exit handlers.
    EXPECT_EXIT(
        {
            CliRequest request;
            Terminal terminal;
            ProgressBar bar(stderr, false, 80);
            InstallInterruptHandler();
            int status = 0;
            {
                ConsoleCallback console(request, terminal, bar);
                if (console.Stopped()) status |= 1;
                std::raise(SIGINT);
                if (!console.Stopped()) status |= 2;
                if (console.ExitCode(OperationResult::Done) != 0) status |= 4;
                if (console.ExitCode(OperationResult::Failed) != 5) status |= 8;
            }
            ConsoleCallback later(request, terminal, bar);
            if (!later.Stopped()) status |= 16;
            std::_Exit(status == 0 ? 42 : status);
        },
        ::testing::ExitedWithCode(42), "");
}

}  // namespace
