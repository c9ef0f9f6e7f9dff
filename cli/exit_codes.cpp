#include "exit_codes.h"

const char* ExitCodeTable() {
    return "  0  success\n"
           "  1  failure (a message on stderr says what went wrong)\n"
           "  2  usage error (the command line is wrong)\n"
           "  3  wrong pass phrase\n"
           "  4  damaged archive, or not an archive\n"
           "  5  cancelled (Ctrl-C, or a prompt answered with end of input)\n";
}
