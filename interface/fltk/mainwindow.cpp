/*
 * Builds a menu bar, a row of picture buttons inside an engraved frame, the file list and a status
 * line, and draws them all from the CTessarinDlg model. Commands from the menu, the buttons, the
 * close box, Enter and the list popup all go through RunCommand, which hands them to the model (or
 * starts the virus scan) and then calls Refresh. Refresh compares cached title, caption, status
 * and enabled states with the model, so only what changed is copied and redrawn. A timer repeats
 * Refresh every tenth of a second so changes made by workers show up. Closing sets closing_, which
 * stops further commands and drops, and retries until the model agrees; the layout is then saved
 * and the window hidden.
 */
#include "mainwindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>

#include <algorithm>
#include <cstdint>

#include "art.h"
#include "menus.h"
#include "mylistctrl.h"
#include "tracklookbutton.h"
#include "droppedfiles.h"
#include "virusscancommand.h"
#include "window/tessarindlg.h"

namespace {
constexpr int kMenuHeight = 28;
constexpr int kButtonWidth = 78;
constexpr int kButtonHeight = 64;
constexpr int kBarPadding = 6;
constexpr int kStatusHeight = 25;  // the status line along the bottom
// Period of the OnTick timer and of the retry in CloseWhenAllowed.
constexpr double kTickSeconds = 0.1;
constexpr int kButtonCount = 8;
// With these values the minimum width below is 2*(6+6) + 8*78 + 7*2 = 662 pixels: the frame inset
// and padding on both sides, eight buttons and seven gaps.
constexpr int kButtonGap = 2;
// Narrow enough for a small screen, wide enough for the whole bar of buttons.
constexpr int kMinimumWidth = 2 * (6 + kBarPadding) + kButtonCount * kButtonWidth + (kButtonCount - 1) * kButtonGap;
constexpr int kMinimumHeight = 300;
// Profile section holding Width, Height and Column0, Column1, ... keys, read by KeepLayoutIn and
// written by SaveLayout.
constexpr char kLayoutSection[] = "Window";
}  // namespace

// Widgets created before end() become children of the window, and FLTK's groups delete their
// children, so the raw new calls here need no matching delete.
CMainWindow::CMainWindow(CTessarinDlg& model, FileIconImages& icons)
    : Fl_Double_Window(840, 560), model_(model), icons_(icons) {
    xclass(PROGRAM_CLASS);
    // The user cannot shrink the window below the width that fits the whole button bar.
    size_range(kMinimumWidth, kMinimumHeight);

    menuBar_ = new Fl_Menu_Bar(0, 0, w(), kMenuHeight);
    menuBar_->box(FL_FLAT_BOX);
    menuItems_ = BuildMenuBarItems(MainMenu());
    // The menu bar keeps a pointer into menuItems_ rather than a copy, so ApplyCommandStates can
    // change the flags in place; the vector must not be resized while the bar uses it.
    menuBar_->menu(menuItems_.data());
    menuBar_->callback(OnMenuItem, this);

    // The eight buttons in one row along the top, inside a frame; the frame's right part
    // takes the extra width so the buttons keep their size.
    const int barY = kMenuHeight + 4;
    const int barHeight = kButtonHeight + 2 * kBarPadding;
    // The group covers the whole bar, so that on resizing only its resizable child stretches; the
    // frame box comes first and is drawn under the buttons.
    auto* bar = new Fl_Group(6, barY, w() - 12, barHeight);
    auto* frame = new Fl_Box(6, barY, w() - 12, barHeight);
    frame->box(FL_ENGRAVED_FRAME);
    int x = 6 + kBarPadding;
    for (const ButtonInfo& info : Buttons()) {
        auto* button = new CTrackLookButton(x, barY + kBarPadding, kButtonWidth, kButtonHeight, info.caption);
        button->SetLayout(CTrackLookButton::PictureAbove);
        button->SetBitmaps(ButtonArt(info.id, ButtonPicture::Normal), ButtonArt(info.id, ButtonPicture::Hot),
                           ButtonArt(info.id, ButtonPicture::Disabled));
        button->tooltip(info.tooltip);
        // The command identifier travels as the callback's user data, cast through intptr_t;
        // OnButton casts it back and finds the window through the widget.
        button->callback(OnButton, reinterpret_cast<void*>(static_cast<intptr_t>(info.id)));
        // Button() and Refresh find each button by its command identifier here.
        buttons_[info.id] = button;
        x += kButtonWidth + kButtonGap;
    }
    // Fills the space from the last button to 8 pixels short of the right edge; for the first
    // 840-pixel width, x ends at 12 + 8*80 = 652 and the spare box is 180 wide, and as the bar's
    // resizable child it alone takes any change in width.
    auto* spare = new Fl_Box(x, barY + 2, w() - 8 - x, barHeight - 4);
    bar->resizable(spare);
    bar->end();

    // For the first 560-pixel height: barY is 32, barHeight 76, so the list starts at 114 and is
    // 560 - 114 - 25 = 421 tall.
    const int listY = barY + barHeight + 6;
    list_ = new CMyListCtrl(0, listY, w(), h() - listY - kStatusHeight, model_.List(), icons_);
    // The handlers in turn: a double click on a cell, a right click, the Delete key and a dropped
    // uri-list; every one that changes the model is followed by Refresh.
    list_->SetHandlers({
        [this](int row, int column) {
            model_.OnDoubleClick(row, column);
            Refresh();
        },
        [this] { ShowListPopup(); },
        [this] {
            model_.OnDeleteKey();
            Refresh();
        },
        [this](const std::string& uriList) { DropUriList(uriList); },
    });

    // Pinned to the bottom edge under the list.
    status_ = new Fl_Box(0, h() - kStatusHeight, w(), kStatusHeight);
    status_->box(FL_THIN_DOWN_BOX);
    status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);

    // As the window's resizable child the list takes all changes in height, so the menu, button
    // bar and status line keep theirs.
    resizable(list_);
    end();
    // The close box calls OnCloseRequest instead of hiding the window directly.
    callback(OnCloseRequest, this);
    if (Fl_RGB_Image* icon = WindowIconArt()) this->icon(icon);
    // Fills title, buttons, menu marks, list and status from the model before the window is first
    // shown.
    Refresh();
    // The timer carries this pointer; the destructor removes it.
    Fl::add_timeout(kTickSeconds, OnTick, this);
}

CMainWindow::~CMainWindow() {
    // Pending OnTick and OnDropped timeouts hold this pointer and must not fire after the window
    // is gone.
    Fl::remove_timeout(OnTick, this);
    Fl::remove_timeout(OnDropped, this);
}

// Null for an identifier that has no button in the bar.
CTrackLookButton* CMainWindow::Button(int controlId) {
    const auto found = buttons_.find(controlId);
    return found == buttons_.end() ? nullptr : found->second;
}

void CMainWindow::RunCommand(int commandId) {
    // Once closing has begun, every further command (a second Exit from the close box or Enter
    // included) is dropped.
    if (closing_) return;
    const CommandInfo* command = FindCommand(commandId);
    // The scanner lives beside the window logic, so the window starts it.
    if (command && command->action == CommandAction::VirusScan && model_.StateOf(commandId).enabled)
        RunVirusScanOfSelection(model_);
    else
        model_.Execute(commandId);
    // Every command is followed by a full Refresh, whichever way it was run.
    Refresh();
    // The model only records a request to close; the window winds down through CloseWhenAllowed.
    if (model_.CloseRequested()) CloseWhenAllowed();
}

void CMainWindow::KeepLayoutIn(const plat::Profile& profile) {
    // The profile is copied and kept so SaveLayout can write to it when the window closes.
    layoutProfile_ = std::make_unique<plat::Profile>(profile);
    int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
    Fl::screen_work_area(screenX, screenY, screenW, screenH);
    // Without a stored key the current size is the default, so a first run keeps 840 by 560.
    const int width = layoutProfile_->GetInt(kLayoutSection, "Width", w());
    const int height = layoutProfile_->GetInt(kLayoutSection, "Height", h());
    // A size from another screen still fits this one.
    size(std::clamp(width, kMinimumWidth, std::max(kMinimumWidth, screenW)),
         std::clamp(height, kMinimumHeight, std::max(kMinimumHeight, screenH)));
    for (int column = 0; column < COLUMN_COUNT; ++column) {
        // A missing key reads as 0, and any width outside the allowed range leaves the
        // constructor's width for that column.
        const int kept = layoutProfile_->GetInt(kLayoutSection, "Column" + std::to_string(column), 0);
        if (kept >= kMinimumColumnWidth && kept <= kMaximumColumnWidth) list_->col_width(column, kept);
    }
}

void CMainWindow::SaveLayout() {
    // Nothing is saved until KeepLayoutIn has named a profile.
    if (!layoutProfile_) return;
    layoutProfile_->SetInt(kLayoutSection, "Width", w());
    layoutProfile_->SetInt(kLayoutSection, "Height", h());
    for (int column = 0; column < COLUMN_COUNT; ++column)
        layoutProfile_->SetInt(kLayoutSection, "Column" + std::to_string(column), list_->col_width(column));
}

void CMainWindow::CloseWhenAllowed() {
    // Set first so RunCommand, OnDropped and the reopen offer in OnTick stand still while the
    // close is pending.
    closing_ = true;
    // True when the model lets the window go; false while a worker is still running.
    if (model_.RequestClose()) {
        SaveLayout();
        hide();
        return;
    }
    // A worker is winding down after the cancel request; look again shortly.
    Fl::add_timeout(kTickSeconds, [](void* data) { static_cast<CMainWindow*>(data)->CloseWhenAllowed(); }, this);
}

// Called after every command and on every tick, so each label is copied and redrawn only when its
// text or state differs from the cached one.
void CMainWindow::Refresh() {
    const std::string title = model_.Title();
    if (title != title_) {
        title_ = title;
        copy_label(title_.c_str());
    }
    const std::string caption = model_.CreateButtonCaption();
    if (caption != createCaption_) {
        createCaption_ = caption;
        // The caption is cached even if no Create button exists.
        if (CTrackLookButton* create = Button(ID_BUTTON_CREATE)) {
            create->copy_label(createCaption_.c_str());
            create->redraw();
        }
    }
    for (auto& [id, button] : buttons_) {
        const bool enabled = model_.StateOf(id).enabled;
        // active() is nonzero when the button is enabled; only a button whose state differs is
        // switched and redrawn.
        if (enabled != (button->active() != 0)) {
            if (enabled)
                button->activate();
            else
                button->deactivate();
            button->redraw();
        }
    }
    // ApplyCommandStates reports whether any flag changed, so the menu bar is redrawn only then.
    if (ApplyCommandStates(menuItems_, [this](int id) { return model_.StateOf(id); })) menuBar_->redraw();
    // An opened archive lists what its directory records: the stored sizes.
    list_->SetStoredSizes(model_.Mode() == WindowMode::OpenedArchive);
    // Cheap when nothing changed: the list compares the model's revision first.
    list_->Refresh();
    // The hint follows the model too (a row count, a file name) while the pointer rests.
    if (hovering_) model_.OnMouseOver(lastTarget_);
    const std::string status = model_.StatusText();
    if (status != statusText_) {
        statusText_ = status;
        // The leading space keeps the text off the sunken box's left edge.
        status_->copy_label((" " + statusText_).c_str());
        status_->redraw();
    }
}

void CMainWindow::DropUriList(const std::string& uriList) {
    const std::vector<std::string> paths = DecodeUriList(uriList);
    // A drop with no usable path is ignored and schedules nothing.
    if (paths.empty()) return;
    // Taken after the drop has been answered: New may ask for a name, and the file manager
    // should not wait on that dialog.
    droppedPaths_.insert(droppedPaths_.end(), paths.begin(), paths.end());
    // A zero timeout runs once the current event has been answered; drops arriving before it fires
    // are appended and handed over as one batch.
    Fl::add_timeout(0, OnDropped, this);
}

void CMainWindow::OnDropped(void* data) {
    auto* window = static_cast<CMainWindow*>(data);
    std::vector<std::string> paths;
    // Swapping takes the whole queue and leaves it empty, so drops arriving during OnDropFiles
    // start a fresh batch.
    paths.swap(window->droppedPaths_);
    // Paths dropped while the window is closing are discarded.
    if (paths.empty() || window->closing_) return;
    window->model_.OnDropFiles(paths);
    window->Refresh();
}

void CMainWindow::ShowListPopup() {
    // No menu while a worker runs.
    if (model_.IsBusy()) return;
    // FirstSelected returns a negative value when nothing is selected, which picks the popup for
    // an empty selection.
    const bool anySelected = model_.List().FirstSelected() >= 0;
    std::vector<Fl_Menu_Item> items = BuildPopupItems(anySelected ? ContextPopup1() : ContextPopup0());
    ApplyCommandStates(items, [this](int id) { return model_.StateOf(id); });
    // The popup appears at the pointer; it returns null when dismissed without a choice.
    const Fl_Menu_Item* picked = items.data()->popup(Fl::event_x(), Fl::event_y());
    if (picked && CommandIdOf(*picked) != 0) RunCommand(CommandIdOf(*picked));
}

HoverTarget CMainWindow::TargetAt(int x, int y) {
    // Every identifier in buttons_ needs an entry here, since at() throws std::out_of_range for a
    // missing one.
    static const std::map<int, HoverTarget> kButtonTargets = {
        {ID_BUTTON_NEW, HoverTarget::NewButton},         {ID_BUTTON_OPEN, HoverTarget::OpenButton},
        {ID_BUTTON_EXIT, HoverTarget::ExitButton},       {ID_BUTTON_HELP, HoverTarget::HelpButton},
        {ID_BUTTON_ADD_FOLDER, HoverTarget::AddFolderButton}, {ID_BUTTON_ADD_FILES, HoverTarget::AddFilesButton},
        {ID_BUTTON_CREATE, HoverTarget::CreateButton},   {ID_BUTTON_REMOVE, HoverTarget::RemoveButton},
    };
    // A half-open rectangle test in window coordinates, the same ones Fl::event_x and event_y give
    // for this window.
    auto inside = [x, y](Fl_Widget* widget) {
        return x >= widget->x() && x < widget->x() + widget->w() && y >= widget->y() && y < widget->y() + widget->h();
    };
    // Buttons first, then the list; the menu and status line count as Other, and anything left
    // (the frame, the spare box, the gaps) as Background.
    for (auto& [id, button] : buttons_)
        if (inside(button)) return kButtonTargets.at(id);
    if (inside(list_)) return HoverTarget::FileList;
    if (inside(menuBar_) || inside(status_)) return HoverTarget::Other;
    return HoverTarget::Background;
}

int CMainWindow::handle(int event) {
    switch (event) {
        case FL_ENTER:
        case FL_MOVE: {
            // hovering_ is never cleared again, so from here on Refresh always passes lastTarget_
            // back to the model.
            hovering_ = true;
            lastTarget_ = TargetAt(Fl::event_x(), Fl::event_y());
            model_.OnMouseOver(lastTarget_);
            Refresh();
            break;
        }
        case FL_DND_ENTER:
        case FL_DND_DRAG:
        case FL_DND_LEAVE:
        case FL_DND_RELEASE:
            // Returning 1 for each drag-and-drop event tells FLTK the window accepts the drag, so
            // the dropped data arrives later as FL_PASTE.
            Fl_Double_Window::handle(event);
            return 1;
        case FL_PASTE:
            // A child (the list) gets the paste first; only what no child takes is read as a
            // uri-list here.
            if (Fl_Double_Window::handle(event)) return 1;
            DropUriList(std::string(Fl::event_text(), Fl::event_length()));
            return 1;
        case FL_SHORTCUT:
            // Children and the menu bar see shortcuts first, so menu keys such as Ctrl+Q take
            // effect before the Enter check.
            if (Fl_Double_Window::handle(event)) return 1;
            // Enter where no control takes it ends the program, like Exit.
            if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) {
                RunCommand(ID_BUTTON_EXIT);
                return 1;
            }
            // Returning 0 leaves the key to other handlers.
            return 0;
        default: break;
    }
    return Fl_Double_Window::handle(event);
}

void CMainWindow::OnMenuItem(Fl_Widget* widget, void* data) {
    auto* window = static_cast<CMainWindow*>(data);
    // mvalue() is the item just picked; a sub-menu title or the end marker gives command id 0 and
    // is ignored.
    const Fl_Menu_Item* item = static_cast<Fl_Menu_Bar*>(widget)->mvalue();
    if (item && CommandIdOf(*item) != 0) window->RunCommand(CommandIdOf(*item));
}

void CMainWindow::OnButton(Fl_Widget* button, void* data) {
    // The window is the button's top window; the cast relies on every button with this callback
    // sitting in a CMainWindow.
    auto* window = static_cast<CMainWindow*>(button->window());
    window->RunCommand(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

void CMainWindow::OnCloseRequest(Fl_Widget*, void* data) {
    // The close box and Escape act as Exit.
    static_cast<CMainWindow*>(data)->RunCommand(ID_BUTTON_EXIT);
}

void CMainWindow::OnTick(void* data) {
    // Runs every kTickSeconds for the window's whole life, closing included.
    auto* window = static_cast<CMainWindow*>(data);
    // Workers change the model on their own thread; draw what they changed.
    window->Refresh();
    // A worker (Extract All) refused an archive changed on disk: offer to open it again
    // once the worker has ended. The tick stays off while the question is open.
    if (!window->closing_ && !window->model_.IsBusy() && window->model_.ArchiveChangedElsewhere()) {
        window->model_.OfferReopen();
        window->Refresh();
    }
    // repeat_timeout measures from the scheduled time of this call, keeping the period steady.
    Fl::repeat_timeout(kTickSeconds, OnTick, data);
}
