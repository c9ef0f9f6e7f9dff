#pragma once
// A change of an archive on the console: what the lock, the check that the archive is still
// the one read and the rename into place met, in the main window's words.
#include <string>

#include "operations/archivechange.h"

class ConsoleCallback;

// The text for a failure at the lock or the rename into place; "" for other steps.
// archivePath: the archive as the messages name it.
std::string ChangeFailureText(const std::string& archivePath, ChangeStep step, const OperationFailure& failure);

// The removal's report: the change's failures, and those of its own steps.
class ConsoleRemoval : public ChangeCallback {
public:
    ConsoleRemoval(ConsoleCallback& console, std::string archivePath);
    void Entering(ChangeStep step) override { step_ = step; }
    void Failed(const OperationFailure& failure) override;
    const std::atomic<int>* StopFlag() const override;

private:
    ConsoleCallback& console_;
    const std::string archivePath_;
    ChangeStep step_ = ChangeStep::Check;
};
