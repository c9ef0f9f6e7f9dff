/*
 * Stands in for the UI host on worker threads: MessageBox stores each message under a mutex, Take
 * hands the stored ones over, and ShowMessages later replays them through a real host in the order
 * they were stored.
 */
#include "operations/deferredmessages.h"

void ShowMessages(const std::vector<DeferredMessage>& messages, UiHost& ui) {
    for (const DeferredMessage& message : messages) ui.MessageBox(message.text, message.caption, message.buttons, message.icon);
}

MsgAnswer CDeferredMessages::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                        MsgIcon icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.push_back({text, caption, buttons, icon});
    // Nothing is shown, so the answer is chosen here: Ok for an Ok box, No for Yes/No, and Cancel
    // for any other buttons.
    switch (buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::YesNo: return MsgAnswer::No;
        default: return MsgAnswer::Cancel;
    }
}

std::vector<DeferredMessage> CDeferredMessages::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<DeferredMessage> taken;
    // The swap leaves kept_ empty, so each message is taken only once.
    taken.swap(kept_);
    return taken;
}
