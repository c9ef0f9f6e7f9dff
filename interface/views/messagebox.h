#pragma once
// The suite's message box: text, caption, buttons and icon -> the answer.
#include <cstddef>
#include <string>
#include <vector>

#include "port/uihost.h"

struct MessageButton {
    const char* label;  // '&' marks the mnemonic
    MsgAnswer answer;
};

// The buttons of a box, left to right; the one at defaultButton is the default (Enter) and
// has the focus. Escape and the close box answer escapeAnswer, or do nothing when the box
// has no way to decline.
struct MessageButtonSet {
    std::vector<MessageButton> buttons;
    bool escapeCloses;
    MsgAnswer escapeAnswer;
    std::size_t defaultButton = 0;
};

MessageButtonSet ButtonsOf(MsgButtons buttons);

// Name of the embedded picture for an icon, "" for MsgIcon::None.
std::string PictureNameOf(MsgIcon icon);

// Runs the box modally on the UI thread.
MsgAnswer ShowMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon);
// A Yes/No question before something is lost: No is the default, Escape and the close box
// answer No.
MsgAnswer ShowLosingQuestion(const std::string& text, const std::string& caption, MsgIcon icon);
