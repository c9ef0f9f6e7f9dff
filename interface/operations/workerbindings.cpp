#include "operations/workerbindings.h"

CWorkerBindings::CWorkerBindings(const CEngineBindings& engine, int threads) {
    for (int i = 0; i < threads; ++i) {
        Slot slot;
        slot.messages = std::make_unique<CDeferredMessages>();
        slot.engine = std::make_unique<CEngineBindings>(engine, *slot.messages);
        slots_.push_back(std::move(slot));
    }
}

CWorkerBindings::~CWorkerBindings() { bindings::ForgetCompressedScratch(); }
