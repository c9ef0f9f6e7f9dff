/*
 * Turns a ClamscanResult into the message shown to the person: nothing for a clean run, otherwise
 * sections for viruses found, a missing signature database and other scanner trouble, separated by
 * blank lines. Long lists are cut to the first fifteen lines, with a count of the rest.
 */
#include "scanreport.h"

#include "platform/text.h"

namespace {

constexpr size_t kLinesShown = 15;  // the window lists this many; stderr gets them all

// "<path>: <signature> FOUND" as the path, then the signature on a line of its own.
std::string Finding(const std::string& line) {
    // The last ": " is used, so a path containing ": " stays whole: "a: b.txt: Sig FOUND" gives
    // "a: b.txt", then "Sig" indented on the next line. A line without ": " is kept as it is.
    const auto colon = line.rfind(": ");
    if (colon == std::string::npos) return line;
    std::string signature = line.substr(colon + 2);
    const std::string found = " FOUND";
    if (signature.size() > found.size() && plat::EndsWith(signature, found))
        signature.resize(signature.size() - found.size());
    return line.substr(0, colon) + "\n      " + signature;
}

std::string Listed(const std::vector<std::string>& lines, bool findings = false) {
    std::string text;
    for (size_t i = 0; i < lines.size() && i < kLinesShown; ++i)
        text += "  " + (findings ? Finding(lines[i]) : lines[i]) + "\n";
    // With 20 lines, 15 are listed and "... and 5 more" follows.
    if (lines.size() > kLinesShown) text += "  ... and " + std::to_string(lines.size() - kLinesShown) + " more\n";
    return text;
}

// clamscan without its signature files checks nothing; its library says so.
bool DatabaseMissing(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.find("No supported database files found") != std::string::npos) return true;
    return false;
}

}  // namespace

std::string NoScannerText() {
    return "No virus scanner is installed, so the files were not checked.\n\n"
           "Oskrel.exe scans with ClamAV. To install it on Debian or Ubuntu, run\n"
           "  sudo apt install clamav\n"
           "and then fetch current virus signatures with\n"
           "  sudo freshclam\n";
}

std::string ScanReportText(const ClamscanResult& result, size_t pathCount) {
    if (result.exitCode == -1) return "The virus scanner could not be started.\n";
    // Exit code 0 with no findings needs no report; any other code still gets one.
    if (result.infected.empty() && result.exitCode == 0) return std::string();
    std::string text;
    if (!result.infected.empty()) {
        text += "Viruses were found in " + std::to_string(result.infected.size()) + " of the " +
                std::to_string(pathCount) + " file(s) checked:\n" + Listed(result.infected, true);
        text += "Do not open these files. Delete them, or restore them from a clean copy.\n";
    }
    if (DatabaseMissing(result.other)) {
        if (!text.empty()) text += "\n";
        text += "ClamAV has no virus signatures yet, so the files were not checked.\n"
                "Fetch current signatures with\n"
                "  sudo freshclam\n"
                "and scan again.\n";
    }
    // A missing-database line is in other too, so this section follows the database advice with
    // the raw lines.
    if (result.exitCode >= 2 || !result.other.empty()) {
        if (!text.empty()) text += "\n";
        text += "The scanner reported problems; some files may not have been checked:\n" + Listed(result.other);
    }
    // Reached, for example, with exit code 1 but no FOUND line and nothing else printed.
    if (text.empty()) text = "The scanner ended with code " + std::to_string(result.exitCode) + ".\n";
    return text;
}
