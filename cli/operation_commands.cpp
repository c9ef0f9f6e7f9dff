#include "operation_commands.h"

#include "bindings/enginebindings.h"
#include "console_work_folder.h"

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
        case CliCommand::Create: return CreateCommand(run);
        case CliCommand::Add: return AddCommand(run);
        default: return OperationResult::Failed;
    }
}
