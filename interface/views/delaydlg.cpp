#include "views/delaydlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include "port/uihost.h"
#include "views/dialogparts.h"
#include "views/theme.h"

namespace {
constexpr int kWidth = 380;
constexpr double kTickSeconds = 0.001;
}

CDelayDlg::CDelayDlg(const std::atomic<int>& checkRunning, const std::string& text)
    : DialogWindow(kWidth, 100, ""), checkRunning_(checkRunning), text_(text) {
    using namespace theme;
    border(0);
    xclass("sealvane-wait");
    box(FL_BORDER_BOX);
    color(kWindowColor);
    begin();
    const int h = kIconSize + 2 * kMargin + 8;
    AddPicture(kMargin + 4, (h - kIconSize) / 2, "integrity");
    auto* line = AddTextLine(kMargin + 4 + kIconSize + kSectionGap, (h - kLabelHeight) / 2,
                             kWidth - 2 * kMargin - kIconSize - kSectionGap - 4, text_);
    line->labelfont(FL_HELVETICA);
    end();
    size(kWidth, h);
}

CDelayDlg::~CDelayDlg() { Fl::remove_timeout(Tick, this); }

void CDelayDlg::Tick(void* data) {
    auto* dialog = static_cast<CDelayDlg*>(data);
    if (dialog->checkRunning_.load() == 0 && dialog->done_ == 0) {
        dialog->done_ = 1;
        dialog->EndDialog(DIALOG_OK);
        return;
    }
    Fl::repeat_timeout(kTickSeconds, Tick, data);
}

int CDelayDlg::DoModal() {
    done_ = 0;
    Fl::add_timeout(kTickSeconds, Tick, this);
    const int result = RunModal();
    Fl::remove_timeout(Tick, this);
    return result;
}

void RunDelayDialog(const std::atomic<int>& checkRunning) {
    CDelayDlg dialog(checkRunning);
    dialog.DoModal();
}
