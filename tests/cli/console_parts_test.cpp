// The front-end's own parts: pass-phrase sources, the progress line, the outcome of a run
// and the path handling.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli_paths.h"
#include "exit_codes.h"
#include "passphrase_source.h"
#include "progress_bar.h"
#include "terminal.h"

namespace {

// A pipe whose write end has been filled with bytes and closed.
struct FilledPipe {
    // Every byte is written before anything reads, so a case longer than the pipe's capacity would
    // block here. Closing the write end at once lets the reader see end of file right after the
    // bytes.
    explicit FilledPipe(const std::string& bytes) {
        EXPECT_EQ(::pipe(fds), 0);
        EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fds[1]);
    }
    // Only the read end is left to close, because the constructor already closed the write end.
    ~FilledPipe() { ::close(fds[0]); }
    // Reads one byte at a time until read stops returning 1, which happens at end of file since
    // the write end is closed. It shows what a reader left behind.
    std::string Rest() const {
        std::string rest;
        char c;
        while (::read(fds[0], &c, 1) == 1) rest.push_back(c);
        return rest;
    }
    int fds[2] = {-1, -1};
};

struct FirstLineCase {
    std::string bytes;
    bool ok;
    std::string passPhrase;  // when ok
    std::string errorPart;   // when not
};

// Prints only the first 24 bytes of the input, so cases such as the 5000-byte line keep their
// failure messages short.
void PrintTo(const FirstLineCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.bytes.substr(0, 24)); }

class FirstLine : public ::testing::TestWithParam<FirstLineCase> {};

TEST_P(FirstLine, IsThePassPhrase) {
    FilledPipe pipe(GetParam().bytes);
    const PassPhraseAnswer a = ReadFirstLine(pipe.fds[0], "descriptor 9");
    if (GetParam().ok) {
        EXPECT_EQ(a.status, PassPhraseStatus::Ok) << a.error;
        EXPECT_EQ(a.passPhrase, GetParam().passPhrase);
    } else {
        EXPECT_EQ(a.status, PassPhraseStatus::Failed);
        EXPECT_NE(a.error.find(GetParam().errorPart), std::string::npos) << a.error;
        // The label given to ReadFirstLine must show up in the error, whatever the reason.
        EXPECT_NE(a.error.find("descriptor 9"), std::string::npos) << a.error;
    }
}

// The cases fix the rules: the line ends at the first newline, and a carriage return just before
// it is dropped while other trailing spaces stay. Tabs and UTF-8 bytes pass through, an empty
// first line fails even with later lines, and a NUL fails. The carriage return counts toward the
// limit: 4096 'y' then newline passes, yet 4096 'y' then CR is 4097 bytes and fails.
INSTANTIATE_TEST_SUITE_P(
    All, FirstLine,
    ::testing::Values(FirstLineCase{"secret\n", true, "secret", ""},
                      FirstLineCase{"secret", true, "secret", ""},
                      FirstLineCase{"two words \r\nsecond line\n", true, "two words ", ""},
                      FirstLineCase{"caf\xc3\xa9\tx\n", true, "caf\xc3\xa9\tx", ""},
                      FirstLineCase{"\nsecret\n", false, "", "empty"},
                      FirstLineCase{"", false, "", "empty"},
                      FirstLineCase{std::string("ab\0cd\n", 6), false, "", "NUL"},
                      FirstLineCase{std::string(5000, 'x') + "\n", false, "", "longer than"},
                      FirstLineCase{std::string(4096, 'y') + "\nz", true, std::string(4096, 'y'), ""},
                      FirstLineCase{std::string(4096, 'y') + "\r\n", false, "", "longer than"}));

// A file holding the bytes, opened for reading and removed at the end.
struct FilledFile {
    // mkstemp fills in the XXXXXX and opens the file. Unlinking at once removes the name, while
    // the descriptor keeps the data readable until the destructor closes it. The seek back to
    // offset 0 lets the reader start at the first byte.
    explicit FilledFile(const std::string& bytes) {
        char name[] = "/tmp/sealvane-line-XXXXXX";
        fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        ::unlink(name);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    }
    ~FilledFile() { ::close(fd); }
    int fd = -1;
};

// A file is read in blocks: the same answers, and the file left just after the line.
TEST_P(FirstLine, IsThePassPhraseInAFileToo) {
    FilledFile file(GetParam().bytes);
    const PassPhraseAnswer a = ReadFirstLine(file.fd, "descriptor 9");
    if (GetParam().ok) {
        EXPECT_EQ(a.status, PassPhraseStatus::Ok) << a.error;
        EXPECT_EQ(a.passPhrase, GetParam().passPhrase);
        // The expected offset is one past the first newline, or the whole length when there is
        // none. "secret\n" leaves 7, "secret" leaves 6, and 4096 'y' then "\nz" leaves 4097, so
        // the "z" stays for the next reader.
        const size_t lineEnd = GetParam().bytes.find('\n');
        EXPECT_EQ(::lseek(file.fd, 0, SEEK_CUR),
                  static_cast<off_t>(lineEnd == std::string::npos ? GetParam().bytes.size() : lineEnd + 1));
    } else {
        EXPECT_EQ(a.status, PassPhraseStatus::Failed);
        EXPECT_NE(a.error.find(GetParam().errorPart), std::string::npos) << a.error;
    }
}

TEST(FirstLine, ReadsNoFurtherThanTheLine) {
    // A pipe cannot be rewound, so the bytes after the newline must still be in it once the pass
    // phrase is read.
    FilledPipe pipe("secret\nfor the next reader\n");
    ASSERT_EQ(ReadFirstLine(pipe.fds[0], "d").passPhrase, "secret");
    EXPECT_EQ(pipe.Rest(), "for the next reader\n");
}

TEST(FirstLine, ABadDescriptorFailsWithTheReason) {
    // Descriptor 987 is taken to be closed in the test process, and the error must carry the
    // system's text for that.
    const PassPhraseAnswer a = ReadFirstLine(987, "descriptor 987");
    EXPECT_EQ(a.status, PassPhraseStatus::Failed);
    EXPECT_NE(a.error.find("Bad file descriptor"), std::string::npos) << a.error;
}

TEST(PassPhraseFile, IsReadOnceAndGivenForEveryQuestion) {
    char path[] = "/tmp/sealvane-pw-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    // The 12 bytes of "open sesame\n" plus the 8 of "ignored\n" make the 20 written; only the
    // first line becomes the pass phrase.
    ASSERT_EQ(::write(fd, "open sesame\nignored\n", 20), 20);
    ::close(fd);
    Terminal terminal;
    PassPhraseSource source(PassPhraseOrigin::File, path, -1, terminal);
    EXPECT_FALSE(source.Interactive());
    EXPECT_EQ(source.ForNewArchive().passPhrase, "open sesame");
    ::unlink(path);  // already read: the later questions need no file
    // Answered from the text read for the first question, as the file is gone by now.
    EXPECT_EQ(source.ForOpening().passPhrase, "open sesame");
}

TEST(PassPhraseFile, AMissingFileFailsNamingIt) {
    Terminal terminal;
    PassPhraseSource source(PassPhraseOrigin::File, "/nonexistent/pw.txt", -1, terminal);
    const PassPhraseAnswer a = source.ForOpening();
    EXPECT_EQ(a.status, PassPhraseStatus::Failed);
    EXPECT_NE(a.error.find("/nonexistent/pw.txt"), std::string::npos) << a.error;
}

TEST(PassPhraseDescriptor, IsReadFromThatDescriptor) {
    FilledPipe pipe("from a pipe\n");
    Terminal terminal;
    PassPhraseSource source(PassPhraseOrigin::Descriptor, "", pipe.fds[0], terminal);
    EXPECT_EQ(source.ForOpening().passPhrase, "from a pipe");
    // The pipe holds just one line and the first question drains it, so the second answer must
    // come from what was kept.
    EXPECT_EQ(source.ForOpening().passPhrase, "from a pipe");
}

TEST(ProgressLine, FitsTheWidthAndShowsThePercentage) {
    for (int columns : {20, 40, 80, 200}) {
        for (int percent : {-5, 0, 45, 100, 170}) {
            const std::string line = ProgressBar::Format("Encrypting..", "report.doc", percent, columns);
            // The bound is columns - 1 but never below 20: at 20 columns the line may take all 20
            // bytes.
            EXPECT_LE(line.size(), static_cast<size_t>(std::max(columns - 1, 20))) << columns;
            // The shown figure is clamped to 0..100, so -5 shows 0% and 170 shows 100%.
            const int shown = std::min(std::max(percent, 0), 100);
            EXPECT_NE(line.find(std::to_string(shown) + "%"), std::string::npos) << line;
        }
    }
    const std::string half = ProgressBar::Format("Encrypting..", "report.doc", 50, 80);
    EXPECT_EQ(half.rfind("Encrypting.. report.doc", 0), 0u) << half;
    const size_t open = half.find('['), close = half.find(']');
    ASSERT_NE(close, std::string::npos);
    const std::string bar = half.substr(open + 1, close - open - 1);
    // At 50 percent the filled part is half the bar, rounded down: a bar of 41 cells holds 20 '#'.
    EXPECT_EQ(static_cast<size_t>(std::count(bar.begin(), bar.end(), '#')), bar.size() / 2) << bar;
}

TEST(ProgressLine, KeepsTheEndOfALongNameAndNoControlCharacters) {
    // 300 'a', an escape sequence and a bell come before the name's end. The line must keep
    // "tail.txt", mark the cut with "..." and let neither control byte through.
    const std::string name = std::string(300, 'a') + "\x1b[2J\x07" + "tail.txt";
    const std::string line = ProgressBar::Format("Compressing...", name, 10, 60);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_EQ(line.find('\x07'), std::string::npos);
    EXPECT_NE(line.find("tail.txt"), std::string::npos) << line;
    EXPECT_NE(line.find("..."), std::string::npos) << line;
    // Newline, tab and DEL each become one '?'.
    EXPECT_EQ(PrintableText("a\nb\tc\x7f"), "a?b?c?");
}

TEST(ProgressLine, DrawsNothingWhenDisabled) {
    char* buffer = nullptr;
    size_t size = 0;
    // open_memstream collects the output in a growing buffer whose address and size are valid
    // after fclose; the buffer is then released with free.
    FILE* out = ::open_memstream(&buffer, &size);
    {
        // A disabled bar draws nothing for Begin, Set and End, yet PrintLine still writes the
        // message and a newline. The inner scope ends the bar before the stream is closed.
        ProgressBar bar(out, false, 80);
        bar.Begin();
        bar.Set("Extracting Files...", "a.txt", 30);
        bar.End();
        bar.PrintLine("sealvane: a message");
    }
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, size), "sealvane: a message\n");
    std::free(buffer);
}

TEST(Paths, NormalizedKeepsAFolderItsOwnName) {
    // A trailing slash, doubled slashes, "." and ".." are resolved so that the last part stays the
    // folder's own name. A ".." above the root stays at "/".
    EXPECT_EQ(NormalizedAbsolutePath("/data/docs/"), "/data/docs");
    EXPECT_EQ(NormalizedAbsolutePath("/data//docs/./"), "/data/docs");
    EXPECT_EQ(NormalizedAbsolutePath("/data/x/../docs"), "/data/docs");
    EXPECT_EQ(NormalizedAbsolutePath("/.."), "/");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // "." resolves to the current folder, and AbsolutePath joins a relative name to it with one
    // slash.
    EXPECT_EQ(NormalizedAbsolutePath("."), NormalizedAbsolutePath(cwd));
    EXPECT_EQ(AbsolutePath("a.enc"), std::string(cwd) + "/a.enc");
}

}  // namespace
