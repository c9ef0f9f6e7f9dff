#pragma once
// The commands that run on the operations: each opens its archive, calls its operation
// with the console's callbacks and returns the typed result the exit code comes from.
#include "command_line.h"
#include "operations/operationresult.h"

class CEngineBindings;
class ConsoleCallback;
class PassPhraseSource;
class UiHost;

struct ConsoleRun {
    const CliRequest& request;
    ConsoleCallback& console;
    CEngineBindings& engine;  // with the run's work folder
    UiHost& ui;               // where the bindings say their own texts
    PassPhraseSource& passPhrase;
};

// Makes the run's bindings and work folder, then runs the command. ui: where the
// bindings say their own texts.
[[nodiscard]] OperationResult RunOperationCommand(const CliRequest& request, ConsoleCallback& console, UiHost& ui,
                                                  PassPhraseSource& passPhrase);

[[nodiscard]] OperationResult ListCommand(const ConsoleRun& run);
[[nodiscard]] OperationResult VerifyCommand(const ConsoleRun& run);
[[nodiscard]] OperationResult ExtractCommand(const ConsoleRun& run);
[[nodiscard]] OperationResult RemoveCommand(const ConsoleRun& run);
[[nodiscard]] OperationResult CreateCommand(const ConsoleRun& run);
[[nodiscard]] OperationResult AddCommand(const ConsoleRun& run);
