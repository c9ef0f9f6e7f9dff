// The window and the command line say the same text for the same failure: one fixture of
// failures told to the main program's reports, once on the scripted window host and once
// on the console (its lines on a captured stream).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console_callback.h"
#include "console_change.h"
#include "console_extraction.h"
#include "console_host.h"
#include "console_opening.h"
#include "passphrase_source.h"
#include "progress_bar.h"
#include "scripted_uihost.h"
#include "terminal.h"

namespace {

// The console's lines for one run, read back from a memory stream.
class CapturedConsole {
public:
    // open_memstream may return null; the destructor therefore checks out_ before closing, while
    // the buffer is freed either way.
    CapturedConsole() : out_(::open_memstream(&buffer_, &size_)) {}
    ~CapturedConsole() {
        if (out_) std::fclose(out_);
        // The memstream buffer belongs to the caller and is freed only after fclose, because
        // closing can still write the final bytes into it.
        std::free(buffer_);
    }
    FILE* Stream() { return out_; }
    std::string Text() {
        // buffer_ and size_ change only when the stream is flushed or closed, so without this
        // flush the text could miss what the console last printed.
        std::fflush(out_);
        return std::string(buffer_, size_);
    }

private:
    // buffer_ and size_ are declared before out_, so their initializers run first and cannot
    // overwrite what open_memstream stored in them.
    char* buffer_ = nullptr;
    size_t size_ = 0;
    FILE* out_;
};

// What the console prints for the window's message texts: "sealvane: " before each non-empty line.
std::string AsConsoleLines(const std::vector<std::string>& texts) {
    // Each text is split at '\n'. Empty lines in the middle are dropped, but the last piece is
    // always written. For "A folder is in the way; the file was not extracted:\n/out/docs/a.txt"
    // this gives two prefixed lines. A text ending in '\n' would add a final "sealvane: " line.
    std::string lines;
    for (const std::string& text : texts) {
        size_t start = 0;
        for (;;) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!line.empty() || end == std::string::npos) lines += "sealvane: " + line + "\n";
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return lines;
}

// Members are built in declaration order and each one refers to earlier ones: bar writes to
// captured's stream, console holds request, terminal and bar, and host holds console, passPhrase
// and bar. Reordering them would hand over objects that are not yet built.
struct Console {
    CapturedConsole captured;
    CliRequest request;
    Terminal terminal;
    ProgressBar bar{captured.Stream(), false, 80};
    ConsoleCallback console{request, terminal, bar};
    PassPhraseSource passPhrase{PassPhraseOrigin::File, "/nonexistent", -1, terminal};
    ConsoleHost host{console, passPhrase, bar};
};

const OperationFailure kExtractionFailures[] = {
    {FailureKind::UnsafeName, "..\\evil.txt", 0},
    {FailureKind::FolderInTheWay, "/out/docs/a.txt", 0},
    {FailureKind::DestinationUnwritable, "/out/b.txt", 28},
    {FailureKind::ArchiveUnreadable, "/in/a.enc", 5},
    {FailureKind::ArchiveChangedElsewhere, "/in/a.enc", 0},
};

// The same failures go to both reports in the same order. The window must show one message per
// failure, and the console's captured output must be those messages prefixed line by line.
TEST(SharedTexts, ExtractionFailuresReadTheSameInTheWindowAndOnTheConsole) {
    ScriptedUiHost window;
    ExtractionReport windowReport(window, true);
    Console console;
    ConsoleExtraction consoleReport(console.console, console.host, 1, false);
    for (const OperationFailure& failure : kExtractionFailures) {
        windowReport.Failed(failure);
        consoleReport.Failed(failure);
    }
    const std::vector<std::string> texts = window.MessageTexts();
    ASSERT_EQ(texts.size(), std::size(kExtractionFailures));
    EXPECT_EQ(texts[1], "A folder is in the way; the file was not extracted:\n/out/docs/a.txt");
    EXPECT_EQ(console.captured.Text(), AsConsoleLines(texts));
    // The console keeps every kind for its exit code.
    EXPECT_EQ(console.console.Reported().size(), std::size(kExtractionFailures));
}

TEST(SharedTexts, OpeningAndRemovalFailuresReadTheSameInTheWindowAndOnTheConsole) {
    ScriptedUiHost window;
    Console console;
    {
        OpeningReport windowOpening(window);
        ConsoleOpening consoleOpening(console.console, console.host, console.passPhrase);
        // Both reports are cast to the shared OpenCallback interface so a single list can drive
        // each one through the identical sequence of calls.
        for (OpenCallback* report : {static_cast<OpenCallback*>(&windowOpening), static_cast<OpenCallback*>(&consoleOpening)}) {
            report->Entering(OpenStep::Tail);
            report->Failed({FailureKind::NotAnArchive, "/in/a.enc", 0});
            report->Failed({FailureKind::ArchiveUnreadable, "/in/a.enc", 5});
            report->WrongPassPhrase(1, 3);
            report->WrongPassPhrase(3, 3);
        }
    }
    RemovalReport windowRemoval(window, ChangeTarget{"/in/a.enc", true, nullptr});
    ConsoleRemoval consoleRemoval(console.console, console.host, "/in/a.enc");
    for (ChangeCallback* report : {static_cast<ChangeCallback*>(&windowRemoval), static_cast<ChangeCallback*>(&consoleRemoval)}) {
        report->Entering(ChangeStep::Lock);
        report->Failed({FailureKind::ArchiveLocked, "/in/a.enc", 0});
        report->Entering(ChangeStep::Write);
        report->Failed({FailureKind::ArchiveEmpty, "/in/a.enc", 0});
    }
    const std::vector<std::string> texts = window.MessageTexts();
    // Six texts come out of eight calls: the Entering calls add none, so they are the two opening
    // failures, the two wrong pass-phrase calls and the two removal failures, in that order.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Not a valid Encrypted File");
    // Attempt 1 of 3 and attempt 3 of 3 are expected to read differently, as a retry prompt and as
    // a final refusal.
    EXPECT_EQ(texts[2], "Incorrect passphrase,Please try again");
    EXPECT_EQ(texts[3], "Sorry,Incorrect passphrase");
    EXPECT_EQ(texts[5], "An archive must keep at least one file: /in/a.enc was left unchanged.");
    EXPECT_EQ(console.captured.Text(), AsConsoleLines(texts));
}

}  // namespace
