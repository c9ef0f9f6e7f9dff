// The shape of the built vaskorn10.dll: what it exports and what it needs at load time.
#include <set>
#include <sstream>

#include "engine_test_support.h"

namespace enginetest {
namespace {

// Runs binutils tools on the built library and checks their text: `nm -D --defined-only` lists its
// exported dynamic symbols and `readelf -d` its dynamic section. Output runs a command into a
// scratch file, records a failure if it exits nonzero, and returns the file's text.
class LibraryShapeTest : public EngineTest {
protected:
    std::string Output(const std::vector<std::string>& argv) {
        const std::string out = PathOf("tool-output");
        EXPECT_EQ(RunCommand(argv, out), 0) << argv[0];
        return ReadFile(out);
    }
};

TEST_F(LibraryShapeTest, ExportsItsEntryPointsAndNothingElse) {
    std::istringstream lines(Output({"nm", "-D", "--defined-only", EnginePath()}));
    std::set<std::string> exported;
    std::string address, type, name;
    while (lines >> address >> type >> name) exported.insert(name);
    EXPECT_EQ(exported, (std::set<std::string>{"DesCrypto", "EncryptKey", "GenerateRandom", "SetCancelFlag",
                                               "SetInputFollow", "SetOutputLimit", "digestFile", "digestFileWithLen", "digestPWD"}));
}

TEST_F(LibraryShapeTest, CarriesLibcryptoInsideItself) {
    const std::string dynamic = Output({"readelf", "-d", "-W", EnginePath()});
    // Requiring at least one NEEDED entry shows the dynamic section was read, so the missing
    // libcrypto and libssl below mean real absence.
    EXPECT_NE(dynamic.find("(NEEDED)"), std::string::npos);
    EXPECT_EQ(dynamic.find("libcrypto"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("libssl"), std::string::npos) << dynamic;
}

}  // namespace
}  // namespace enginetest
