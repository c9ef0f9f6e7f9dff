#include "operation_commands.h"

#include <optional>

#include "bindings/enginebindings.h"
#include "bindings/workfolder.h"
#include "console_work_folder.h"

namespace {

// list and verify read the archive only: no working file, so no work folder.
bool UsesWorkFolder(CliCommand command) { return command != CliCommand::List && command != CliCommand::Verify; }

}  // namespace

OperationResult RunOperationCommand(const CliRequest& request, ConsoleCallback& console, UiHost& ui,
                                    PassPhraseSource& passPhrase) {
    CEngineBindings engine(ui, BindingFlavour::MainProgram);
    std::optional<ConsoleWorkFolder> workFolder;
    if (UsesWorkFolder(request.command)) {
        workFolder.emplace(engine, ui, console);
        if (!workFolder->Made()) return OperationResult::Failed;
    } else {
        // Work folders of this user's programs that were killed still hold plaintext.
        SweepDeadWorkFolders();
    }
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
