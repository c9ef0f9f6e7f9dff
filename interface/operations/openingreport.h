#pragma once
// An opening in the main program's words, through a UiHost: the wait while the fingerprint
// is checked, the pass-phrase prompt, a wrong pass phrase, and each failure the bindings
// have not said themselves.
#include "operations/open.h"

class UiHost;

class OpeningReport : public OpenCallback {
public:
    explicit OpeningReport(UiHost& ui) : ui_(ui) {}
    void Entering(OpenStep step) override { step_ = step; }
    void WaitWhileChecking(const std::atomic<int>& running) override;
    bool AskPassPhrase(std::string& passPhrase) override;
    void WrongPassPhrase(int attempt, int attempts) override;
    void Failed(const OperationFailure& failure) override;

protected:
    UiHost& ui_;

private:
    OpenStep step_ = OpenStep::Pin;
};
