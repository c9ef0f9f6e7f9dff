// Where the pass phrase comes from: a file, a descriptor, the terminal (without echo, twice
// on create), and what happens when it is wrong or nowhere to be had.
#include <csignal>
#include <cstdio>

#include "sealvane_fixture.h"

namespace {

// Every test starts with a.enc holding a.txt of 700 text bytes. Its pass phrase is kPassPhrase, as
// the descriptor and terminal tests show by opening it with that.
class CliPassPhrase : public SealvaneTest {
protected:
    void SetUp() override {
        SealvaneTest::SetUp();
        Write("a.txt", TextBytes(700));
        CreateArchive("a.enc", {"a.txt"});
    }
    // list with the pass phrase on descriptor fd.
    ProcessResult ListWithDescriptor(int fd, const std::string& bytes) {
        ProcessSpec spec;
        spec.args = {"list", "--passphrase-fd", std::to_string(fd), "a.enc"};
        if (fd == 0)
            spec.stdinData = bytes;
        else
            spec.extraInputs[fd] = bytes;
        return Run(spec);
    }
};

TEST_F(CliPassPhrase, FromADescriptor) {
    // Standard input and two higher descriptors must all work. A listing line begins with the name
    // and then the algorithm, so a match at position 0 proves a.txt was read back.
    for (int fd : {0, 3, 9}) {
        const ProcessResult r = ListWithDescriptor(fd, std::string(kPassPhrase) + "\n");
        EXPECT_EQ(r.exitCode, 0) << "fd " << fd << ": " << r.err;
        EXPECT_EQ(r.out.rfind("a.txt\t3DES", 0), 0u) << r.out;
    }
    // Only the first line counts; no line end at all is fine too.
    EXPECT_EQ(ListWithDescriptor(3, std::string(kPassPhrase) + "\nsomething else\n").exitCode, 0);
    EXPECT_EQ(ListWithDescriptor(3, kPassPhrase).exitCode, 0);
}

TEST_F(CliPassPhrase, FromAFileWithAnyLineEnd) {
    // No line end, LF, CRLF and a second line all open the archive, so a trailing CR is dropped
    // along with the line end.
    for (const std::string& ending : std::vector<std::string>{"", "\n", "\r\n", "\nsecond line"}) {
        Write("pw2", kPassPhrase + ending);
        const ProcessResult r = Run({"list", "--passphrase-file", Path("pw2"), "a.enc"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    // Trailing spaces belong to the pass phrase.
    Write("pw2", std::string(kPassPhrase) + " \n");
    // The space is kept, so the pass phrase no longer matches and the run ends with the
    // wrong-pass-phrase code 3.
    EXPECT_EQ(Run({"list", "--passphrase-file", Path("pw2"), "a.enc"}).exitCode, 3);
}

TEST_F(CliPassPhrase, AWrongOneFailsAtOnceWithItsOwnCode) {
    Write("wrong", "not it\n");
    // Snapshot of the whole test folder, since extract runs here without -o and could write beside
    // the archive.
    const std::vector<std::string> before = Snapshot("");
    for (const std::string& command : std::vector<std::string>{"list", "extract", "remove", "add"}) {
        std::vector<std::string> args = {command, "--passphrase-file", Path("wrong"), "a.enc"};
        // remove and add are given a path argument, so the pass phrase check is what they fail on
        // rather than a missing argument.
        if (command == "remove") args.push_back("a.txt");
        if (command == "add") args.push_back("pw");
        const ProcessResult r = Run(args);
        EXPECT_EQ(r.exitCode, 3) << command << ": " << r.err;
        // Compared whole: one line, the same for every command, and nothing on standard output.
        EXPECT_EQ(r.err, "sealvane: Sorry,Incorrect passphrase\n") << command;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(Snapshot(""), before) << "nothing was extracted, added or removed";
}

TEST_F(CliPassPhrase, NoTerminalAndNoOptionFailsInsteadOfWaiting) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", "a.enc"}, {"extract", "-o", "out", "a.enc"},
          {"create", "b.enc", "a.txt"}, {"add", "a.enc", "pw"}, {"remove", "a.enc", "a.txt"}}) {
        ProcessSpec spec;
        spec.args = args;
        // The 20-second timeout turns a run that waits for input into a failed test instead of a
        // hang.
        spec.newSession = true;  // no controlling terminal, standard input /dev/null
        spec.timeoutSeconds = 20;
        const ProcessResult r = Run(spec);
        // Each command must fail with code 1 and point to --passphrase-file as the way out.
        EXPECT_EQ(r.exitCode, 1) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("no terminal to ask for the pass phrase"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--passphrase-file"), std::string::npos) << r.err;
    }
    // Neither the create nor the extract left anything behind.
    EXPECT_FALSE(Exists("b.enc"));
    EXPECT_FALSE(Exists("out"));
}

TEST_F(CliPassPhrase, EmptyMissingOrUnreadableSourcesFail) {
    // A file holding only a line end counts as empty: code 1, not the wrong-pass-phrase code 3.
    Write("empty", "\n");
    ProcessResult r = Run({"list", "--passphrase-file", Path("empty"), "a.enc"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is empty"), std::string::npos) << r.err;

    // The missing path must appear in the message, and create must not leave a half-made b.enc.
    r = Run({"create", "--passphrase-file", Path("nowhere/pw"), "b.enc", "a.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("nowhere/pw"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists("b.enc"));

    // Descriptor 42 is not open in the child, and the message must name it.
    r = Run({"list", "--passphrase-fd", "42", "a.enc"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("descriptor 42"), std::string::npos) << r.err;
}

TEST_F(CliPassPhrase, CtrlCWhileWaitingForTheDescriptorCancels) {
    // A pipe whose writer never writes: only Ctrl-C ends the wait.
    int fds[2];
    // The test keeps the write end open until the run ends, so the child never sees end of input
    // on descriptor 3.
    ASSERT_EQ(::pipe(fds), 0);
    ProcessSpec spec;
    spec.args = {"create", "--passphrase-fd", "3", "b.enc", "a.txt"};
    spec.passDescriptors[3] = fds[0];
    int ticks = 0;
    // SIGINT is sent on the 60th call of whileRunning, once the child is waiting on the pipe.
    spec.whileRunning = [&ticks](pid_t pid) {
        if (++ticks == 60) ::kill(pid, SIGINT);
    };
    const ProcessResult r = Run(spec);
    ::close(fds[0]);
    ::close(fds[1]);
    // Code 5 is the cancelled code, the same one the terminal tests expect for Ctrl-C and end of
    // input.
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_FALSE(Exists("b.enc"));
}

// The terminal: prompts on it, nothing typed is shown, twice on create.
class CliTerminal : public CliPassPhrase {
protected:
    // Each exchange pairs the text to wait for on the terminal with what is then typed. Checking
    // that every exchange was played catches a prompt that never appeared.
    ProcessResult RunOnTerminal(const std::vector<std::string>& args,
                                const std::vector<ProcessSpec::Exchange>& dialogue) {
        ProcessSpec spec;
        spec.args = args;
        spec.terminal = true;
        spec.dialogue = dialogue;
        spec.timeoutSeconds = 30;
        ProcessResult r = Run(spec);
        EXPECT_EQ(r.exchangesPlayed, dialogue.size()) << r.terminalOutput;
        return r;
    }
};

// create asks "Enter Pass phrase: " and then "Confirm Pass phrase: ", while list asks "Enter
// Pass-phrase: " with a hyphen; the texts are matched exactly.
TEST_F(CliTerminal, CreateAsksTwiceWithoutEchoAndListAsksOnce) {
    const std::string secret = "typed only here";
    ProcessResult r = RunOnTerminal({"create", "t.enc", "a.txt"},
                                    {{"Enter Pass phrase: ", secret + "\n"}, {"Confirm Pass phrase: ", secret + "\n"}});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.terminalOutput;
    // The typed text never shows in the terminal output, so echo was off while it was read.
    EXPECT_EQ(r.terminalOutput.find(secret), std::string::npos) << "echoed: " << r.terminalOutput;

    r = RunOnTerminal({"list", "t.enc"}, {{"Enter Pass-phrase: ", secret + "\n"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.terminalOutput.find(secret), std::string::npos);
    EXPECT_EQ(r.out.rfind("a.txt\t3DES", 0), 0u) << r.out;
}

TEST_F(CliTerminal, DifferingPassPhrasesAreAskedAgain) {
    // After "one" and "two" differ, a message containing "differ" appears, both prompts come
    // again, and "three" is what the archive keeps, as the list with pw3 proves.
    const ProcessResult r = RunOnTerminal({"create", "t.enc", "a.txt"},
                                          {{"Enter Pass phrase: ", "one\n"},
                                           {"Confirm Pass phrase: ", "two\n"},
                                           {"differ", ""},
                                           {"Enter Pass phrase: ", "three\n"},
                                           {"Confirm Pass phrase: ", "three\n"}});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.terminalOutput;
    Write("pw3", "three\n");
    EXPECT_EQ(Run({"list", "--passphrase-file", Path("pw3"), "t.enc"}).exitCode, 0);
}

TEST_F(CliTerminal, ThreeWrongAttemptsOnTheTerminal) {
    // Three wrong answers: two retry messages, then the final one and code 3.
    const ProcessResult r = RunOnTerminal({"list", "a.enc"}, {{"Enter Pass-phrase: ", "x\n"},
                                                             {"Enter Pass-phrase: ", "y\n"},
                                                             {"Enter Pass-phrase: ", "z\n"}});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.err,
              "sealvane: Incorrect passphrase,Please try again\n"
              "sealvane: Incorrect passphrase,Please try again\n"
              "sealvane: Sorry,Incorrect passphrase\n");
}

TEST_F(CliTerminal, RightAtTheSecondAttempt) {
    const ProcessResult r = RunOnTerminal({"list", "a.enc"}, {{"Enter Pass-phrase: ", "x\n"},
                                                             {"Enter Pass-phrase: ", std::string(kPassPhrase) + "\n"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("a.txt\t", 0), 0u) << r.out;
}

TEST_F(CliTerminal, EndOfInputOrCtrlCAtThePromptCancels) {
    // "\x04" is Ctrl-D (end of input) and "\x03" is Ctrl-C. Both end the run with code 5, and
    // create leaves no t.enc.
    ProcessResult r = RunOnTerminal({"list", "a.enc"}, {{"Enter Pass-phrase: ", "\x04"}});
    EXPECT_EQ(r.exitCode, 5) << r.err;
    r = RunOnTerminal({"create", "t.enc", "a.txt"}, {{"Enter Pass phrase: ", "\x03"}});
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_FALSE(Exists("t.enc"));

    // The same at the yes/no questions: nothing is replaced, and the run counts as cancelled.
    Write("out/a.txt", "old a");
    // out/a.txt already exists, so extract asks before replacing it; end of input there keeps "old
    // a".
    r = RunOnTerminal({"extract", "--passphrase-file", PassFile(), "-o", "out", "a.enc"},
                      {{"Overwrite existing file? ", "\x04"}});
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(Read("out/a.txt"), "old a");
    const std::string archive = Read("a.enc");
    // Creating onto the existing a.enc asks "Replace it? "; end of input leaves its bytes
    // unchanged.
    r = RunOnTerminal({"create", "--passphrase-file", PassFile(), "a.enc", "a.txt"}, {{"Replace it? ", "\x04"}});
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_EQ(Read("a.enc"), archive);
}

// End of input at the first of several questions stops the run there: no further question,
// no further file written, for every file and for named files.
TEST_F(CliTerminal, EndOfInputAtAnOverwriteQuestionStopsBeforeTheNextFile) {
    Write("b.txt", "bee");
    Write("c.txt", "sea");
    CreateArchive("three.enc", {"a.txt", "b.txt", "c.txt"});
    // Each pass resets out: a and b exist, c does not (std::remove ignores a missing file). Only
    // one question may appear, and c.txt, which needs no question, must still not be written.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named files" : "every file");
        Write("out/a.txt", "old a");
        Write("out/b.txt", "old b");
        std::remove(Path("out/c.txt").c_str());
        std::vector<std::string> args = {"extract", "--passphrase-file", PassFile(), "-o", "out", "three.enc"};
        if (named) args.insert(args.end(), {"a.txt", "b.txt", "c.txt"});
        const ProcessResult r = RunOnTerminal(args, {{"Overwrite existing file? ", "\x04"}});
        EXPECT_EQ(r.exitCode, 5) << r.terminalOutput;
        size_t questions = 0;
        for (size_t at = r.terminalOutput.find("Overwrite existing file?"); at != std::string::npos;
             at = r.terminalOutput.find("Overwrite existing file?", at + 1))
            ++questions;
        EXPECT_EQ(questions, 1u) << r.terminalOutput;
        EXPECT_EQ(Read("out/a.txt"), "old a");
        EXPECT_EQ(Read("out/b.txt"), "old b");
        EXPECT_FALSE(Exists("out/c.txt"));
    }
}

TEST_F(CliTerminal, OverwriteQuestionIsAskedPerFile) {
    Write("b.txt", "bee");
    CreateArchive("two.enc", {"a.txt", "b.txt"});
    Write("out/a.txt", "old a");
    Write("out/b.txt", "old b");
    // Answers go in archive order: "n" keeps a.txt, "y" replaces b.txt.
    const ProcessResult r = RunOnTerminal(
        {"extract", "--passphrase-file", PassFile(), "-o", "out", "two.enc"},
        {{"Overwrite existing file? ", "n\n"}, {"Overwrite existing file? ", "y\n"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Entries are extracted in archive order: a.txt is asked first.
    EXPECT_EQ(Read("out/a.txt"), "old a");
    EXPECT_EQ(Read("out/b.txt"), "bee");
}

TEST_F(CliTerminal, ListPrintsAHeaderOnlyOnATerminal) {
    ProcessSpec spec;
    spec.args = {"list", "--passphrase-file", PassFile(), "a.enc"};
    spec.terminal = true;
    // Only with standard output on the terminal does list print the header line; piped, the first
    // line is a.txt.
    spec.stdoutOnTerminal = true;
    const ProcessResult r = Run(spec);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The terminal turns line ends into "\r\n".
    EXPECT_EQ(r.terminalOutput.rfind("NAME\tALGORITHM\tCOMPRESSED\tSIZE\tDELETE-ORIGINAL\r\na.txt\t3DES\tyes\t", 0), 0u)
        << r.terminalOutput;
    const ProcessResult piped = Run({"list", "--passphrase-file", PassFile(), "a.enc"});
    EXPECT_EQ(piped.out.rfind("a.txt\t3DES\tyes\t", 0), 0u) << piped.out;
}

TEST_F(CliTerminal, ProgressBarOnlyWhenStderrIsATerminal) {
    // 6 MiB (6 << 20 bytes), large enough for the bar to be drawn.
    Write("big.bin", PatternBytes(6u << 20, 3));
    ProcessSpec spec;
    spec.args = {"create", "--passphrase-file", PassFile(), "b.enc", "big.bin"};
    spec.terminal = true;
    spec.stderrOnTerminal = true;
    const ProcessResult r = Run(spec);
    ASSERT_EQ(r.exitCode, 0) << r.terminalOutput;
    const std::string& shown = r.terminalOutput;
    EXPECT_NE(shown.find("big.bin"), std::string::npos) << shown;
    EXPECT_NE(shown.find("%"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\x1b[K"), std::string::npos) << "the bar is erased at the end: " << shown;
    // Every drawing of the bar fits the 100 columns of the terminal.
    size_t start = 0;
    // Every '\r' starts one drawing, running to the next CR or LF. Start moves on by one so each
    // '\r' is checked, and every drawing must stay under 100 characters.
    while ((start = shown.find('\r', start)) != std::string::npos) {
        const size_t end = shown.find_first_of("\r\n", start + 1);
        const std::string line = shown.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        EXPECT_LT(line.size(), 100u) << line;
        start = start + 1;
    }
    // Piped: no bar at all.
    const ProcessResult piped = Run({"extract", "--passphrase-file", PassFile(), "-o", "out", "b.enc"});
    EXPECT_EQ(piped.exitCode, 0);
    // With standard error piped, extract writes nothing there at all.
    EXPECT_EQ(piped.err, "");
}

}  // namespace
