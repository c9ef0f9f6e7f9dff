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

class Keys : public BindingsTest {
protected:
    std::string Md5(const std::string& bytes) {
        const std::string path = root + "md5-input";
        WriteFile(path, bytes);
        const std::string digest = CommandOutput({"openssl", "dgst", "-md5", "-binary", path});
        EXPECT_EQ(digest.size(), 16u) << "openssl dgst failed";
        return digest;
    }
    static std::string Bytes(const uint8_t* data, size_t size) {
        return std::string(reinterpret_cast<const char*>(data), size);
    }
};

TEST_F(Keys, DerivePassPhraseKeysMatchesMd5OfThePassPhraseAndItsReverse) {
    for (const std::string passPhrase : {"abc", "ABC", "x", "level", "", "pass phrase with spaces\t\xe9"}) {
        for (const BindingFlavour flavour : {BindingFlavour::MainProgram, BindingFlavour::SelfDecryptor}) {
            CEngineBindings bindings = Bindings(flavour);
            bindings.passPhrase = passPhrase;
            ASSERT_EQ(bindings.DerivePassPhraseKeys(), 0);
            const std::string reversed(passPhrase.rbegin(), passPhrase.rend());
            const std::string first = Md5(passPhrase);
            EXPECT_EQ(Bytes(bindings.keyMaterial, 16), first) << passPhrase;
            EXPECT_EQ(Bytes(bindings.keyMaterial + 16, 16), Md5(reversed)) << passPhrase;
            EXPECT_EQ(Bytes(bindings.computedPassPhraseFingerprint, 16), Md5(first)) << passPhrase;
            EXPECT_EQ(bindings.passPhrase, passPhrase) << "the pass phrase is not changed";
        }
    }
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(Keys, SessionKeyWrapsLikeOpensslTripleDesAndUnwrapsBack) {
    CEngineBindings creator = Bindings();
    creator.passPhrase = "correct horse";
    ASSERT_EQ(creator.DerivePassPhraseKeys(), 0);
    ASSERT_EQ(creator.GenerateSessionKey(), 0);
    const std::string sessionKey = Bytes(creator.sessionKey, 32);
    EXPECT_NE(sessionKey, std::string(32, '\0'));
    ASSERT_EQ(creator.WrapSessionKey(1), 0);

    WriteFile(root + "session.key", sessionKey);
    const uint8_t* km = creator.keyMaterial;
    const std::string expected = CommandOutput({"openssl", "enc", "-des-ede3-cbc", "-nopad", "-K", ToHex(km + 8, 24),
                                                "-iv", ToHex(km, 8), "-in", root + "session.key"});
    ASSERT_EQ(expected.size(), 32u) << "openssl enc failed";
    EXPECT_EQ(Bytes(creator.wrappedKeyToWrite, 32), expected);
    EXPECT_NE(Bytes(creator.wrappedKeyToWrite, 32), sessionKey);

    // The opening side: the same pass phrase unwraps the stored key.
    CEngineBindings opener = Bindings(BindingFlavour::SelfDecryptor);
    opener.passPhrase = "correct horse";
    ASSERT_EQ(opener.DerivePassPhraseKeys(), 0);
    std::memcpy(opener.wrappedKeyRead, creator.wrappedKeyToWrite, 32);
    std::memset(opener.sessionKey, 0, 32);
    ASSERT_EQ(opener.UnwrapSessionKey(), 0);
    EXPECT_EQ(Bytes(opener.sessionKey, 32), sessionKey);

    // Another pass phrase gives other bytes, without any sign.
    opener.passPhrase = "wrong horse";
    ASSERT_EQ(opener.DerivePassPhraseKeys(), 0);
    ASSERT_EQ(opener.UnwrapSessionKey(), 0);
    EXPECT_NE(Bytes(opener.sessionKey, 32), sessionKey);
    EXPECT_EQ(ui.MessageCount(), 0u);
}

TEST_F(Keys, WipeSecretsClearsTheKeysAndThePassPhraseBuffer) {
    CEngineBindings bindings = Bindings();
    bindings.passPhrase = "a pass phrase long enough to live on the heap";
    const size_t length = bindings.passPhrase.size();
    ASSERT_EQ(bindings.DerivePassPhraseKeys(), 0);
    std::memset(bindings.wrappedKeyToWrite, 0x5A, 32);
    std::memset(bindings.wrappedKeyRead, 0xA5, 32);
    const char* buffer = bindings.passPhrase.data();

    bindings.WipeSecrets();
    EXPECT_TRUE(bindings.passPhrase.empty());
    ASSERT_EQ(bindings.passPhrase.data(), buffer) << "cleared in place";
    EXPECT_TRUE(std::all_of(buffer, buffer + length, [](char c) { return c == 0; }));
    for (const auto& secret : {Bytes(bindings.sessionKey, 32), Bytes(bindings.keyMaterial, 32),
                               Bytes(bindings.wrappedKeyToWrite, 32), Bytes(bindings.wrappedKeyRead, 32)})
        EXPECT_EQ(secret, std::string(32, '\0'));
    EXPECT_EQ(Bytes(bindings.computedPassPhraseFingerprint, 16), std::string(16, '\0'));
}

// Keys and pass phrase sit in memory that core files leave out, in every copy too.
TEST_F(Keys, SecretsAreLeftOutOfCoreFiles) {
    CEngineBindings original(ui, BindingFlavour::MainProgram, SEALVANE_BIN_DIR);
    original.passPhrase = "correct horse battery staple";
    std::memset(original.sessionKey, 0x77, sizeof original.sessionKey);
    const CEngineBindings copy(original);
    for (const CEngineBindings* b : {static_cast<const CEngineBindings*>(&original), &copy}) {
        for (const void* secret : {static_cast<const void*>(b->sessionKey), static_cast<const void*>(b->keyMaterial),
                                   static_cast<const void*>(b->wrappedKeyRead),
                                   static_cast<const void*>(b->computedPassPhraseFingerprint),
                                   static_cast<const void*>(b->passPhrase.data())})
            EXPECT_NE(VmFlagsOf(secret).find(" dd"), std::string::npos) << VmFlagsOf(secret);
    }
    EXPECT_NE(static_cast<const void*>(copy.sessionKey), static_cast<const void*>(original.sessionKey));
    EXPECT_EQ(std::memcmp(copy.sessionKey, original.sessionKey, sizeof copy.sessionKey), 0);
    EXPECT_EQ(copy.passPhrase, original.passPhrase);
    EXPECT_EQ(sizeof original.sessionKey, 32u);
}

}  // namespace
}  // namespace bindings_test
