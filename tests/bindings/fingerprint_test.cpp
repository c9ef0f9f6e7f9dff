// The archive fingerprint: computed, appended, verified; a changed byte and a file too
// short to carry a fingerprint, in both programs.
#include <cstring>

#include "bindings_fixture.h"

namespace bindings_test {
namespace {

// Builds files whose last 16 bytes are their own fingerprint, then verifies them with fresh
// bindings for either program.
class Fingerprint : public BindingsTest {
protected:
    // An archive-like file of `size` bytes followed by its computed fingerprint.
    std::string MakeFingerprintedFile(size_t size) {
        const std::string path = root + "archive.enc";
        std::string bytes;
        // A fixed, non-repeating-looking byte pattern. For example, i = 0 gives 7 and i = 1 gives
        // 138. Since 131 is odd, every value from 0 to 255 occurs once in each run of 256 bytes.
        for (size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xFF);
        WriteFile(path, bytes);
        CEngineBindings creator = Bindings();
        creator.SetCreatedArchivePath(path);
        // The opened path points elsewhere, so a zero result with the right bytes proves that
        // selector 1 digested the created archive.
        creator.SetOpenedArchivePath(root + "unrelated");
        EXPECT_EQ(creator.ComputeArchiveFingerprint(1), 0);
        // Rewrites the file as the original bytes plus the 16 fingerprint bytes. Verification
        // digests everything except that tail.
        WriteFile(path, bytes + std::string(reinterpret_cast<const char*>(creator.FileFingerprint()), 16));
        return path;
    }
    int Verify(BindingFlavour flavour, const std::string& path) {
        CEngineBindings verifier = Bindings(flavour);
        verifier.SetOpenedArchivePath(path);
        const std::string bytes = ReadBytes(path);
        // A file shorter than 16 bytes gets no stored fingerprint at all, and the bindings must
        // refuse it before comparing.
        if (bytes.size() >= 16) verifier.SetStoredFileFingerprint(reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 16));
        return verifier.VerifyArchiveFingerprint();
    }
    static const char* Mismatch(BindingFlavour flavour) {
        // Each program's mismatch text, verbatim as it is compared, spelling included.
        return flavour == BindingFlavour::MainProgram ? "File had been corrupted" : "Correcpted File:";
    }
};

const BindingFlavour kFlavours[] = {BindingFlavour::MainProgram, BindingFlavour::SelfDecryptor};

TEST_F(Fingerprint, AnAppendedFingerprintVerifies) {
    for (const size_t size : {size_t{1}, size_t{999}, size_t{1000}, size_t{4321}}) {
        const std::string path = MakeFingerprintedFile(size);
        for (const BindingFlavour flavour : kFlavours) EXPECT_EQ(Verify(flavour, path), 0) << size;
    }
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(Fingerprint, SelectorOneDigestsTheCreatedArchiveOthersTheOpenedOne) {
    WriteFile(root + "created", "created archive");
    WriteFile(root + "opened", "opened archive");
    CEngineBindings bindings = Bindings();
    bindings.SetCreatedArchivePath(root + "created");
    bindings.SetOpenedArchivePath(root + "opened");
    ASSERT_EQ(bindings.ComputeArchiveFingerprint(1), 0);
    const std::string created(reinterpret_cast<const char*>(bindings.FileFingerprint()), 16);
    // Every selector other than 1, including 0, 2 and -1, digests the opened archive, whose
    // different contents give a different fingerprint.
    for (const int selector : {0, 2, -1}) {
        ASSERT_EQ(bindings.ComputeArchiveFingerprint(selector), 0);
        EXPECT_NE(std::string(reinterpret_cast<const char*>(bindings.FileFingerprint()), 16), created);
    }
    // Pointing the opened path at the created file reproduces the created fingerprint. This shows
    // that the earlier difference came only from which file was read.
    bindings.SetOpenedArchivePath(root + "created");
    ASSERT_EQ(bindings.ComputeArchiveFingerprint(0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bindings.FileFingerprint()), 16), created);
}

TEST_F(Fingerprint, AChangedByteIsReportedAsCorruption) {
    // A 2000-byte file becomes 2016 bytes with its fingerprint, so positions 0 to 1999 change the
    // data, and 2000 and 2015 change the first and last stored fingerprint bytes.
    for (const size_t position : {size_t{0}, size_t{500}, size_t{1999}, size_t{2000}, size_t{2015}}) {
        const std::string path = MakeFingerprintedFile(2000);
        std::string bytes = ReadBytes(path);
        bytes[position] = static_cast<char>(bytes[position] ^ 0x01);
        WriteFile(path, bytes);
        for (const BindingFlavour flavour : kFlavours) {
            // Cleared per program so that each verification is checked for exactly one message.
            ui.Clear();
            EXPECT_EQ(Verify(flavour, path), -1) << position;
            ASSERT_EQ(ui.MessageCount(), 1u);
            EXPECT_EQ(ui.Messages()[0].text, Mismatch(flavour));
            EXPECT_EQ(ui.Messages()[0].caption, "");
            EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::None);
        }
    }
}

TEST_F(Fingerprint, SixteenBytesOrFewerCannotBeDecrypted) {
    // Sixteen bytes or fewer leave no data in front of a fingerprint, so verification stops before
    // digesting.
    for (const size_t size : {size_t{0}, size_t{15}, size_t{16}}) {
        WriteFile(root + "short.enc", std::string(size, 'f'));
        for (const BindingFlavour flavour : kFlavours) {
            ui.Clear();
            EXPECT_EQ(Verify(flavour, root + "short.enc"), -1) << size;
            ASSERT_EQ(ui.MessageCount(), 1u);
            EXPECT_EQ(ui.Messages()[0].text, "Couldn't Decrypt this File");
            EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::None);
        }
    }
    // Seventeen bytes are digested (and, not carrying a fingerprint, do not match).
    WriteFile(root + "short.enc", std::string(17, 'f'));
    // Seventeen bytes pass the length check and are digested. Their filler tail cannot match, so
    // the ordinary corruption message follows.
    ui.Clear();
    EXPECT_EQ(Verify(BindingFlavour::MainProgram, root + "short.enc"), -1);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"File had been corrupted"});
}

}  // namespace
}  // namespace bindings_test
