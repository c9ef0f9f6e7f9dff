// The command-line parser: every command's operands and options, and the usage errors.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

// Takes the arguments by value and hands them to the parser; they start with the command, without
// a program name.
ParsedCommandLine Parse(std::vector<std::string> args) {
    return ParseCommandLine(args);
}

// With only an archive and paths, create uses 3DES, compresses, asks before overwriting, reads the
// pass phrase from the terminal and keeps the originals.
TEST(CommandLine, CreateTakesTheDefaultsOfANewRow) {
    const ParsedCommandLine p = Parse({"create", "a.enc", "f1", "dir"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.request.command, CliCommand::Create);
    EXPECT_EQ(p.request.archive, "a.enc");
    EXPECT_EQ(p.request.operands, (std::vector<std::string>{"f1", "dir"}));
    EXPECT_EQ(p.request.algorithm, "3DES");
    EXPECT_TRUE(p.request.compress);
    EXPECT_FALSE(p.request.deleteOriginals);
    EXPECT_EQ(p.request.passPhraseOrigin, PassPhraseOrigin::Terminal);
    EXPECT_EQ(p.request.overwrite, OverwriteOption::Ask);
}

// The algorithm as typed after the option, and the text the request must hold for it.
struct AlgorithmCase {
    const char* given;
    const char* rowText;  // "" = not encrypted
};

void PrintTo(const AlgorithmCase& c, std::ostream* os) { *os << c.given; }

class AlgorithmOption : public ::testing::TestWithParam<AlgorithmCase> {};

// Checks the separate and the joined "=value" form, with create and with add, so both spellings
// must map the same way.
TEST_P(AlgorithmOption, MapsToTheRowAlgorithmText) {
    const ParsedCommandLine separate = Parse({"create", "--algorithm", GetParam().given, "a.enc", "f"});
    ASSERT_TRUE(separate.ok) << separate.error;
    EXPECT_EQ(separate.request.algorithm, GetParam().rowText);
    const ParsedCommandLine joined = Parse({"add", std::string("--algorithm=") + GetParam().given, "a.enc", "f"});
    ASSERT_TRUE(joined.ok) << joined.error;
    EXPECT_EQ(joined.request.algorithm, GetParam().rowText);
}

// The cases show that case does not matter (des-x gives DES-X) and that none and NULL both mean no
// encryption, held as empty text.
INSTANTIATE_TEST_SUITE_P(All, AlgorithmOption,
                         ::testing::Values(AlgorithmCase{"DES", "DES"}, AlgorithmCase{"DES-X", "DES-X"},
                                           AlgorithmCase{"3DES", "3DES"}, AlgorithmCase{"2DES", "2DES"},
                                           AlgorithmCase{"none", ""}, AlgorithmCase{"des-x", "DES-X"},
                                           AlgorithmCase{"NULL", ""}));

// Options after the operands still take effect; after "--" every argument, including "--odd-name"
// and "-", is an operand.
TEST(CommandLine, OptionsMayFollowOperandsAndDoubleDashEndsThem) {
    const ParsedCommandLine p =
        Parse({"create", "a.enc", "f1", "--no-compress", "--delete-originals", "--", "--odd-name", "-"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.request.compress);
    EXPECT_TRUE(p.request.deleteOriginals);
    EXPECT_EQ(p.request.operands, (std::vector<std::string>{"f1", "--odd-name", "-"}));
}

// The file form keeps the path as given; the descriptor form given as "=7" is parsed into the
// number 7.
TEST(CommandLine, PassPhraseSources) {
    const ParsedCommandLine file = Parse({"list", "--passphrase-file", "pw.txt", "a.enc"});
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(file.request.passPhraseOrigin, PassPhraseOrigin::File);
    EXPECT_EQ(file.request.passPhraseFile, "pw.txt");
    const ParsedCommandLine fd = Parse({"remove", "--passphrase-fd=7", "a.enc", "x"});
    ASSERT_TRUE(fd.ok) << fd.error;
    EXPECT_EQ(fd.request.passPhraseOrigin, PassPhraseOrigin::Descriptor);
    EXPECT_EQ(fd.request.passPhraseFd, 7);
}

// For extract the first operand is the archive, here one named .exe, and the rest are names to
// extract; without -o the output folder is "." and no names means everything.
TEST(CommandLine, ExtractOptions) {
    const ParsedCommandLine p = Parse({"extract", "-o", "out", "--keep-existing", "a.exe", "docs/a.txt"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.request.outputFolder, "out");
    EXPECT_EQ(p.request.overwrite, OverwriteOption::KeepExisting);
    EXPECT_EQ(p.request.operands, (std::vector<std::string>{"docs/a.txt"}));
    const ParsedCommandLine all = Parse({"extract", "--overwrite", "a.enc"});
    ASSERT_TRUE(all.ok) << all.error;
    EXPECT_EQ(all.request.outputFolder, ".");
    EXPECT_EQ(all.request.overwrite, OverwriteOption::Overwrite);
    EXPECT_TRUE(all.request.operands.empty());
}

// Help is recognised as the first argument, as the word help, after the command and even after
// operands.
TEST(CommandLine, HelpAndVersionAnywhere) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"help"}, {"extract", "--help"}, {"create", "a.enc", "-h"}}) {
        const ParsedCommandLine p = Parse(args);
        ASSERT_TRUE(p.ok) << args[0];
        EXPECT_EQ(p.request.command, CliCommand::Help) << args[0];
    }
    const ParsedCommandLine v = Parse({"--version"});
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.request.command, CliCommand::Version);
}

struct UsageErrorCase {
    std::vector<std::string> args;
    const char* errorPart;  // a piece of the message
};

// Each argument is printed in brackets so an empty one stays visible: {"create", "", "f"} prints
// [create][][f].
void PrintTo(const UsageErrorCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << '[' << a << ']';
}

class UsageError : public ::testing::TestWithParam<UsageErrorCase> {};

// Only a piece of the message is checked, so each case holds the words that tell its error apart
// from the others.
TEST_P(UsageError, IsRefusedWithAMessage) {
    const ParsedCommandLine p = Parse(GetParam().args);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.error.find(GetParam().errorPart), std::string::npos) << p.error;
}

// The descriptor cases cover a negative number, trailing characters and an eleven-digit number;
// "does not apply" covers options given to a command that takes no such option.
INSTANTIATE_TEST_SUITE_P(
    All, UsageError,
    ::testing::Values(
        UsageErrorCase{{}, "no command"},
        UsageErrorCase{{"compress", "a.enc"}, "unknown command"},
        UsageErrorCase{{"--output", "x", "extract", "a.enc"}, "before the command"},
        UsageErrorCase{{"create", "a.enc"}, "at least one PATH"},
        UsageErrorCase{{"add", "a.enc"}, "at least one PATH"},
        UsageErrorCase{{"remove", "a.enc"}, "at least one NAME"},
        UsageErrorCase{{"list"}, "needs an ARCHIVE"},
        UsageErrorCase{{"verify", "a.enc", "b.enc"}, "only the ARCHIVE"},
        UsageErrorCase{{"list", "a.enc", "x"}, "only the ARCHIVE"},
        UsageErrorCase{{"create", "--algorithm", "AES", "a.enc", "f"}, "unknown algorithm"},
        UsageErrorCase{{"create", "a.enc", "f", "--algorithm"}, "needs a value"},
        UsageErrorCase{{"create", "--passphrase-file", "p", "--passphrase-fd", "3", "a.enc", "f"}, "not both"},
        UsageErrorCase{{"extract", "--overwrite", "--keep-existing", "a.enc"}, "not both"},
        UsageErrorCase{{"list", "--passphrase-fd", "-1", "a.enc"}, "descriptor number"},
        UsageErrorCase{{"list", "--passphrase-fd", "3x", "a.enc"}, "descriptor number"},
        UsageErrorCase{{"list", "--passphrase-fd", "99999999999", "a.enc"}, "descriptor number"},
        UsageErrorCase{{"verify", "--passphrase-file", "p", "a.enc"}, "does not apply"},
        UsageErrorCase{{"list", "--output", "d", "a.enc"}, "does not apply"},
        UsageErrorCase{{"remove", "--algorithm", "DES", "a.enc", "x"}, "does not apply"},
        UsageErrorCase{{"extract", "--no-compress", "a.enc"}, "does not apply"},
        UsageErrorCase{{"add", "--overwrite", "a.enc", "f"}, "does not apply"},
        UsageErrorCase{{"create", "--no-compress=1", "a.enc", "f"}, "takes no value"},
        UsageErrorCase{{"create", "--no-compress", "--no-compress", "a.enc", "f"}, "given twice"},
        UsageErrorCase{{"create", "--fast", "a.enc", "f"}, "unknown option"},
        UsageErrorCase{{"extract", "-x", "a.enc"}, "unknown option"},
        UsageErrorCase{{"extract", "--output=", "a.enc"}, "needs a folder"},
        UsageErrorCase{{"create", "", "f"}, "ARCHIVE name is empty"},
        UsageErrorCase{{"create", "a.enc", ""}, "empty PATH"}));

}  // namespace
