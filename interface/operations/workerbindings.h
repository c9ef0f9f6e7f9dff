#pragma once
// One set of bindings per thread of a run, each a copy of the window's (same keys and
// libraries) whose messages are kept for the run to show in row order.
#include <memory>
#include <vector>

#include "bindings/enginebindings.h"
#include "operations/deferredmessages.h"

class CWorkerBindings {
public:
    CWorkerBindings(const CEngineBindings& engine, int threads);
    // Made and dropped on the run's calling thread.
    ~CWorkerBindings();
    int Threads() const { return static_cast<int>(slots_.size()); }
    CEngineBindings& Engine(int slot) { return *slots_[static_cast<size_t>(slot)].engine; }
    // What the slot's bindings would have shown since the last call.
    std::vector<DeferredMessage> TakeMessages(int slot) { return slots_[static_cast<size_t>(slot)].messages->Take(); }

private:
    struct Slot {
        std::unique_ptr<CDeferredMessages> messages;
        std::unique_ptr<CEngineBindings> engine;
    };
    std::vector<Slot> slots_;
};
