#include "port/uihost.h"

bool AskOverwrite(UiHost& ui, const std::string& fileName) {
    return ui.MessageBox("Overwrite existing file?", fileName, MsgButtons::YesNo, MsgIcon::Question) ==
           MsgAnswer::Yes;
}
