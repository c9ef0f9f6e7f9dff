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

}  // namespace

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
    while (flush != Z_FINISH) {
        if (CancelRequested()) return kStopped;
        const ssize_t got = input.Read(buffers->in, kBufferSize);
        if (got < 0) return CancelRequested() ? kStopped : kIoFailure;
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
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
