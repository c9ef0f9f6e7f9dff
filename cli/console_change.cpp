/*
 * Adapts RemovalReport to the console: each failure is recorded in the ConsoleCallback for the
 * exit code before the base report handles it, and the stop flag is the console's.
 */
#include "console_change.h"

#include "console_callback.h"

ConsoleRemoval::ConsoleRemoval(ConsoleCallback& console, UiHost& ui, std::string archivePath)
    : RemovalReport(ui, ChangeTarget{std::move(archivePath), true, nullptr}), console_(console) {}

const std::atomic<int>* ConsoleRemoval::StopFlag() const { return console_.StopFlag(); }

void ConsoleRemoval::Failed(const OperationFailure& failure) {
    console_.Report(failure, std::string());
    RemovalReport::Failed(failure);
}
