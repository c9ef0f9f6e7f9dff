// sealvane create and add: files and folders into a new or an opened archive, through the
// creation and addition operations in the main program's words.
#include <sys/stat.h>

#include <algorithm>

#include "archive/entryname.h"
#include "cli_paths.h"
#include "command_paths.h"
#include "console_callback.h"
#include "console_opening.h"
#include "operations/add.h"
#include "operations/create.h"
#include "operations/creationreport.h"
#include "operations/modificationreport.h"
#include "platform/fileidentity.h"
#include "port/progressmodel.h"
#include "port/uihost.h"
#include "progress_bar.h"
#include "terminal.h"

namespace {

// Whether the archive may be written at archivePath: nothing there, or a file the person
// agrees to replace (--overwrite, or a yes on the terminal). A link names what it leads to.
bool MayCreateAt(const std::string& archivePath, const ConsoleRun& run) {
    struct stat st {};
    if (::stat(archivePath.c_str(), &st) != 0) return true;
    if (!S_ISREG(st.st_mode)) {
        run.console.Fail(archivePath + " exists and is not a file");
        return false;
    }
    if (run.request.overwrite == OverwriteOption::Overwrite) return true;
    if (run.console.AskYesNo(PrintableText(archivePath) + " exists already. Replace it? [y/N] ")) return true;
    if (!run.console.Cancelled()) run.console.Fail(archivePath + " exists already (--overwrite replaces it)");
    return false;
}

// The new archive's keys from the pass phrase of the command line; Failed or Cancelled after saying why.
OperationResult PrepareKeys(const ConsoleRun& run) {
    std::string entered;
    if (run.ui.AskNewPassPhrase(entered) != PASS_PHRASE_ACCEPTED)
        return run.console.Cancelled() ? OperationResult::Cancelled : OperationResult::Failed;
    if (entered.empty()) {
        SayEmptyPassPhraseRefused(run.ui);
        return OperationResult::Failed;
    }
    run.engine.SetPassPhrase(entered);
    WipeString(entered);
    return PrepareNewArchiveKeys(run.engine) ? OperationResult::Done : OperationResult::Failed;
}

// A run on a progress window of the console host, closed at the end.
class ShownProgress {
public:
    explicit ShownProgress(UiHost& ui) : progress_(&ui) { progress_.Show(); }
    ~ShownProgress() { Close(false); }
    CProgressModel& operator*() { return progress_; }
    // Closes it; full bars first after a run that put its archive in place.
    void Close(bool complete) {
        if (closed_) return;
        closed_ = true;
        if (complete) {
            progress_.SetProcessPosition(100);
            progress_.SetFilePosition(100);
        }
        progress_.MarkFinished();
        progress_.Close();
    }

private:
    CProgressModel progress_;
    bool closed_ = false;
};

bool InPlace(OperationResult result) { return result == OperationResult::Done || result == OperationResult::Partly; }

// Said once for an archive written with more entries than every reader of the format takes.
void SayWhenSuiteOnly(const ConsoleRun& run, int entriesBefore, int entriesAfter) {
    if (entriesBefore > PORTABLE_ENTRY_COUNT || entriesAfter <= PORTABLE_ENTRY_COUNT) return;
    run.console.Say(run.request.archive + " holds more than " + std::to_string(PORTABLE_ENTRY_COUNT) +
                    " files: it opens only with Quorvel Sealvane");
}

}  // namespace

OperationResult CreateCommand(const ConsoleRun& run) {
    const std::string archivePath = AbsolutePath(run.request.archive);
    if (!CommandPathsExist(run) || !MayCreateAt(archivePath, run)) return OperationResult::Failed;

    const int mostRows = MostUserFiles(archivePath, EntryLimit::Format);
    GatheredRows gathered(run.ui, 0);
    if (!GatherCommandRows(run, archivePath, mostRows, gathered))
        return run.console.Stopped() ? OperationResult::Cancelled : OperationResult::Failed;
    if (gathered.files.empty()) {
        run.console.Fail("no files to put into " + run.request.archive + " (the folders are empty)");
        return OperationResult::Failed;
    }

    CreateRequest request;
    request.archivePath = archivePath;
    request.rows = RowsOfRequest(run.request, gathered.files);
    request.programFolder = ProgramFolderOf(run.engine);
    request.threads = run.request.threads;
    request.entryLimit = EntryLimit::Format;
    std::vector<std::string> rowPaths;
    for (const ArchiveRow& row : request.rows) rowPaths.push_back(row.sourcePath);
    CPayloadArchive archive;
    {
        // Refused before anything is asked or written.
        CProgressModel none;
        CreationReport report(run.ui, archivePath, rowPaths, mostRows, archive, none);
        if (!CheckCreateRequest(request, report)) return OperationResult::Failed;
    }
    const OperationResult keys = PrepareKeys(run);
    if (keys != OperationResult::Done) return keys;
    // What is at the archive's name now: a change by another program before this archive
    // is in place refuses it.
    request.whenChosen = plat::IdentityOfPath(archivePath);

    ShownProgress progress(run.ui);
    CreationReport report(run.ui, archivePath, rowPaths, mostRows, archive, *progress);
    const ChangeOutcome outcome = CreateArchive(request, run.engine, archive, report);
    progress.Close(InPlace(outcome.result));
    if (outcome.result == OperationResult::Cancelled) SayProcessCancelled(run.ui);
    if (InPlace(outcome.result))
        SayWhenSuiteOnly(run, 0, EntriesForFiles(archivePath, static_cast<int>(request.rows.size())));
    return outcome.result;
}

OperationResult AddCommand(const ConsoleRun& run) {
    const std::string archivePath = AbsolutePath(run.request.archive);
    if (!CommandPathsExist(run)) return OperationResult::Failed;
    CPayloadArchive archive;
    const OpenOutcome opened = OpenForCommand(archivePath, run.engine, archive, run.console, run.ui, run.passPhrase);
    if (opened.result != OperationResult::Done) return opened.result;
    if (run.console.Stopped()) return OperationResult::Cancelled;

    const int mostRows = MostUserFiles(archivePath, EntryLimit::Format);
    GatheredRows gathered(run.ui, static_cast<int>(opened.entries.size()));
    for (const ListedEntry& entry : opened.entries) gathered.takenNames.insert(DisplayName(entry.name, entry.flags));
    if (!GatherCommandRows(run, archivePath, mostRows, gathered))
        return run.console.Stopped() ? OperationResult::Cancelled : OperationResult::Failed;
    if (gathered.files.empty()) {
        run.console.Fail("no files added to " + run.request.archive + " (the folders are empty)");
        return OperationResult::Failed;
    }

    AddRequest request{archivePath, RowsOfRequest(run.request, gathered.files), opened.identity, run.request.threads,
                       EntryLimit::Format};
    ShownProgress progress(run.ui);
    AdditionReport report(run.ui, ChangeTarget{archivePath, true, nullptr}, request.rows, mostRows, *progress);
    const ChangeOutcome outcome = AddToArchive(request, run.engine, archive, report);
    progress.Close(InPlace(outcome.result));
    if (outcome.result == OperationResult::Cancelled) SayExecutionCancelled(run.ui);
    if (InPlace(outcome.result)) {
        const int before = static_cast<int>(opened.entries.size());
        SayWhenSuiteOnly(run, EntriesForFiles(archivePath, before),
                         EntriesForFiles(archivePath, before + static_cast<int>(request.rows.size())));
    }
    return outcome.result;
}
