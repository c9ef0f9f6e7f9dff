// pindrel10: the self-decryptor. Reads the archive at the end of its own file, asks for
// the pass phrase and lets the person extract the files.
#include <FL/Fl.H>

#include "platform/allocator.h"
#include "platform/hardening.h"
#include "platform/paths.h"
#include "stub/selfdecryptordlg.h"
#include "stub/selfdecryptorview.h"
#include "stub/stubhost.h"
#include "stub/termination.h"
#include "stub/toolkitoptions.h"
#include "views/theme.h"
#include "views/uithread.h"

namespace {

// The running program's file, whatever its name and even when it has been renamed or
// replaced since it started.
constexpr char OWN_FILE[] = "/proc/self/exe";

class CSelfDecryptorApp {
public:
    // 0 after Exit or a cancelled prompt; 1 when start-up could not open the archive.
    int Run() {
        StubHost host;
        const std::string program = plat::OwnExecutablePath();
        host.SetProgramTitle(StubProgramTitle(program));
        CSelfDecryptorDlg dialog(host, OWN_FILE, program);
        if (!dialog.Start()) return dialog.PromptCancelled() ? 0 : 1;
        CSelfDecryptorView view(dialog, host);
        host.SetOwnerWindow(&view);
        view.RunUntilClosed();
        host.SetOwnerWindow(nullptr);
        dialog.End();
        return 0;
    }
};

}  // namespace

int main() {
    plat::HardenProcess();
    plat::KeepFreedMemoryForReuse();
    StartTerminationWatch();
    ReadToolkitOptionsWithoutWriting();
    InitUiThread();
    ApplySuiteLook();
    CSelfDecryptorApp app;
    return app.Run();
}
