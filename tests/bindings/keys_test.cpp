// Pass-phrase keys and the session key through the real engine, checked against the
// openssl tool: key material = MD5(pass phrase) | MD5(reversed pass phrase), fingerprint =
// MD5(MD5(pass phrase)), wrapped key = 3DES-CBC (IV, K1, K2, K3 from the key material).
#include <algorithm>
#include <cstring>
#include <new>

#include "bindings_fixture.h"
#include "memory_maps.h"

namespace bindings_test {
namespace {

// Adds helpers that work out the expected bytes with the openssl tool, so that each test compares
// the engine's raw buffers with those bytes.
class Keys : public BindingsTest {
protected:
    // Goes through a file under root, so openssl digests the exact bytes, including zero bytes,
    // tabs and non-ASCII bytes. Each call overwrites the same file. A failed command is flagged
    // but its output is still returned, so the comparison shows the mismatch.
    std::string Md5(const std::string& bytes) {
        const std::string path = root + "md5-input";
        WriteFile(path, bytes);
        const std::string digest = CommandOutput({"openssl", "dgst", "-md5", "-binary", path});
        EXPECT_EQ(digest.size(), 16u) << "openssl dgst failed";
        return digest;
    }
    // Turns a raw buffer into a string, so that EXPECT_EQ compares and prints contents rather than
    // pointers, with zero bytes kept.
    static std::string Bytes(const uint8_t* data, size_t size) {
        return std::string(reinterpret_cast<const char*>(data), size);
    }
};

TEST_F(Keys, DerivePassPhraseKeysMatchesMd5OfThePassPhraseAndItsReverse) {
    // The cases cover an empty pass phrase, a one-byte one, and a palindrome ("level"), whose two
    // key halves must then be equal. One more holds a tab and a non-ASCII byte.
    for (const std::string passPhrase : {"abc", "ABC", "x", "level", "", "pass phrase with spaces\t\xe9"}) {
        // Both flavours must derive the same bytes from the same pass phrase.
        for (const BindingFlavour flavour : {BindingFlavour::MainProgram, BindingFlavour::SelfDecryptor}) {
            CEngineBindings bindings = Bindings(flavour);
            bindings.SetPassPhrase(passPhrase);
            ASSERT_EQ(bindings.DerivePassPhraseKeys(), 0);
            const std::string reversed(passPhrase.rbegin(), passPhrase.rend());
            const std::string first = Md5(passPhrase);
            EXPECT_EQ(Bytes(bindings.KeyMaterial(), 16), first) << passPhrase;
            EXPECT_EQ(Bytes(bindings.KeyMaterial() + 16, 16), Md5(reversed)) << passPhrase;
            // The fingerprint hashes the first half of the key material again, not the pass phrase
            // itself.
            EXPECT_EQ(Bytes(bindings.PassPhraseFingerprint(), 16), Md5(first)) << passPhrase;
            EXPECT_EQ(bindings.PassPhrase(), passPhrase) << "the pass phrase is not changed";
        }
    }
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(Keys, SessionKeyWrapsLikeOpensslTripleDesAndUnwrapsBack) {
    CEngineBindings creator = Bindings();
    creator.SetPassPhrase("correct horse");
    ASSERT_EQ(creator.DerivePassPhraseKeys(), 0);
    ASSERT_EQ(creator.GenerateSessionKey(), 0);
    const std::string sessionKey = Bytes(creator.SessionKey(), 32);
    // A key of all zeros would mean that generation left the buffer untouched.
    EXPECT_NE(sessionKey, std::string(32, '\0'));
    ASSERT_EQ(creator.WrapSessionKey(1), 0);

    WriteFile(root + "session.key", sessionKey);
    const uint8_t* km = creator.KeyMaterial();
    // Bytes 0-7 of the key material are the IV and bytes 8-31 are K1, K2 and K3. The 32-byte key
    // is four whole 8-byte blocks, so -nopad gives exactly 32 bytes of ciphertext.
    const std::string expected = CommandOutput({"openssl", "enc", "-des-ede3-cbc", "-nopad", "-K", ToHex(km + 8, 24),
                                                "-iv", ToHex(km, 8), "-in", root + "session.key"});
    ASSERT_EQ(expected.size(), 32u) << "openssl enc failed";
    EXPECT_EQ(Bytes(creator.WrappedKeyToWrite(), 32), expected);
    EXPECT_NE(Bytes(creator.WrappedKeyToWrite(), 32), sessionKey);

    // The opening side: the same pass phrase unwraps the stored key.
    CEngineBindings opener = Bindings(BindingFlavour::SelfDecryptor);
    opener.SetPassPhrase("correct horse");
    ASSERT_EQ(opener.DerivePassPhraseKeys(), 0);
    opener.SetWrappedKeyRead(creator.WrappedKeyToWrite());
    // The key is zeroed first, so a match afterwards proves that UnwrapSessionKey wrote it.
    const uint8_t zeros[32] = {};
    opener.SetSessionKey(zeros);
    ASSERT_EQ(opener.UnwrapSessionKey(), 0);
    EXPECT_EQ(Bytes(opener.SessionKey(), 32), sessionKey);

    // Another pass phrase gives other bytes, without any sign.
    opener.SetPassPhrase("wrong horse");
    ASSERT_EQ(opener.DerivePassPhraseKeys(), 0);
    ASSERT_EQ(opener.UnwrapSessionKey(), 0);
    EXPECT_NE(Bytes(opener.SessionKey(), 32), sessionKey);
    // Neither unwrap showed a message, not even the wrong one.
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(Keys, WipeSecretsClearsTheKeysAndThePassPhraseBuffer) {
    CEngineBindings bindings = Bindings();
    bindings.SetPassPhrase("a pass phrase long enough to live on the heap");
    const size_t length = bindings.PassPhrase().size();
    ASSERT_EQ(bindings.DerivePassPhraseKeys(), 0);
    ASSERT_EQ(bindings.GenerateSessionKey(), 0);
    ASSERT_EQ(bindings.WrapSessionKey(1), 0);
    ASSERT_NE(Bytes(bindings.WrappedKeyToWrite(), 32), std::string(32, '\0'));
    uint8_t wrapped[32];
    // The read-side buffer is filled with a nonzero pattern, so that clearing it can be seen.
    std::memset(wrapped, 0xA5, sizeof wrapped);
    bindings.SetWrappedKeyRead(wrapped);
    // The old storage is kept so that its bytes can be checked after the wipe. Reading through
    // this pointer is valid only because the test first asserts that the wipe cleared the string
    // in place.
    const char* buffer = bindings.PassPhrase().data();

    bindings.WipeSecrets();
    EXPECT_TRUE(bindings.PassPhrase().empty());
    ASSERT_EQ(bindings.PassPhrase().data(), buffer) << "cleared in place";
    EXPECT_TRUE(std::all_of(buffer, buffer + length, [](char c) { return c == 0; }));
    for (const auto& secret : {Bytes(bindings.SessionKey(), 32), Bytes(bindings.KeyMaterial(), 32),
                               Bytes(bindings.WrappedKeyToWrite(), 32), Bytes(bindings.WrappedKeyRead(), 32)})
        EXPECT_EQ(secret, std::string(32, '\0'));
    EXPECT_EQ(Bytes(bindings.PassPhraseFingerprint(), 16), std::string(16, '\0'));
}

// Keys and pass phrase sit in memory that core files leave out, in every copy too.
TEST_F(Keys, SecretsAreLeftOutOfCoreFiles) {
    // Built directly, with the build's binary folder, rather than through Bindings().
    CEngineBindings original(ui, BindingFlavour::MainProgram, SEALVANE_BIN_DIR);
    original.SetPassPhrase("correct horse battery staple");
    uint8_t key[32];
    std::memset(key, 0x77, sizeof key);
    original.SetSessionKey(key);
    // The copy must get its own buffers, placed in the same kind of memory.
    const CEngineBindings copy(original);
    for (const CEngineBindings* b : {static_cast<const CEngineBindings*>(&original), &copy}) {
        for (const void* secret : {static_cast<const void*>(b->SessionKey()), static_cast<const void*>(b->KeyMaterial()),
                                   static_cast<const void*>(b->WrappedKeyRead()),
                                   static_cast<const void*>(b->PassPhraseFingerprint()),
                                   static_cast<const void*>(b->PassPhrase().data())})
            EXPECT_NE(VmFlagsOf(secret).find(" dd"), std::string::npos) << VmFlagsOf(secret);
    }
    // Different addresses show that the copy owns its buffer and does not share the original's.
    EXPECT_NE(static_cast<const void*>(copy.SessionKey()), static_cast<const void*>(original.SessionKey()));
    EXPECT_EQ(std::memcmp(copy.SessionKey(), original.SessionKey(), sizeof copy.SessionKey()), 0);
    EXPECT_EQ(copy.PassPhrase(), original.PassPhrase());
    // This is 32 only if SessionKey returns a reference to a 32-byte array rather than a pointer.
    // The memcmp above relies on that size.
    EXPECT_EQ(sizeof original.SessionKey(), 32u);
}

}  // namespace
}  // namespace bindings_test
