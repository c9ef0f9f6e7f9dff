#include "operation_commands.h"

#include "bindings/enginebindings.h"
#include "console_work_folder.h"

bool RunsOnOperations(CliCommand command) {
    return command == CliCommand::List || command == CliCommand::Verify || command == CliCommand::Extract ||
           command == CliCommand::Remove;
}

OperationResult RunOperationCommand(const CliRequest& request, ConsoleCallback& console, UiHost& ui,
                                    PassPhraseSource& passPhrase) {
    CEngineBindings engine(ui, BindingFlavour::MainProgram);
    const ConsoleWorkFolder workFolder(engine, ui, console);
    if (!workFolder.Made()) return OperationResult::Failed;
    const ConsoleRun run{request, console, engine, ui, passPhrase};
    switch (request.command) {
        case CliCommand::List: return ListCommand(run);
        case CliCommand::Verify: return VerifyCommand(run);
        case CliCommand::Extract: return ExtractCommand(run);
        case CliCommand::Remove: return RemoveCommand(run);
        default: return OperationResult::Failed;
    }
}
