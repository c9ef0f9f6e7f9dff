/*
 * Rewords engine messages before they reach the user interface. A line that starts with the
 * private working folder becomes advice to free space in the temporary folder. An uncompression
 * failure gains the current file and the damaged line when they are known. Questions pass through
 * unchanged.
 */
#include "stub/enginemessages.h"

#include <sstream>

#include "platform/text.h"

namespace {

// The binding's text for a failed uncompression.
constexpr char UNCOMPRESS_FAILED[] = "Error occurred while Uncompressing the file.";

}  // namespace

void CEngineMessages::SetFolders(const std::string& privateFolder, const std::string& tempFolder) {
    privateFolder_ = privateFolder;
    tempFolder_ = tempFolder;
}

std::string CEngineMessages::Rewritten(const std::string& text) const {
    std::istringstream lines(text);
    std::string shown, line;
    bool namedFolder = false;
    while (std::getline(lines, line)) {
        // "<working file>: <reason>": the reason stays, the folder is the one to free.
        if (!privateFolder_.empty() && plat::StartsWith(line, privateFolder_)) {
            // The search starts after the folder prefix: "<folder>f.bin: No space left on device"
            // keeps "No space left on device" as the reason in parentheses.
            const auto colon = line.find(": ", privateFolder_.size());
            const std::string reason = colon == std::string::npos ? "" : " (" + line.substr(colon + 2) + ")";
            line = "Couldn't write in the temporary folder " + tempFolder_ + reason +
                   ". Free some space there, or set TMPDIR to a folder with room, and try again.";
            namedFolder = true;
        }
        // Lines are joined again with "\n", so a trailing newline in the text is dropped.
        shown += (shown.empty() ? "" : "\n") + line;
    }
    // Skipped when the folder message already explains the failure.
    if (!namedFolder && plat::StartsWith(text, UNCOMPRESS_FAILED)) {
        if (!currentFile_.empty()) shown += "\n" + currentFile_ + ":";
        if (!damagedLine_.empty()) shown += (currentFile_.empty() ? "\n" : " ") + damagedLine_;
    }
    return shown;
}

MsgAnswer CEngineMessages::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                      MsgIcon icon) {
    // Questions (overwrite?) keep their text: only what is reported is reworded.
    return ui_.MessageBox(buttons == MsgButtons::Ok ? Rewritten(text) : text, caption, buttons, icon);
}
