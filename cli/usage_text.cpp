/*
 * Builds the three texts the command line prints: the full help, the version line and the one-line
 * hint. The help is one literal, formed by joining adjacent string literals at compile time, with
 * the text from ExitCodeTable appended at run time, so the exit codes are not written out here.
 * The version line places SEALVANE_VERSION between literals, so that macro must expand to a string
 * literal.
 */
#include "usage_text.h"

#include "exit_codes.h"

#ifndef SEALVANE_VERSION
// This value is used only when the build does not define SEALVANE_VERSION. Any replacement must be
// a quoted literal, because VersionText joins it to the literals around it.
#define SEALVANE_VERSION "1.0"
#endif

// The text describes what the command line accepts and prints, for example list's five
// tab-separated fields in the order name, algorithm, compressed, stored size and delete mark. A
// change to an option or to that output needs the same change here.
std::string HelpText() {
    // The 'Exit codes:' heading is the last line of the literal because the table is appended
    // directly after it.
    return std::string(
        "Usage:\n"
        "  sealvane create  [--algorithm DES|DES-X|3DES|2DES|none] [--no-compress] [--delete-originals]\n"
        "                   [--passphrase-file FILE | --passphrase-fd N] [--overwrite] [--threads N]\n"
        "                   ARCHIVE PATH...\n"
        "  sealvane list    [--passphrase-file FILE | --passphrase-fd N] ARCHIVE\n"
        "  sealvane extract [--passphrase-file FILE | --passphrase-fd N] [--output DIR]\n"
        "                   [--overwrite | --keep-existing] [--threads N] ARCHIVE [NAME...]\n"
        "  sealvane add     [--algorithm ...] [--no-compress] [--delete-originals]\n"
        "                   [--passphrase-file FILE | --passphrase-fd N] [--threads N] ARCHIVE PATH...\n"
        "  sealvane remove  [--passphrase-file FILE | --passphrase-fd N] ARCHIVE NAME...\n"
        "  sealvane verify  ARCHIVE\n"
        "  sealvane --help | --version\n"
        "\n"
        "ARCHIVE is an archive file (.enc) or, when its name ends in \"exe\", a self-decrypting\n"
        "executable; creating one needs pindrel10.exe, vaskorn10.dll and Compression.dll beside\n"
        "sealvane. PATH is a file or a folder (folders are taken with all their sub-folders and\n"
        "keep their own name as the first folder of each entry). NAME is an entry as 'list'\n"
        "prints it, for example docs/2000/report.doc.\n"
        "\n"
        "An archive keeps the contents and names of files only: no permissions, owners or\n"
        "times, no empty folders; a link to a file is stored as the file, links to folders,\n"
        "devices and pipes are skipped (one line says what was left out). Names with a\n"
        "backslash or a control character, or starting like a drive (c:), are refused.\n"
        "\n"
        "Options:\n"
        "  -a, --algorithm ALG     encryption of new files: DES, DES-X, 3DES (default), 2DES, none\n"
        "      --no-compress       store new files without compressing them\n"
        "      --delete-originals  destroy each original once the archive holding it is complete\n"
        "      --passphrase-file FILE  read the pass phrase from the first line of FILE\n"
        "      --passphrase-fd N   read the pass phrase from the first line of descriptor N\n"
        "  -o, --output DIR        extract into DIR (default: the current folder)\n"
        "      --overwrite         extract: replace existing files; create: replace an existing ARCHIVE\n"
        "      --keep-existing     extract: never replace existing files\n"
        "  -j, --threads N         create, add, extract: work on up to N files at once (1 to 64;\n"
        "                          default: one per processor; 1 works on one file at a time)\n"
        "  -h, --help              show this text\n"
        "  -V, --version           show the version\n"
        "\n"
        "Without --passphrase-file or --passphrase-fd the pass phrase is read from the terminal\n"
        "without echo (twice for 'create'); with no terminal the command fails instead of waiting.\n"
        "The pass phrase is never taken from the command line. Without --overwrite or\n"
        "--keep-existing, 'extract' asks about each existing file on a terminal and keeps existing\n"
        "files when there is none. Ctrl-C cancels the running operation.\n"
        "\n"
        "'list' prints one line per file, fields separated by tabs: name, algorithm (DES, DES-X,\n"
        "3DES, 2DES or NULL), compressed (yes/no), stored size in bytes, delete-original mark\n"
        "(yes/no); a header line comes first when the output is a terminal.\n"
        "'verify' checks the archive's tail and file fingerprint; it needs no pass phrase.\n"
        "\n"
        "Exit codes:\n") +
           ExitCodeTable();
}

// With the fallback version, the result is "sealvane 1.0" followed by a newline.
std::string VersionText() {
    return "sealvane " SEALVANE_VERSION "\n";
}

// Like the other texts, this ends in a newline, so callers print it as it is.
std::string UsageHint() {
    return "Try 'sealvane --help' for more information.\n";
}
