// The component's exports. Paths are the caller's; the destination folder may end in the
// folder separator or not. Output goes to a temporary file beside its final name and is
// renamed into place only when complete, or into a file the caller made. A call stopped by
// its thread's cancel flag removes that temporary file and leaves the final name untouched.
#include <sys/stat.h>

#include <new>
#include <string>

#include "cancel_flag.h"
#include "file_io.h"
#include "followed_input.h"
#include "gzip_stream.h"
#include "parallel_gzip.h"
#include "platform/paths.h"
#include "result_codes.h"
#include "staged_output.h"

#ifdef _WIN32
#define COMPRESSION_EXPORT extern "C"  // exported by Compression.def
#else
#define COMPRESSION_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace compression {
namespace {

constexpr char kGzipSuffix[] = ".gz";
constexpr size_t kGzipSuffixLength = sizeof kGzipSuffix - 1;
// The compressed intermediate holds a user's data: owner only.
constexpr mode_t kCompressedFileMode = S_IRUSR | S_IWUSR;

bool EndsWith(const std::string& text, const char* suffix, size_t suffixLength) {
    return text.size() >= suffixLength &&
           text.compare(text.size() - suffixLength, suffixLength, suffix) == 0;
}

bool IsUsableFileName(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

using Codec = Result (*)(int inFd, long long size, StagedOutput& out);

// Set for a thread by SetOutputInPlace.
thread_local bool g_outputInPlace = false;

// Large files are deflated on several threads; small ones, one processor, or an input still
// being written, keep the single-threaded stream.
Result CompressAnySize(int inFd, long long size, StagedOutput& out) {
    if (size < kParallelThreshold || FollowingInput()) return GzipCompress(inFd, out);
    const unsigned threads = CompressionThreadCount();
    return threads > 1 ? GzipCompressParallel(inFd, out, threads) : GzipCompress(inFd, out);
}

// Where a call's output goes: a file renamed over the target when complete, or the regular
// file the caller made at the target (emptied first, or overwritten and cut at the end).
enum class Target { Staged, CallersFile, CallersFileOverwritten };

Target StagedOrInPlace() { return g_outputInPlace ? Target::CallersFile : Target::Staged; }

// mode 0: the mode a new file gets in the target's folder. *written, when given, gets the
// output's length.
Result Transform(const char* sourcePath, const std::string& targetPath, Codec codec, mode_t mode, Target to,
                 long long* written = nullptr) {
    long long size = 0;
    const ScopedFd source(OpenRegularFileForReading(sourcePath, &size));
    if (!source.valid()) return kCannotOpen;
    StagedOutput target = to == Target::CallersFile ? StagedOutput(targetPath, StagedOutput::InPlace{})
                          : to == Target::CallersFileOverwritten
                              ? StagedOutput(targetPath, StagedOutput::Overwrite{})
                          : mode ? StagedOutput(targetPath)
                                 : StagedOutput(targetPath, StagedOutput::NewFileMode{});
    if (!target.Opened()) return kCannotOpen;
    const Result result = codec(source.get(), size, target);
    if (result != kOk) return result;
    if (!(mode ? target.Commit(mode) : target.CommitAsCreated())) return kIoFailure;
    if (written) *written = target.Written();
    return kOk;
}

Result Compress(const char* sourcePath, const char* destFolder) {
    if (!sourcePath || !destFolder || !*sourcePath || !*destFolder) return kCannotOpen;
    const std::string name = plat::FileNameOf(sourcePath);
    if (!IsUsableFileName(name)) return kCannotOpen;
    const std::string target = plat::WithTrailingSeparator(destFolder) + name + kGzipSuffix;
    return Transform(sourcePath, target, CompressAnySize, kCompressedFileMode, StagedOrInPlace());
}

Result CompressInto(const char* sourcePath, const char* outputPath, long long* outputLength) {
    if (!sourcePath || !outputPath || !*sourcePath || !*outputPath) return kCannotOpen;
    return Transform(sourcePath, outputPath, CompressAnySize, kCompressedFileMode, Target::CallersFileOverwritten,
                     outputLength);
}

Result Uncompress(const char* gzPath, const char* destFolder) {
    if (!gzPath || !destFolder || !*gzPath || !*destFolder) return kCannotOpen;
    std::string name = plat::FileNameOf(gzPath);
    if (!EndsWith(name, kGzipSuffix, kGzipSuffixLength)) return kCannotOpen;
    name.resize(name.size() - kGzipSuffixLength);
    if (!IsUsableFileName(name)) return kCannotOpen;
    const std::string target = plat::WithTrailingSeparator(destFolder) + name;
    // The result is the user's own file again: it gets the mode a new file would get.
    return Transform(gzPath, target, [](int inFd, long long, StagedOutput& out) { return GzipUncompress(inFd, out); }, 0,
                     StagedOrInPlace());
}

}  // namespace
}  // namespace compression

// Writes destFolder + name of path + ".gz". Returns 0 on success.
COMPRESSION_EXPORT int DllCallCompress(const char* path, const char* destFolder, int /*reserved*/) {
    try {
        return compression::Compress(path, destFolder);
    } catch (const std::bad_alloc&) {
        return compression::kOutOfMemory;
    } catch (...) {
        return compression::kInternalError;
    }
}

// Writes the gzip form of path into outputPath: the regular file the caller made there
// (opened without following a link, written from its start over what it holds, cut to the
// new length at the end and made owner-only), whatever SetOutputInPlace is set to. Another
// thread may follow it as it grows when the caller made it empty. The bytes are those
// DllCallCompress writes; *outputLength, when given, gets their count. On a failure the
// file is left to the caller. Returns 0 on success.
COMPRESSION_EXPORT int DllCallCompressInto(const char* path, const char* outputPath, long long* outputLength) {
    try {
        return compression::CompressInto(path, outputPath, outputLength);
    } catch (const std::bad_alloc&) {
        return compression::kOutOfMemory;
    } catch (...) {
        return compression::kInternalError;
    }
}

// Writes destFolder + name of gzPath without ".gz". Returns 0 on success.
COMPRESSION_EXPORT int DllCallUnCompress(const char* gzPath, const char* destFolder, int /*reserved*/) {
    try {
        return compression::Uncompress(gzPath, destFolder);
    } catch (const std::bad_alloc&) {
        return compression::kOutOfMemory;
    } catch (...) {
        return compression::kInternalError;
    }
}

// Registers, for the calling thread, an int the two calls above read between buffers; once
// it is nonzero the running call stops and returns -6. nullptr clears it. Returns 0.
COMPRESSION_EXPORT int SetCancelFlag(const int* flag) {
    compression::SetThreadCancelFlag(flag);
    return compression::kOk;
}

// Registers, for the calling thread, the final length of the input the two calls read, for
// an input another thread is still writing. While *finalLength (read atomically) is
// negative, or larger than the file, the end of the input file means more is coming and the
// call waits for it; the input ends after *finalLength bytes. A writer that stops short is
// ended by the cancel flag, which stops the waiting call. nullptr clears it. Returns 0.
COMPRESSION_EXPORT int SetInputFollow(const long long* finalLength) {
    compression::SetThreadInputFollow(finalLength);
    return compression::kOk;
}

// Nonzero: the calling thread's next calls write straight into the regular file the caller
// made at the output's name (from its start, never through a link), so that another thread
// may follow it as it grows; the file is given its mode at the end and left to the caller
// on a failure. 0 (as before): a temporary file renamed over that name when complete.
// Returns 0.
COMPRESSION_EXPORT int SetOutputInPlace(int inPlace) {
    compression::g_outputInPlace = inPlace != 0;
    return compression::kOk;
}
