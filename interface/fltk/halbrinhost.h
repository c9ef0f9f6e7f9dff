#pragma once
// The main program's port: the suite's FLTK views and extras, plus the add-files dialog.
#include "extras/extrashost.h"
#include "views/fltkhost.h"
#include "window/windowhost.h"

class FileIconImages;

class HalbrinHost : public ExtrasHost<FltkHost<WindowHost>> {
public:
    explicit HalbrinHost(FileIconImages& icons) : icons_(icons) {}
    bool RunAddFileDialog(CAddFileDlg& dialog) override;
    MsgAnswer AskBeforeLosing(const std::string& text, const std::string& caption) override {
        return LosingQuestion(text, caption, MsgIcon::Exclamation);
    }

private:
    FileIconImages& icons_;
};
