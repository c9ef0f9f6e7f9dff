// Holding the libraries for a run: one load per library while a hold lives, the
// load-call-unload of every call without one, and calls from several threads at once.
#include <link.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "bindings/libraryhold.h"
#include "archive/sefileinfo.h"
#include "bindings_fixture.h"
#include "platform/files.h"

namespace bindings_test {
namespace {

// The loader's running counts of shared objects added to and removed from this process.
struct LoaderCounts {
    unsigned long long adds = 0;
    unsigned long long subs = 0;
    bool operator==(const LoaderCounts& other) const { return adds == other.adds && subs == other.subs; }
};

LoaderCounts CountsNow() {
    LoaderCounts counts;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* out = static_cast<LoaderCounts*>(data);
            out->adds = info->dlpi_adds;
            out->subs = info->dlpi_subs;
            return 1;
        },
        &counts);
    return counts;
}

// Some part of the file is mapped into this process (also after the file was removed).
bool Mapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(path) != std::string::npos) return true;
    }
    return false;
}

class LibraryHoldTest : public BindingsTest {
protected:
    void SetUp() override {
        BindingsTest::SetUp();
        // A folder of our own, so that a library can be removed and its mapping seen.
        libraries = std::filesystem::canonical(root).string() + "/libraries/";
        ASSERT_TRUE(plat::CreateFolderTree(libraries));
        for (const char* name : {ENGINE_LIBRARY, COMPRESSION_LIBRARY})
            std::filesystem::copy_file(std::string(SEALVANE_BIN_DIR) + "/" + name, libraries + name);
        enginePath = libraries + ENGINE_LIBRARY;
        compressionPath = libraries + COMPRESSION_LIBRARY;
        WriteFile(root + "plain.txt", "a line of text that the compression shrinks, text, text, text\n");
    }

    // Compresses and encrypts plain.txt into the work folder, as the creation pipeline does.
    int CompressAndEncrypt(CEngineBindings& bindings) {
        std::vector<std::string> paths = {root + "plain.txt"};
        if (const int result = bindings.CompressEntryFile(paths[0], paths, 0)) return result;
        return bindings.EncryptEntryFile(paths[0], FLAG_3DES | FLAG_COMPRESSED, paths, 0);
    }

    std::string libraries, enginePath, compressionPath;
};

TEST_F(LibraryHoldTest, HeldLibrariesAreLoadedOnceAndUnloadedWhenTheHoldEnds) {
    CEngineBindings bindings = Bindings(BindingFlavour::MainProgram, libraries);
    EXPECT_FALSE(Mapped(enginePath));
    {
        const bindings::LibraryHold hold(bindings);
        ASSERT_EQ(CompressAndEncrypt(bindings), 0);
        const LoaderCounts afterFirst = CountsNow();
        for (int call = 0; call < 20; ++call) {
            ASSERT_EQ(CompressAndEncrypt(bindings), 0);
            ASSERT_EQ(bindings.GenerateSessionKey(), 0);
            EXPECT_TRUE(Mapped(enginePath) && Mapped(compressionPath)) << "between calls, call " << call;
        }
        EXPECT_EQ(CountsNow(), afterFirst) << "a held library was loaded or unloaded again";

        // The held handles serve the calls: the files on disk are no longer needed.
        std::filesystem::remove(enginePath);
        std::filesystem::remove(compressionPath);
        EXPECT_EQ(CompressAndEncrypt(bindings), 0);
        EXPECT_EQ(ui.MessageCount(), 0u);
    }
    EXPECT_FALSE(Mapped(enginePath));
    EXPECT_FALSE(Mapped(compressionPath));
    // After the hold, each call loads the library again, and finds it gone.
    EXPECT_EQ(bindings.GenerateSessionKey(), -1);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Couldn't find vaskorno10.dll file."});
}

TEST_F(LibraryHoldTest, WithoutAHoldEveryCallLoadsAndUnloadsItsLibrary) {
    CEngineBindings bindings = Bindings(BindingFlavour::MainProgram, libraries);
    // A hold on other paths keeps nothing of this folder.
    CEngineBindings elsewhere = Bindings();
    const bindings::LibraryHold otherHold(elsewhere);

    const LoaderCounts before = CountsNow();
    constexpr int kCalls = 5;
    for (int call = 0; call < kCalls; ++call) {
        ASSERT_EQ(CompressAndEncrypt(bindings), 0);
        EXPECT_FALSE(Mapped(enginePath) || Mapped(compressionPath)) << "call " << call;
    }
    const LoaderCounts after = CountsNow();
    EXPECT_GE(after.adds - before.adds, 2u * kCalls);
    EXPECT_EQ(after.adds - before.adds, after.subs - before.subs);

    // A library swapped between calls is the one the next call uses.
    std::filesystem::rename(compressionPath, compressionPath + ".away");
    std::vector<std::string> paths = {root + "plain.txt"};
    EXPECT_EQ(bindings.CompressEntryFile(paths[0], paths, 0), -1);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"Couldn't load compression.dll"});
    std::filesystem::rename(compressionPath + ".away", compressionPath);
    EXPECT_EQ(CompressAndEncrypt(bindings), 0);
}

// Holds that overlap in any order, made and ended on other threads too: the library
// stays loaded while any of them lives and is unloaded with the last.
TEST_F(LibraryHoldTest, OverlappingHoldsUnloadWithTheLast) {
    CEngineBindings bindings = Bindings(BindingFlavour::MainProgram, libraries);
    const CEngineBindings copy(bindings);
    std::optional<bindings::LibraryHold> first, second;

    first.emplace(bindings);
    ASSERT_EQ(bindings.GenerateSessionKey(), 0);
    second.emplace(copy);
    first.reset();  // ended before the one made after it
    EXPECT_TRUE(Mapped(enginePath));
    const LoaderCounts held = CountsNow();
    ASSERT_EQ(bindings.GenerateSessionKey(), 0);
    {
        const bindings::LibraryHold inner(bindings);
        ASSERT_EQ(bindings.GenerateSessionKey(), 0);
    }
    std::thread([&bindings] {
        const bindings::LibraryHold onAnotherThread(bindings);
        EXPECT_EQ(bindings.GenerateSessionKey(), 0);
    }).join();
    EXPECT_TRUE(Mapped(enginePath));
    EXPECT_EQ(CountsNow(), held);

    std::thread([&second] { second.reset(); }).join();
    EXPECT_FALSE(Mapped(enginePath));
    EXPECT_EQ(ui.MessageCount(), 0u);
}

// Four threads compress, encrypt, decrypt and uncompress through one hold at once. Each
// result is checked against the tools: gzip reads the compressed file, openssl gives the
// ciphertext, and the extracted file is the original.
TEST_F(LibraryHoldTest, FourThreadsThroughOneHoldGiveWhatTheToolsGive) {
    constexpr int kThreads = 4;
    const size_t sizes[] = {0, 1, 8, 999, 4096, 70001};
    const CEngineBindings holder = Bindings(BindingFlavour::MainProgram, libraries);
    const bindings::LibraryHold hold(holder);

    struct Produced {
        std::string source, compressed, encrypted, extracted;
    };
    std::vector<std::vector<Produced>> produced(kThreads);
    std::vector<std::vector<std::string>> messages(kThreads);
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string own = root + "thread" + std::to_string(t) + "/";
            ScriptedUiHost threadUi;
            CEngineBindings creator(threadUi, BindingFlavour::MainProgram, libraries);
            SetTestSessionKey(creator);
            creator.SetWorkFolder(own + "creation/");
            CEngineBindings extractor(creator);
            extractor.SetWorkFolder(own + "extraction/");
            extractor.SetDestinationFolder(own + "destination/");
            plat::CreateFolderTree(extractor.WorkFolder());
            plat::CreateFolderTree(extractor.DestinationFolder());

            --waiting;
            while (waiting.load() > 0) std::this_thread::yield();
            for (size_t i = 0; i < std::size(sizes); ++i) {
                Produced out;
                const std::string name = "file" + std::to_string(i) + ".txt";
                out.source = own + name;
                const std::string text = PatternBytes(sizes[i] / 2, t * 10 + i) + std::string(sizes[i] - sizes[i] / 2, 'x');
                if (!WriteFile(out.source, text)) return;
                std::vector<std::string> paths = {out.source};
                if (creator.CompressEntryFile(paths[0], paths, 0) != 0) break;
                out.compressed = paths[0];
                if (creator.EncryptEntryFile(paths[0], FLAG_3DES | FLAG_COMPRESSED, paths, 0) != 0) break;
                out.encrypted = paths[0];

                const std::string entry = name + ".gz.~en";
                WriteFile(extractor.WorkFolder() + entry, ReadBytes(out.encrypted));
                if (extractor.DecryptEntryFile(entry, 6, true, false) != 0) break;
                if (extractor.UncompressEntryFile(entry, FLAG_3DES | FLAG_COMPRESSED, false) != 0) break;
                out.extracted = extractor.DestinationFolder() + name;
                produced[t].push_back(out);
            }
            messages[t] = threadUi.MessageTexts();
        });
    }
    for (std::thread& thread : threads) thread.join();

    const uint8_t* key = holder.SessionKey();
    const std::string iv = ToHex(key, 8), keys = ToHex(key + 8, 24);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(messages[t], std::vector<std::string>{}) << "thread " << t;
        ASSERT_EQ(produced[t].size(), std::size(sizes)) << "thread " << t;
        for (const Produced& out : produced[t]) {
            const std::string source = ReadBytes(out.source);
            EXPECT_EQ(ReadBytes(out.extracted), source) << out.extracted;
            EXPECT_EQ(CommandOutput({"gzip", "-dc", out.compressed}), source) << out.compressed;

            std::string compressed = ReadBytes(out.compressed);
            const uint32_t length = static_cast<uint32_t>(compressed.size());
            compressed.resize((compressed.size() + 7) / 8 * 8, '\0');
            WriteFile(out.compressed + ".padded", compressed);
            const std::string ciphertext = CommandOutput({"openssl", "enc", "-des-ede3-cbc", "-nopad", "-K", keys,
                                                          "-iv", iv, "-in", out.compressed + ".padded"});
            ASSERT_EQ(ciphertext.size(), compressed.size()) << "openssl enc failed";
            const char trailer[4] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
            EXPECT_EQ(ReadBytes(out.encrypted), ciphertext + std::string(trailer, 4)) << out.encrypted;
        }
    }
}

}  // namespace
}  // namespace bindings_test
