#pragma once
// A removal on the console: the main program's report said through the console host, each
// failure's kind kept for the exit code, Ctrl-C stopping it.
#include <string>

#include "operations/modificationreport.h"

class ConsoleCallback;

class ConsoleRemoval : public RemovalReport {
public:
    ConsoleRemoval(ConsoleCallback& console, UiHost& ui, std::string archivePath);
    void Failed(const OperationFailure& failure) override;
    const std::atomic<int>* StopFlag() const override;

private:
    ConsoleCallback& console_;
};
