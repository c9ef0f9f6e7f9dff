#pragma once
// The suite's message box: text, caption, buttons and icon -> the answer.
#include <string>
#include <vector>

#include "port/uihost.h"

struct MessageButton {
    const char* label;  // '&' marks the mnemonic
    MsgAnswer answer;
};

// The buttons of a box, left to right; the first is the default (Enter). Escape and the
// close box answer escapeAnswer, or do nothing when the box has no way to decline.
struct MessageButtonSet {
    std::vector<MessageButton> buttons;
    bool escapeCloses;
    MsgAnswer escapeAnswer;
};

MessageButtonSet ButtonsOf(MsgButtons buttons);

// Name of the embedded picture for an icon, "" for MsgIcon::None.
std::string PictureNameOf(MsgIcon icon);

// Runs the box modally on the UI thread.
MsgAnswer ShowMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon);
