/* Links only when libz.a holds position-independent code. */
#include <zlib.h>

int zlib_pic_probe(void) {
    z_stream stream = {0};
    int result = deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    deflateEnd(&stream);
    return result;
}
