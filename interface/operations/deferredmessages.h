#pragma once
// The messages a worker thread's binding calls would show, kept until the run decides to
// show them: in row order, and only for the rows the run reaches.
#include <mutex>
#include <string>
#include <vector>

#include "port/uihost.h"

struct DeferredMessage {
    std::string text;
    std::string caption;
    MsgButtons buttons;
    MsgIcon icon;
};

// Shows the messages through ui, in the order they came.
void ShowMessages(const std::vector<DeferredMessage>& messages, UiHost& ui);

class CDeferredMessages : public UiHost {
public:
    // Kept, answered as the cautious choice (Ok, else No or Cancel): the calls made on a
    // worker never ask a question.
    MsgAnswer MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) override;
    // The messages kept so far, which are forgotten here.
    std::vector<DeferredMessage> Take();

private:
    std::mutex mutex_;
    std::vector<DeferredMessage> kept_;
};
