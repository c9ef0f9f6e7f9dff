/*
 * Builds the self-decryptor's main window from the dialog object's fields and rows, and turns
 * button presses into calls on that object. Every command button goes through AddCommandButton, so
 * CommandCallback can map the pressed widget back to its control id and OnCommand can dispatch it.
 * Extract and Extract All run on worker_, one thread at a time. StartWorker disables the controls
 * first, and the worker posts WorkerEnded to the UI thread, which joins the worker, re-enables the
 * controls and restores focus. Closing while the worker runs only asks for cancellation, and the
 * window hides once WorkerEnded sees closeRequested_.
 */
#include "stub/selfdecryptorview.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>

#include "port/uihost.h"
#include "stub/selfdecryptordlg.h"
#include "stub/stubfiletable.h"
#include "stub/stubhost.h"
#include "views/defaultbutton.h"
#include "views/dialogparts.h"
#include "views/theme.h"
#include "views/uithread.h"

namespace {

// The starting size; size_range below lets the window shrink to 120 pixels less in each direction,
// with no upper limit given.
constexpr int kWidth = 660;
constexpr int kHeight = 430;
constexpr int kBrowseWidth = 44;

// Pairs a control id with its label, so the bottom-row buttons can be created in loops.
struct ButtonSpec {
    int control;
    const char* label;
};

}  // namespace

CSelfDecryptorView::CSelfDecryptorView(CSelfDecryptorDlg& dialog, UiHost& ui)
    : Fl_Double_Window(kWidth, kHeight, STUB_WINDOW_CAPTION), dialog_(dialog), ui_(ui) {
    using namespace theme;
    color(kWindowColor);
    int y = kMargin;
    AddTextLine(kMargin, y, kWidth - 2 * kMargin, "Select the target Folder");
    y += kLabelHeight + 4;
    // The field leaves room on its right for the browse button plus one gap.
    destination_ = new Fl_Input(kMargin, y, kWidth - 2 * kMargin - kBrowseWidth - kGap, kEditHeight);
    destination_->color(kFieldColor);
    // The default button: Enter browses unless another button has the focus.
    AddCommandButton(new DefaultButton(kWidth - kMargin - kBrowseWidth, y, kBrowseWidth, kEditHeight, "&..."),
                     IDC_BROWSE);
    y += kEditHeight + kSectionGap;

    // Laid out upward from the bottom: the button row, then the check box one gap and one button
    // height above it, and the table fills the space between the browse row and the check box.
    const int bottomRow = kHeight - kMargin - kButtonHeight;
    const int checkY = bottomRow - kGap - kButtonHeight;
    // The table keeps a reference to the vector passed here, not a copy, so that vector must
    // outlive the window.
    table_ = new StubFileTable(kMargin, y, kWidth - 2 * kMargin, checkY - kGap - y, dialog_.Rows());
    overwrite_ = new Fl_Check_Button(kMargin, checkY, 260, kButtonHeight, "Overwrite without prompting");

    const ButtonSpec left[] = {{IDC_EXTRACT_ALL, "Extract &All"}, {IDC_EXTRACT, "&Extract"}};
    const ButtonSpec right[] = {{IDC_ABOUT, "A&bout"}, {IDC_HELP, "&Help"}, {IDC_EXIT, "E&xit"}};
    int x = kMargin;
    for (const auto& button : left) {
        AddCommandButton(new Fl_Button(x, bottomRow, kButtonWidth + 16, kButtonHeight, button.label), button.control);
        x += kButtonWidth + 16 + kGap;
    }
    // The three right-hand buttons end at the right margin, since their three widths and two gaps
    // are subtracted from it.
    x = kWidth - kMargin - 3 * kButtonWidth - 2 * kGap;
    for (const auto& button : right) {
        AddCommandButton(new Fl_Button(x, bottomRow, kButtonWidth, kButtonHeight, button.label), button.control);
        x += kButtonWidth + kGap;
    }
    end();
    // Only the table grows or shrinks when the window is resized.
    resizable(table_);
    size_range(kWidth - 120, kHeight - 120);
    // The close box goes through RequestClose, so a running extraction is cancelled rather than
    // the window just hiding.
    callback(CloseCallback, this);
    SetWindowIcon(*this, "stub_app");
    // The fields and enabled states are set from the dialog object before the window is shown.
    WriteFields();
    UpdateEnabled();
}

void CSelfDecryptorView::AddCommandButton(Fl_Button* button, int control) {
    // A control with an empty tooltip gets none; copy_tooltip keeps its own copy because tip is a
    // local.
    const std::string tip = StubTooltip(control);
    if (!tip.empty()) button->copy_tooltip(tip.c_str());
    button->callback(CommandCallback, this);
    buttons_.push_back({button, control});
}

CSelfDecryptorView::~CSelfDecryptorView() {
    // A worker still running at destruction is cancelled and joined before the members it uses are
    // gone; destroying a joinable std::thread would call std::terminate.
    if (worker_.joinable()) {
        dialog_.CancelExtraction();
        worker_.join();
    }
}

void CSelfDecryptorView::RunUntilClosed() {
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    // Centres the window in the screen's work area.
    position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
    show();
    while (shown() || worker_.joinable()) Fl::wait();
}

std::vector<int> CSelfDecryptorView::SelectedRows() const { return table_->SelectedRows(); }

void CSelfDecryptorView::ReadFields() {
    // Copies the user's edits into the dialog object; each command that uses them calls this
    // first.
    dialog_.destinationFolder = destination_->value();
    dialog_.overwriteWithoutPrompting = overwrite_->value() != 0;
}

void CSelfDecryptorView::WriteFields() {
    destination_->value(dialog_.destinationFolder.c_str());
    overwrite_->value(dialog_.overwriteWithoutPrompting ? 1 : 0);
}

void CSelfDecryptorView::UpdateEnabled() {
    for (const auto& command : buttons_) {
        if (dialog_.CommandEnabled(command.control))
            command.button->activate();
        else
            command.button->deactivate();
    }
    // The input, check box and table are enabled or disabled together, following the dialog's Busy
    // state.
    if (dialog_.Busy()) {
        destination_->deactivate();
        overwrite_->deactivate();
        table_->deactivate();
    } else {
        destination_->activate();
        overwrite_->activate();
        table_->activate();
    }
}

void CSelfDecryptorView::CommandCallback(Fl_Widget* widget, void* view) {
    auto* self = static_cast<CSelfDecryptorView*>(view);
    // A widget that is not in buttons_ is ignored.
    for (const auto& command : self->buttons_)
        if (command.button == widget) return self->OnCommand(command.control);
}

void CSelfDecryptorView::CloseCallback(Fl_Widget*, void* view) { static_cast<CSelfDecryptorView*>(view)->RequestClose(); }

void CSelfDecryptorView::OnCommand(int control) {
    // While a worker runs, Exit is the only command accepted; the others are dropped, not queued.
    if (worker_.joinable() && control != IDC_EXIT) return;
    switch (control) {
        case IDC_BROWSE:
            ReadFields();
            if (dialog_.Browse()) WriteFields();
            break;
        case IDC_EXTRACT:
            ReadFields();
            // Kept in a member because the worker reads it after this call returns.
            selection_ = SelectedRows();
            if (selection_.empty()) {
                dialog_.Extract(selection_);  // says what to do; opens nothing
                break;
            }
            StartWorker(&CSelfDecryptorView::RunExtract);
            break;
        case IDC_EXTRACT_ALL:
            ReadFields();
            StartWorker(&CSelfDecryptorView::RunExtractAll);
            break;
        case IDC_ABOUT: dialog_.About(); break;
        case IDC_HELP: dialog_.Help(); break;
        case IDC_EXIT: RequestClose(); break;
        default: break;
    }
}

void CSelfDecryptorView::RequestClose() {
    if (worker_.joinable()) {
        // Ends once the extraction has stopped after its current entry and cleaned up.
        closeRequested_ = true;
        // The window stays shown here; WorkerEnded checks closeRequested_ after the worker
        // returns.
        dialog_.CancelExtraction();
        return;
    }
    hide();
}

void CSelfDecryptorView::StartWorker(void (CSelfDecryptorView::*command)()) {
    // Refuses a second start while a worker is still joinable.
    if (worker_.joinable()) return;
    // Disabling the controls moves the focus to Exit, the one left enabled; it goes back
    // where it was when the command ends.
    focusBeforeCommand_ = Fl::focus();
    // Busy before the worker starts, so that no second command slips in.
    for (const auto& command : buttons_)
        if (command.control != IDC_EXIT) command.button->deactivate();
    destination_->deactivate();
    overwrite_->deactivate();
    table_->deactivate();
    // The posted WorkerEnded runs on the UI thread, where widgets may be touched; the worker
    // itself touches none.
    worker_ = std::thread([this, command] {
        (this->*command)();
        PostToUiThread([this] { WorkerEnded(); });
    });
}

void CSelfDecryptorView::RunExtractAll() { dialog_.ExtractAll(); }

void CSelfDecryptorView::RunExtract() { dialog_.Extract(selection_); }

void CSelfDecryptorView::WorkerEnded() {
    // Joining here makes worker_ non-joinable, so new commands and a plain close are accepted
    // again.
    if (worker_.joinable()) worker_.join();
    UpdateEnabled();
    if (closeRequested_) {
        hide();
        return;
    }
    // Focus returns to the saved widget only if it is still in this window and active after
    // UpdateEnabled; otherwise it goes to the table, or to the destination field if the table
    // refuses it.
    Fl_Widget* back = focusBeforeCommand_ && contains(focusBeforeCommand_) && focusBeforeCommand_->active_r()
                          ? focusBeforeCommand_
                          : table_;
    if (!back->take_focus()) destination_->take_focus();
    focusBeforeCommand_ = nullptr;
    EchoEventForTests("command ended");
}
