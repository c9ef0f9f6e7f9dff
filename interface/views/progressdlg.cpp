/*
 * CProgressDlg shows two labelled bars and a Cancel button for a CProgressModel, and
 * ProgressWindowController owns it and feeds it ProgressSnapshot copies of the model. Update and
 * the cancel observer may run off the UI thread. They store the newest snapshot in the
 * mutex-guarded Shared, and Deliver applies it at once on the UI thread or posts one ApplyLatest;
 * pending keeps at most one post queued however many updates arrive. Posted tasks reach Shared
 * through a weak_ptr, and Close and the destructor null its window and model, so a late task finds
 * nothing to apply.
 */
#include "views/progressdlg.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Progress.H>
#include "views/defaultbutton.h"

#include "views/dialogwindow.h"
#include "views/labeltext.h"
#include "views/theme.h"
#include "views/uithread.h"

namespace {
constexpr int kWidth = 400;

void ApplyBar(Fl_Progress& bar, const ProgressBarState& state) {
    // An empty or inverted range gets a maximum of lower + 1, so Fl_Progress never has a
    // zero-width range.
    const bool empty = state.upper <= state.lower;
    bar.minimum(static_cast<float>(state.lower));
    bar.maximum(static_cast<float>(empty ? state.lower + 1 : state.upper));
    bar.value(static_cast<float>(state.position));
}
}  // namespace

ProgressSnapshot SnapshotOf(const CProgressModel& model) {
    ProgressSnapshot s;
    s.processLabel = model.ProcessLabel();
    s.fileLabel = model.FileLabel();
    s.processBar = model.ProcessBar();
    s.fileBar = model.FileBar();
    s.cancelling = model.CancelRequested();
    return s;
}

CProgressDlg::CProgressDlg() : Fl_Double_Window(kWidth, 100) {
    using namespace theme;
    border(0);
    box(FL_BORDER_BOX);
    color(kWindowColor);
    const int w = kWidth - 2 * kMargin;
    int y = kMargin;
    auto makeLabel = [&](int top) {
        auto* label = new Fl_Box(kMargin, top, w, kLabelHeight);
        label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        label->labelcolor(kTextColor);
        return label;
    };
    auto makeBar = [&](int top) {
        auto* bar = new Fl_Progress(kMargin, top, w, kBarHeight);
        bar->box(FL_DOWN_BOX);
        bar->color(kFieldColor);
        bar->selection_color(kAccentColor);
        return bar;
    };
    processLabel_ = makeLabel(y);
    y += kLabelHeight + 2;
    processBar_ = makeBar(y);
    y += kBarHeight + kGap + 2;
    fileLabel_ = makeLabel(y);
    y += kLabelHeight + 2;
    fileBar_ = makeBar(y);
    y += kBarHeight + kSectionGap + 2;
    cancel_ = new DefaultButton((kWidth - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight, "Cancel");
    cancel_->callback(CancelRequested, this);
    end();
    size(kWidth, y + kButtonHeight + kMargin);
    // Cancel, Escape and the close box all ask for cancellation; none of them hides the window.
    callback(CancelRequested, this);  // Escape and a close request
    xclass("sealvane-progress");
    set_non_modal();
}

CProgressDlg::~CProgressDlg() = default;

int CProgressDlg::handle(int event) {
    if (RouteEnterToDefaultButton(*this, event)) return 1;
    return Fl_Double_Window::handle(event);
}

void CProgressDlg::CancelRequested(Fl_Widget*, void* data) {
    auto* dialog = static_cast<CProgressDlg*>(data);
    // With no model attached, as after Close, cancelling does nothing.
    if (!dialog->model_) return;
    dialog->ShowCancelling();  // at once, whatever the worker is doing
    dialog->model_->RequestCancel();
}

bool CProgressDlg::CancelEnabled() const { return cancel_->active() != 0; }

// The button is deactivated once and the label is swapped only when it differs, so repeated calls
// just redraw.
void CProgressDlg::ShowCancelling() {
    if (!cancelling_) {
        cancelling_ = true;
        cancel_->deactivate();
    }
    if (processText_ != CANCELLING_TEXT) {
        processText_ = CANCELLING_TEXT;
        processLabel_->copy_label(processText_.c_str());
    }
    redraw();
}

void CProgressDlg::Apply(const ProgressSnapshot& snapshot) {
    // Once cancelling, the upper label keeps saying so while the worker winds down.
    if (snapshot.cancelling || cancelling_) {
        ShowCancelling();
    } else if (snapshot.processLabel != processText_) {
        processText_ = snapshot.processLabel;
        processLabel_->copy_label(LabelText(processText_).c_str());
    }
    // Labels are copied only when the text changed since the last snapshot.
    if (snapshot.fileLabel != fileText_) {
        fileText_ = snapshot.fileLabel;
        fileLabel_->copy_label(LabelText(fileText_).c_str());
    }
    ApplyBar(*processBar_, snapshot.processBar);
    ApplyBar(*fileBar_, snapshot.fileBar);
    redraw();
}

void CProgressDlg::Show(const ProgressSnapshot& snapshot) {
    Apply(snapshot);
    show();
    cancel_->take_focus();
}

void CProgressDlg::PlaceOver(Fl_Window* owner) {
    // The window is offset by a quarter of the owner's size; with no shown owner it is centred in
    // the screen's work area.
    if (owner && owner->shown()) {
        position(owner->x() + owner->w() / 4, owner->y() + owner->h() / 4);
        return;
    }
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    position(x + (w - this->w()) / 2, y + (h - this->h()) / 2);
}

ProgressWindowController::ProgressWindowController() : shared_(std::make_shared<Shared>()) {}

// Clearing the pointers under the lock makes any posted task still holding Shared apply nothing
// once window_ is destroyed.
ProgressWindowController::~ProgressWindowController() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->window = nullptr;
    shared_->model = nullptr;
}

CProgressDlg* ProgressWindowController::Window() const { return window_.get(); }

void ProgressWindowController::Show(CProgressModel& model, Fl_Window* owner) {
    const ProgressSnapshot snapshot = SnapshotOf(model);
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // If the same model is already showing, nothing is done. Otherwise window is nulled first,
        // so a pending ApplyLatest cannot touch the old window while it is being replaced.
        if (shared_->model == &model && window_ && window_->shown()) return;
        shared_->model = &model;
        shared_->latest = snapshot;
        shared_->window = nullptr;
    }
    // A new operation: the old window goes, a new one comes.
    window_ = std::make_unique<CProgressDlg>();
    window_->Attach(&model);
    window_->PlaceOver(owner);
    window_->Show(snapshot);
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // The new window is published only after Show, so a posted apply never reaches a window
        // that is only half set up.
        shared_->window = window_.get();
    }
    // A cancel asked for by the program (Exit) shows at once too, not at the worker's next
    // change of the model, which may be a whole file away.
    std::weak_ptr<Shared> weak = shared_;
    const CProgressModel* shown = &model;
    // The observer captures the model's address, so it does nothing once the controller shows
    // another model or is gone.
    model.SetCancelObserver([weak, shown] {
        const auto shared = weak.lock();
        if (!shared) return;
        bool post = false;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->model != shown) return;
            shared->latest.cancelling = true;
            post = !shared->pending;
            shared->pending = true;
        }
        Deliver(shared, post);
    });
}

void ProgressWindowController::Close(CProgressModel& model) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // Closing a model that is not being shown is ignored.
        if (shared_->model != &model) return;
        shared_->model = nullptr;
        shared_->window = nullptr;
    }
    // The observer is cleared and the window hidden but kept until the next Show or until
    // destruction.
    model.SetCancelObserver(nullptr);
    if (window_) {
        window_->Attach(nullptr);
        window_->hide();
    }
}

void ProgressWindowController::ApplyLatest(Shared& shared) {
    ProgressSnapshot snapshot;
    CProgressDlg* window;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        // pending is cleared before applying, so an update that arrives during Apply posts again
        // instead of being lost.
        shared.pending = false;
        window = shared.window;
        snapshot = shared.latest;
    }
    if (window) window->Apply(snapshot);
}

void ProgressWindowController::Update(CProgressModel& model) {
    const ProgressSnapshot snapshot = SnapshotOf(model);
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->model != &model) return;
        shared_->latest = snapshot;
        if (!shared_->pending) {
            shared_->pending = true;
            post = true;
        }
    }
    Deliver(shared_, post);
}

// On the UI thread the snapshot is applied and flushed at once. Off it, only the caller that set
// pending posts a task.
void ProgressWindowController::Deliver(const std::shared_ptr<Shared>& shared, bool post) {
    if (OnUiThread()) {
        ApplyLatest(*shared);
        Fl::flush();  // work on the UI thread still shows its progress
        return;
    }
    if (post) {
        std::weak_ptr<Shared> weak = shared;
        PostToUiThread([weak] {
            if (auto alive = weak.lock()) ApplyLatest(*alive);
        });
    }
}
