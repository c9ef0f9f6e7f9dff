/*
 * Shows the add-files dialog model in a modal FLTK window: a list bound to the model's list, OK
 * and Cancel buttons, and a popup menu on the list. Each user action is forwarded to the
 * CAddFileDlg, and the list is refreshed after any action that can change it. OK starts the
 * model's work, then a 50 ms timer polls until the worker finishes, joins it and hides the window
 * as accepted. Cancel hides the window only when the model agrees. RunAddFileWindow keeps the
 * window on the stack and spins the event loop until it is hidden.
 */
#include "addfileview.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>

#include "menus.h"
#include "mylistctrl.h"
#include "views/defaultbutton.h"
#include "views/dialogwindow.h"
#include "views/theme.h"
#include "window/addfiledlg.h"
#include "window/commandtable.h"
#include "window/tessarindlg.h"

namespace {

class AddFileWindow : public Fl_Double_Window {
public:
    AddFileWindow(CAddFileDlg& dialog, FileIconImages& icons)
        : Fl_Double_Window(880, 320, ADD_FILES_CAPTION), dialog_(dialog) {
        set_modal();
        const int m = theme::kMargin, bw = theme::kButtonWidth, bh = theme::kButtonHeight;
        // The list fills the window above the button row; its height leaves three margins and one
        // button height.
        list_ = new CMyListCtrl(m, m, w() - 2 * m, h() - 3 * m - bh, dialog_.list, icons);
        // The handlers are double click, popup request, Delete key and an unused fourth. Each one
        // that edits the model refreshes the list afterwards so the change shows.
        list_->SetHandlers({
            [this](int row, int column) {
                dialog_.OnDoubleClick(row, column);
                list_->Refresh();
            },
            [this] { ShowPopup(); },
            [this] {
                dialog_.OnDeleteKey();
                list_->Refresh();
            },
            nullptr,
        });
        ok_ = new DefaultButton(w() - m - 2 * bw - theme::kGap, h() - m - bh, bw, bh, "OK");
        ok_->callback([](Fl_Widget*, void* data) { static_cast<AddFileWindow*>(data)->OnOK(); }, this);
        cancel_ = new Fl_Button(w() - m - bw, h() - m - bh, bw, bh, "Cancel");
        cancel_->callback([](Fl_Widget*, void* data) { static_cast<AddFileWindow*>(data)->OnCancel(); }, this);
        // The list is the widget that takes up changes in window size.
        resizable(list_);
        end();
        // Escape and the close box act as Cancel.
        callback([](Fl_Widget*, void* data) { static_cast<AddFileWindow*>(data)->OnCancel(); }, this);
    }

    bool Run() {
        PlaceOverOwner(*this);
        // The loop blocks until hide() is called by Cancel or by OK's timer, so Run returns only
        // after the window has closed.
        show();
        while (shown()) Fl::wait();
        return accepted_;
    }

private:
    void OnOK() {
        // When the model refuses OK, nothing changes. Otherwise its worker runs, and the window
        // stays open until WatchWorker sees it finish.
        if (!dialog_.OnOK()) return;
        Fl::add_timeout(0.05, WatchWorker, this);
    }
    void OnCancel() {
        // The window closes only when the model's OnCancel returns true.
        if (dialog_.OnCancel()) hide();
    }
    static void WatchWorker(void* data) {
        auto* window = static_cast<AddFileWindow*>(data);
        window->list_->Refresh();
        // Every 50 ms the list is refreshed and the timer rearms itself, until the model reports
        // Finished.
        if (!window->dialog_.Finished()) {
            Fl::repeat_timeout(0.05, WatchWorker, data);
            return;
        }
        // Clearing done and joining the worker come before accepted_ is set, so Run reports
        // success only after the worker has ended.
        window->dialog_.done.store(0);
        window->dialog_.JoinWorker();
        window->accepted_ = true;
        window->hide();
    }
    void ShowPopup() {
        // No popup appears without a selected row.
        if (dialog_.list.FirstSelected() < 0) return;
        std::vector<Fl_Menu_Item> items = BuildPopupItems(ContextPopup2());
        // Each item's enabled state and mark come from AddFileCommandState for this dialog.
        ApplyCommandStates(items, [this](int id) { return AddFileCommandState(dialog_, id); });
        const Fl_Menu_Item* picked = items.data()->popup(Fl::event_x(), Fl::event_y());
        // A dismissed menu or an item with command id 0 runs nothing, and the list is refreshed in
        // either case.
        if (picked && CommandIdOf(*picked) != 0) dialog_.Execute(CommandIdOf(*picked));
        list_->Refresh();
    }

    CAddFileDlg& dialog_;
    CMyListCtrl* list_;
    Fl_Button* ok_;
    Fl_Button* cancel_;
    bool accepted_ = false;
};

}  // namespace

CommandState AddFileCommandState(const CAddFileDlg& dialog, int commandId) {
    const CommandInfo* command = FindCommand(commandId);
    // Commands that do not belong to this popup get a disabled state.
    if (!command || command->place != CommandPlace::Popup2) return CommandState{false, {}, {}};
    RuleInputs inputs;
    inputs.mode = dialog.parent.Mode();
    // The add-files rules carry no mode condition, so it is switched off. The parent's mode, the
    // row count and the first selected row are the inputs.
    inputs.modeCondition = false;
    inputs.rowCount = dialog.list.RowCount();
    inputs.firstSelected = dialog.list.FirstSelected();
    // firstSelectedOptions keeps its default when nothing is selected.
    if (inputs.firstSelected >= 0) inputs.firstSelectedOptions = dialog.list.Options(inputs.firstSelected);
    return EvaluateRule(*command, inputs);
}

bool RunAddFileWindow(CAddFileDlg& dialog, FileIconImages& icons) {
    AddFileWindow window(dialog, icons);
    return window.Run();
}
