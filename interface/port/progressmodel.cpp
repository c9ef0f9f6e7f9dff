#include "port/progressmodel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "port/uihost.h"

namespace {

// The model each host shows now: at most one per host.
struct ShownModels {
    std::mutex mutex;
    std::vector<std::pair<const UiHost*, CProgressModel*>> byHost;
};

// Never destroyed: a worker may still look while the program exits.
ShownModels& Shown() {
    static ShownModels* const shown = new ShownModels;
    return *shown;
}

void NoteShown(const UiHost* host, CProgressModel* model) {
    ShownModels& shown = Shown();
    const std::lock_guard<std::mutex> lock(shown.mutex);
    for (auto& entry : shown.byHost) {
        if (entry.first == host) {
            entry.second = model;
            return;
        }
    }
    shown.byHost.emplace_back(host, model);
}

void NoteGone(const UiHost* host, const CProgressModel* model) {
    ShownModels& shown = Shown();
    const std::lock_guard<std::mutex> lock(shown.mutex);
    for (auto it = shown.byHost.begin(); it != shown.byHost.end(); ++it) {
        if (it->first == host && it->second == model) {
            shown.byHost.erase(it);
            return;
        }
    }
}

}  // namespace

CProgressModel::CProgressModel(UiHost* host) : host_(host) {}

CProgressModel::~CProgressModel() {
    if (host_) NoteGone(host_, this);
}

const std::atomic<int>* CProgressModel::ShownCancelFlag(const UiHost& host) {
    ShownModels& shown = Shown();
    const std::lock_guard<std::mutex> lock(shown.mutex);
    for (const auto& entry : shown.byHost)
        if (entry.first == &host) return &entry.second->cancelFlag;
    return nullptr;
}

void CProgressModel::RequestCancel() {
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelFlag.store(1);
        if (!visible_) return;
        cancelRequested_ = true;
        observer = cancelObserver_;
    }
    if (observer) observer();
}

bool CProgressModel::CancelRequested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelRequested_;
}

void CProgressModel::SetCancelObserver(std::function<void()> observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelObserver_ = std::move(observer);
}

template <typename Change> void CProgressModel::Apply(ProgressPart part, Change change) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        change();
        ++revision_;
    }
    // The host reads the model back, so it is told outside the lock.
    if (host_) host_->UpdateProgress(*this, part);
}

void CProgressModel::Show() {
    bool becameVisible = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!visible_) {
            visible_ = true;
            cancelRequested_ = false;
            cancelFlag.store(0);  // under the lock: a cancel that follows is never lost
            becameVisible = true;
            ++revision_;
        }
    }
    if (becameVisible && host_) NoteShown(host_, this);
    if (host_) host_->ShowProgress(*this);
}

void CProgressModel::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        visible_ = false;
        ++revision_;
    }
    if (host_) NoteGone(host_, this);
    if (host_) host_->CloseProgress(*this);
}

bool CProgressModel::Visible() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return visible_;
}

void CProgressModel::SetProcessLabel(const std::string& text) {
    Apply(ProgressPart::ProcessLabel, [&] { processLabel_ = text; });
}

void CProgressModel::SetFileLabel(const std::string& text) {
    Apply(ProgressPart::FileLabel, [&] { fileLabel_ = text; });
}

std::string CProgressModel::ProcessLabel() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return processLabel_;
}

std::string CProgressModel::FileLabel() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileLabel_;
}

static int Clamp(const ProgressBarState& bar, int position) {
    return std::min(std::max(position, bar.lower), bar.upper);
}

void CProgressModel::SetProcessPosition(int position) {
    Apply(ProgressPart::ProcessBar, [&] { processBar_.position = Clamp(processBar_, position); });
}

void CProgressModel::SetFilePosition(int position) {
    Apply(ProgressPart::FileBar, [&] { fileBar_.position = Clamp(fileBar_, position); });
}

void CProgressModel::SetProcessStep(int step) {
    Apply(ProgressPart::ProcessBar, [&] { processBar_.step = step; });
}

void CProgressModel::SetFileStep(int step) {
    Apply(ProgressPart::FileBar, [&] { fileBar_.step = step; });
}

// A bar stepped past either end starts over from the other end, as a progress control does.
void CProgressModel::Advance(ProgressBarState& bar) {
    const long long next = static_cast<long long>(bar.position) + bar.step;
    if (next > bar.upper) {
        bar.position = bar.lower;
    } else if (next < bar.lower) {
        bar.position = bar.upper;
    } else {
        bar.position = static_cast<int>(next);
    }
}

void CProgressModel::StepProcess() {
    Apply(ProgressPart::ProcessBar, [&] { Advance(processBar_); });
}

void CProgressModel::StepFile() {
    Apply(ProgressPart::FileBar, [&] { Advance(fileBar_); });
}

ProgressBarState CProgressModel::ProcessBar() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return processBar_;
}

ProgressBarState CProgressModel::FileBar() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileBar_;
}

uint64_t CProgressModel::Revision() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return revision_;
}
