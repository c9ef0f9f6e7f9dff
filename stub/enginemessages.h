#pragma once
// What the binding operations tell the recipient, made something they can act on: a line
// naming a working file inside the private folder names the temporary folder they can free
// instead; a failed uncompression says which file and that the download looks damaged.
// Everything else passes through unchanged.
#include <string>

#include "port/uihost.h"

class CEngineMessages : public UiHost {
public:
    explicit CEngineMessages(UiHost& ui) : ui_(ui) {}

    // The private folder (never shown), the temporary folder it lies in (shown instead), and
    // the line that tells the file looks damaged.
    void SetFolders(const std::string& privateFolder, const std::string& tempFolder);
    void SetDamagedLine(const std::string& line) { damagedLine_ = line; }
    // The file the messages are about ("" when none).
    void SetCurrentFile(const std::string& fileName) { currentFile_ = fileName; }

    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    // The text as it is shown.
    std::string Rewritten(const std::string& text) const;

private:
    UiHost& ui_;
    std::string privateFolder_;
    std::string tempFolder_;
    std::string damagedLine_;
    std::string currentFile_;
};
