#include "gzip_stream.h"

#include <zlib.h>

#include <memory>

#include "cancel_flag.h"
#include "file_io.h"
#include "followed_input.h"
#include "staged_output.h"

namespace compression {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper
constexpr int kCompressionLevel = 6;
constexpr int kMemLevel = 8;

constexpr int kRawWindowBits = -15;
constexpr size_t kSamples = 3;
constexpr size_t kSampleSize = 2 * 1024;
constexpr int kSampleLevel = 1;

struct Buffers {
    unsigned char in[kBufferSize];
    unsigned char out[kBufferSize];
};

class Deflater {
public:
    Deflater() {
        started_ = deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, kGzipWindowBits, kMemLevel,
                                Z_DEFAULT_STRATEGY) == Z_OK;
        // zlib would write the OS byte of the system it was built for.
        header_.os = kGzipOsByte;
        ok_ = started_ && deflateSetHeader(&stream, &header_) == Z_OK;
    }
    ~Deflater() { if (started_) deflateEnd(&stream); }
    bool ok() const { return ok_; }
    z_stream stream{};

private:
    gz_header header_{};  // read by zlib until the header is written
    bool started_ = false;
    bool ok_ = false;
};

class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&stream, kGzipWindowBits) == Z_OK; }
    ~Inflater() { if (ok_) inflateEnd(&stream); }
    bool ok() const { return ok_; }
    z_stream stream{};

private:
    bool ok_ = false;
};

// Sets the stream's level before the next input, writing out what the change flushes.
bool SetLevel(z_stream& zs, int level, unsigned char* buffer, StagedOutput& out) {
    for (;;) {
        const int ret = deflateParams(&zs, level, Z_DEFAULT_STRATEGY);
        if (ret == Z_OK) return true;
        if (ret != Z_BUF_ERROR || zs.avail_out != 0) return false;
        if (!out.Write(buffer, kBufferSize)) return false;
        zs.next_out = buffer;
        zs.avail_out = kBufferSize;
    }
}

}  // namespace

bool Incompressible(const unsigned char* data, size_t length) {
    // Samples at the start, the middle and the end: a piece that is partly text deflates.
    if (length < kSamples * kSampleSize) return false;
    const size_t starts[kSamples] = {0, (length - kSampleSize) / 2, length - kSampleSize};
    for (const size_t start : starts) {
        z_stream zs{};
        if (deflateInit2(&zs, kSampleLevel, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        unsigned char sample[kSampleSize];
        zs.next_in = const_cast<unsigned char*>(data + start);
        zs.avail_in = static_cast<uInt>(kSampleSize);
        zs.next_out = sample;
        zs.avail_out = sizeof sample;
        const int ret = deflate(&zs, Z_FINISH);
        deflateEnd(&zs);
        // Room left and at least 2% saved: worth deflating.
        if (ret == Z_STREAM_END && zs.total_out <= kSampleSize - kSampleSize / 50) return false;
    }
    return true;
}

Result GzipCompress(int inFd, StagedOutput& out) {
    std::unique_ptr<Buffers> buffers(new (std::nothrow) Buffers);
    Deflater deflater;
    if (!buffers || !deflater.ok()) return kOutOfMemory;
    z_stream& zs = deflater.stream;
    InputReader input(inFd);

    // The output buffer is written when full and at the end: a small file is one write.
    zs.next_out = buffers->out;
    zs.avail_out = kBufferSize;
    int flush = Z_NO_FLUSH;
    int level = kCompressionLevel;
    while (flush != Z_FINISH) {
        if (CancelRequested()) return kStopped;
        const ssize_t got = input.Read(buffers->in, kBufferSize);
        if (got < 0) return CancelRequested() ? kStopped : kIoFailure;
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        const int wanted = Incompressible(buffers->in, static_cast<size_t>(got)) ? kStoredLevel : kCompressionLevel;
        if (wanted != level) {
            if (!SetLevel(zs, wanted, buffers->out, out)) return kIoFailure;
            level = wanted;
        }
        zs.next_in = buffers->in;
        zs.avail_in = static_cast<uInt>(got);
        for (;;) {
            if (deflate(&zs, flush) == Z_STREAM_ERROR) return kInternalError;
            if (zs.avail_out > 0) break;  // the input taken, or the stream ended
            if (!out.Write(buffers->out, kBufferSize)) return kIoFailure;
            zs.next_out = buffers->out;
            zs.avail_out = kBufferSize;
        }
    }
    return out.Write(buffers->out, kBufferSize - zs.avail_out) ? kOk : kIoFailure;
}

Result GzipUncompress(int inFd, StagedOutput& out) {
    std::unique_ptr<Buffers> buffers(new (std::nothrow) Buffers);
    Inflater inflater;
    if (!buffers || !inflater.ok()) return kOutOfMemory;
    z_stream& zs = inflater.stream;
    InputReader input(inFd);

    bool endOfInput = false;
    bool insideMember = false;  // part of a member has been read but not its trailer
    bool moreOutput = false;    // the last call filled the output buffer
    int members = 0;
    for (;;) {
        if (CancelRequested()) return kStopped;
        if (zs.avail_in == 0 && !endOfInput) {
            const ssize_t got = input.Read(buffers->in, kBufferSize);
            if (got < 0) return CancelRequested() ? kStopped : kIoFailure;
            endOfInput = got == 0;
            zs.next_in = buffers->in;
            zs.avail_in = static_cast<uInt>(got);
        }
        if (zs.avail_in == 0 && endOfInput && !moreOutput) break;

        zs.next_out = buffers->out;
        zs.avail_out = kBufferSize;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        if (!out.Write(buffers->out, kBufferSize - zs.avail_out)) return kIoFailure;
        switch (ret) {
        case Z_STREAM_END:
            // A member is complete and its CRC and length checked; another may follow.
            ++members;
            insideMember = false;
            moreOutput = false;
            if (inflateReset(&zs) != Z_OK) return kInternalError;
            break;
        case Z_OK:
            insideMember = true;
            moreOutput = zs.avail_out == 0;
            break;
        case Z_BUF_ERROR:  // no progress possible without more input
            insideMember = true;
            moreOutput = false;
            if (endOfInput && zs.avail_in == 0) return kCorruptInput;
            break;
        case Z_MEM_ERROR:
            return kOutOfMemory;
        default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
            return kCorruptInput;
        }
    }
    return members > 0 && !insideMember ? kOk : kCorruptInput;
}

}  // namespace compression
