// CReadProgress against real descriptors of this process: readers driven step by step by
// the test, and the real compression library reading a large file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bindings/readprogress.h"
#include "platform/files.h"
#include "platform/library.h"
#include "scratch_folder.h"
#include "test_bytes.h"
#include "test_files.h"

namespace {

using namespace std::chrono_literals;

// Generous: a loaded CI machine may be slow, but a watcher that works reports in ~100 ms.
constexpr auto kPatience = 60s;
constexpr auto kQuickInterval = 2ms;
constexpr auto kNeverInterval = std::chrono::milliseconds(std::chrono::hours(1));

struct Report {
    int64_t bytesRead;
    int64_t totalBytes;
    std::thread::id thread;
};

// Collects what a watcher reports, and lets a test wait for a value.
class Reports {
public:
    CReadProgress::Callback Callback() {
        return [this](int64_t bytesRead, int64_t totalBytes) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                reports_.push_back({bytesRead, totalBytes, std::this_thread::get_id()});
            }
            changed_.notify_all();
        };
    }

    // True once the last report is at least bytesRead.
    bool WaitFor(int64_t bytesRead) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] {
            return !reports_.empty() && reports_.back().bytesRead >= bytesRead;
        });
    }

    std::vector<Report> All() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return reports_;
    }
    std::vector<int64_t> Values() const {
        std::vector<int64_t> values;
        for (const Report& report : All()) values.push_back(report.bytesRead);
        return values;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
};

// Reads up to count bytes (fewer only at the end of the file); the number read.
int64_t ReadPiece(int fd, size_t count) {
    std::vector<char> buffer(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, buffer.data() + done, count - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

// Reads fd to the position given, in one go.
void ReadTo(int fd, int64_t position) {
    const off_t now = lseek(fd, 0, SEEK_CUR);
    ASSERT_GE(now, 0);
    ASSERT_LE(now, position);
    ASSERT_EQ(ReadPiece(fd, static_cast<size_t>(position - now)), position - now);
}

// Runs f on a thread of its own and waits for it; false (with f left running, owning what
// it needs) when it has not returned after kPatience.
bool FinishesInTime(std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([f = std::move(f), done] {
        f();
        done->set_value();
    }).detach();
    return finished.wait_for(kPatience) == std::future_status::ready;
}

class ReadProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.Path().empty()); }

    std::string MakeFile(const std::string& name, size_t size, unsigned seed) {
        const std::string path = scratch / name;
        EXPECT_TRUE(WriteFile(path, PatternBytes(size, seed)));
        return path;
    }

    ScratchFolder scratch{"rdp"};
};

// ---- following readers ----

struct StepCase {
    const char* name;
    size_t fileSize;
    std::vector<size_t> pieces;  // read in turn, the last repeated until the end
    bool watchThroughLink;       // the watcher is given a symbolic link to the file
};

// One reader thread: reads the file piece by piece and, after each piece, waits until the
// watcher has reported the reader's position. Meanwhile a write-only descriptor at the end
// of the file and a reader of a copy of the file at its end are open, and must not count.
void FollowReader(const StepCase& c, const std::string& folder) {
    SCOPED_TRACE(c.name);
    const std::string file = folder + c.name;
    ASSERT_TRUE(WriteFile(file, PatternBytes(c.fileSize, 7)));
    const std::string copy = file + ".copy";
    ASSERT_TRUE(WriteFile(copy, PatternBytes(c.fileSize, 7)));
    std::string watched = file;
    if (c.watchThroughLink) {
        watched = file + ".link";
        ASSERT_EQ(symlink(file.c_str(), watched.c_str()), 0);
    }

    const int writer = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(lseek(writer, 0, SEEK_END), static_cast<off_t>(c.fileSize));
    const int other = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ReadTo(other, static_cast<int64_t>(c.fileSize));

    Reports reports;
    CReadProgress watch(watched, reports.Callback(), kQuickInterval);
    EXPECT_EQ(watch.TotalBytes(), static_cast<int64_t>(c.fileSize));

    std::vector<int64_t> positions;
    std::thread::id readerThread;
    std::thread reader([&] {
        readerThread = std::this_thread::get_id();
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int64_t position = 0;
        for (size_t step = 0; position < static_cast<int64_t>(c.fileSize); ++step) {
            const int64_t got = ReadPiece(fd, c.pieces[std::min(step, c.pieces.size() - 1)]);
            ASSERT_GT(got, 0);
            position += got;
            positions.push_back(position);
            ASSERT_TRUE(reports.WaitFor(position)) << "no report of " << position;
        }
        watch.Stop();  // with the file still open at its end
        close(fd);
    });
    reader.join();
    close(writer);
    close(other);

    EXPECT_EQ(reports.Values(), positions);
    for (const Report& report : reports.All()) {
        EXPECT_EQ(report.totalBytes, static_cast<int64_t>(c.fileSize));
        EXPECT_NE(report.thread, readerThread);
        EXPECT_NE(report.thread, std::this_thread::get_id());
    }
}

TEST_F(ReadProgressTest, ReportsEachPositionOfStepwiseReadersWatchedAtOnce) {
    const std::vector<StepCase> cases = {
        {"even", 64 * 1024, {4096}, false},
        {"uneven", 100003, {1, 7, 4096, 13, 65536}, false},
        {"one-piece", 5000, {5000}, false},
        {"linked", 30000, {1000, 9000}, true},
    };
    // Each case on its own thread, all at once: watchers must not disturb each other.
    std::vector<std::thread> runners;
    for (const StepCase& c : cases) runners.emplace_back(FollowReader, std::cref(c), scratch.Path());
    for (std::thread& runner : runners) runner.join();
}

TEST_F(ReadProgressTest, TakesTheLargestDescriptorAndKeepsTheLastValueWhenClosed) {
    const std::string file = MakeFile("several.bin", 20000, 3);
    Reports reports;
    CReadProgress watch(file, reports.Callback(), kQuickInterval);

    const int first = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(first, 0);
    ReadTo(first, 3000);
    ASSERT_TRUE(reports.WaitFor(3000));
    const int second = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(second, 0);
    ReadTo(second, 7000);
    ASSERT_TRUE(reports.WaitFor(7000));
    close(second);  // the first, at 3000, is all that is left open
    ReadTo(first, 9000);
    ASSERT_TRUE(reports.WaitFor(9000));
    close(first);
    const int third = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(third, 0);
    ReadTo(third, 500);  // behind what was reported
    watch.Stop();
    close(third);

    EXPECT_EQ(reports.Values(), (std::vector<int64_t>{3000, 7000, 9000}));
}

// ---- silence, stopping and finishing ----

TEST_F(ReadProgressTest, ReportsNothingForAFileThisProcessNeverOpens) {
    const std::string unread = MakeFile("unread.bin", 50000, 1);
    const std::string read = MakeFile("read.bin", 50000, 1);  // same bytes, another file
    const std::string link = scratch / "read.link";
    ASSERT_EQ(symlink(read.c_str(), link.c_str()), 0);

    Reports silent;
    Reports missing;
    Reports busy;
    CReadProgress unreadWatch(unread, silent.Callback(), kQuickInterval);
    CReadProgress missingWatch(scratch / "no-such-file", missing.Callback(), kQuickInterval);
    CReadProgress readWatch(link, busy.Callback(), kQuickInterval);
    EXPECT_EQ(missingWatch.TotalBytes(), 0);

    const int fd = open(read.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ReadTo(fd, 20000);
    // The busy watcher has looked by now; the others poll as often and end with a last look.
    ASSERT_TRUE(busy.WaitFor(20000));
    unreadWatch.Stop();
    missingWatch.Stop();
    close(fd);

    EXPECT_TRUE(silent.All().empty());
    EXPECT_TRUE(missing.All().empty());
}

TEST_F(ReadProgressTest, StopsPromptlyWhileTheFileIsOpen) {
    const std::string file = MakeFile("open.bin", 40000, 2);
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);

    // A watcher that would look only after an hour: destroying it neither waits for the
    // interval nor looks, since it never looked.
    {
        auto reports = std::make_shared<Reports>();
        auto watch = std::make_shared<CReadProgress>(file, reports->Callback(), kNeverInterval);
        ReadTo(fd, 1000);
        EXPECT_TRUE(FinishesInTime([watch = std::move(watch), reports]() mutable { watch.reset(); }))
            << "destruction waited out the interval";
        EXPECT_TRUE(reports->All().empty());
    }
    // Finishing reports the whole file once, as promptly.
    {
        auto reports = std::make_shared<Reports>();
        auto watch = std::make_shared<CReadProgress>(file, reports->Callback(), kNeverInterval);
        EXPECT_TRUE(FinishesInTime([watch, reports] { watch->Finish(); })) << "Finish waited out the interval";
        EXPECT_EQ(reports->Values(), std::vector<int64_t>{40000});
    }
    // A watcher that has looked takes a last look when destroyed: the offset the file is
    // read to at that moment is the last report, whether a look caught it before or not.
    {
        Reports reports;
        ReadTo(fd, 2000);
        {
            CReadProgress watch(file, reports.Callback(), kQuickInterval);
            ASSERT_TRUE(reports.WaitFor(2000));
            ReadTo(fd, 31000);
        }
        EXPECT_EQ(reports.Values(), (std::vector<int64_t>{2000, 31000}));
    }
    close(fd);
}

// ---- a real library call ----

TEST_F(ReadProgressTest, FollowsTheCompressionLibraryThroughALargeFile) {
    plat::ScopedLibrary library(SEALVANE_BIN_DIR "/Compression.dll");
    ASSERT_TRUE(library.Loaded());
    using CompressionCall = int (*)(const char* path, const char* destFolder, int reserved);
    const auto compress = library.Export<CompressionCall>("DllCallCompress");
    ASSERT_NE(compress, nullptr);

    constexpr int64_t size = 64 << 20;
    const std::string file = MakeFile("large.bin", size, 11);
    const std::string destination = scratch / "out/";
    ASSERT_TRUE(plat::CreateFolderTree(destination));

    Reports reports;
    CReadProgress watch(file, reports.Callback());
    ASSERT_EQ(compress(file.c_str(), destination.c_str(), 0), 0);
    watch.Finish();

    const std::vector<Report> all = reports.All();
    ASSERT_FALSE(all.empty());
    bool intermediate = false;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].totalBytes, size);
        if (i > 0) {
            EXPECT_GT(all[i].bytesRead, all[i - 1].bytesRead);
        }
        intermediate = intermediate || (all[i].bytesRead > 0 && all[i].bytesRead < size);
    }
    EXPECT_TRUE(intermediate) << "only " << all.size() << " report(s) during a 64 MiB compression";
    EXPECT_EQ(all.back().bytesRead, size);
    EXPECT_TRUE(PathExists(destination + "large.bin.gz"));
}

}  // namespace
