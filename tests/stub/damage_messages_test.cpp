// What the recipient is told when an entry cannot be uncompressed: which file, and either
// that the download looks damaged or which temporary folder to free; never a working path.
#include <signal.h>
#include <sys/resource.h>

#include "archive/sefileinfo.h"
#include "stub_fixture.h"
#include "test_files.h"

namespace stub_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(StubTest, AnEntryThatCannotBeUncompressedIsNamedAsDamaged) {
    // Stored as compressed, but not gzip data: the fingerprint covers it, so only the
    // uncompression finds out.
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<HandEntry>{
        {"\\docs\\bad.txt.gz", "these bytes are no gzip stream at all", FLAG_COMPRESSED},
        {"good.txt", "good", 0},
    }));
    ASSERT_TRUE(StartWithPassPhrase());
    Window().ExtractAll();
    EXPECT_EQ(ReadFile(destination + "good.txt"), "good");
    const auto texts = ui.MessageTexts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].rfind("Error occurred while Uncompressing the file.\n", 0), 0u) << texts[0];
    EXPECT_THAT(texts[0], HasSubstr("\ndocs/bad.txt: \"Holiday Photos.exe\" looks damaged or incompletely downloaded."));
    EXPECT_THAT(texts[0], Not(HasSubstr(Window().PrivateFolder())));
}

// Lowers the largest file this process may write for its lifetime, ignoring the signal the
// excess raises: the writes fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_;
};

TEST_F(StubTest, AFullTemporaryFolderIsNamedNotTheWorkingFile) {
    ASSERT_TRUE(WriteSelfDecryptingFile(std::vector<UserFile>{
        {"", "big.txt", std::string(3 << 20, 'z'), FLAG_COMPRESSED},
    }));
    ASSERT_TRUE(StartWithPassPhrase());
    {
        const FileSizeLimit limit(1 << 20);
        Window().ExtractAll();
    }
    const auto texts = ui.MessageTexts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_THAT(texts[0], HasSubstr("Couldn't write in the temporary folder " + temp + " ("));
    EXPECT_THAT(texts[0], HasSubstr("Free some space there"));
    EXPECT_THAT(texts[0], Not(HasSubstr(Window().PrivateFolder())));
    EXPECT_THAT(texts[0], Not(HasSubstr("looks damaged")));
}

}  // namespace
}  // namespace stub_test
