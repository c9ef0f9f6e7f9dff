// Prints the code page the program runs with and its arguments' bytes in hex, one a line:
// on Windows with the UTF-8 manifest, a non-ASCII pass phrase arrives as the same bytes as
// on Linux.
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    std::printf("code page %u\n", GetACP());
#else
    std::printf("code page 65001\n");
#endif
    for (int i = 1; i < argc; ++i) {
        for (size_t j = 0; j < std::strlen(argv[i]); ++j) std::printf("%02x", static_cast<unsigned char>(argv[i][j]));
        std::printf("\n");
    }
    return 0;
}
