// Creating an archive from the rows of a new archive, and the helpers every pipeline
// shares: the work folder, sealing a written archive and putting it in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/archivelock.h"
#include "archive/entryname.h"
#include "bindings/changemessages.h"
#include "platform/destroyfile.h"
#include "platform/files.h"
#include "platform/systemreason.h"
#include "platform/paths.h"
#include "port/progressmodel.h"
#include "archive/selfextractor_io.h"
#include "archive/temporaryarchive.h"
#include "operations/orderedrows.h"
#include "window/rowpreparation.h"
#include "window/tessarindlg.h"
#include "bindings/workfolder.h"
#include "bindings/libraryhold.h"
#include "bindings/scopedworkingfolder.h"

namespace {

constexpr char STUB_FILE_NAME[] = "pindrel10.exe";
constexpr char CANCELED_TEXT[] = "Process canceled by user..";
constexpr char ERROR_CAPTION[] = "Error Occured";
constexpr char INVALID_ARCHIVE_TEXT[] = "Couldn't create valid encrypted file";

// Stored bytes can outgrow the original: gzip's headers and stored blocks, the cipher's
// padding block and the 4-byte length. This bound is generous on purpose.
int64_t MostStoredBytes(int64_t fileSize) { return fileSize + fileSize / 1024 + 4096; }
// Directory record (16 bytes and a name of up to 1000), counted per file.
constexpr int64_t MOST_RECORD_BYTES = 16 + MAX_NAME_LENGTH;
constexpr int64_t TAIL_BYTES = TRAILER_LENGTH;

class ProgressClearing : public WorkFolderProgress {
public:
    ProgressClearing(CProgressModel& progress, int rows) : progress_(progress), rows_(std::max(rows, 1)) {}
    bool BeginClearing() override {
        if (progress_.Stopped()) return false;
        progress_.SetFilePosition(50);
        progress_.SetFileStep((50 / rows_) * 2);
        return true;
    }
    void ClearingFile(const std::string& path) override {
        progress_.SetFileLabel(path);
        progress_.StepFile();
    }

private:
    CProgressModel& progress_;
    int rows_;
};

}  // namespace

// ---- shared by the pipelines ----

int CTessarinDlg::ThreadsForRun() const {
    const int asked = threadCount.load();
    return asked > 0 ? asked : DefaultThreadCount();
}

uint32_t CTessarinDlg::AlgorithmFlag(const std::string& algorithmText) {
    if (algorithmText == ALGORITHM_DES) return FLAG_DES;
    if (algorithmText == ALGORITHM_2DES) return FLAG_2DES;
    if (algorithmText == ALGORITHM_3DES) return FLAG_3DES;
    if (algorithmText == ALGORITHM_DESX) return FLAG_DESX;
    return 0;
}

bool IsPrivateFolder(const std::string& folder) {
    std::string bare = folder;
    while (bare.size() > 1 && bare.back() == plat::kFolderSeparator) bare.pop_back();
    struct stat st;
    return lstat(bare.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool CTessarinDlg::EnsureWorkFolder() {
    if (!workFolder.empty()) {
        const std::string folder = plat::WithTrailingSeparator(workFolder);
        // Cleared after the last operation: made again under the same name, owner-only.
        mkdir(folder.c_str(), S_IRWXU);
        // Marked again as alive: a folder cleared after the last operation lost its marker.
        if (IsPrivateFolder(folder) && MarkWorkFolderAlive(folder)) {
            workFolder = folder;
            return true;
        }
    }
    // The name is gone for good or belongs to someone else: a fresh private folder.
    return MakeWorkFolder() == WORK_FOLDER_OK;
}

std::string CTessarinDlg::ProgramFolder() const {
    const std::string folder = engine.LibraryPath("");
    return folder.empty() ? plat::OwnFolder() : plat::WithTrailingSeparator(folder);
}

void CTessarinDlg::ClearWorkFolderShowingProgress(CProgressModel& progress) {
    ProgressClearing clearing(progress, list.RowCount());
    ClearWorkFolder(workFolder, &clearing);
}

bool CTessarinDlg::RefuseOversizedFiles(const std::vector<std::string>& files, int64_t existingBytes) {
    int64_t total = existingBytes + TAIL_BYTES + static_cast<int64_t>(FINGERPRINT_LENGTH);
    for (const std::string& file : files) {
        const int64_t size = plat::FileSize(file);
        if (size >= 0) total += MostStoredBytes(size) + MOST_RECORD_BYTES;
        if (size > static_cast<int64_t>(MAX_STORED_VALUE) || total > static_cast<int64_t>(MAX_STORED_VALUE)) {
            ui.MessageBox("Couldn't add " + file +
                              ":\nthe archive would grow to 2 GB or more, and an archive must stay "
                              "below 2147483648 bytes.",
                          ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
            return true;
        }
    }
    return false;
}

bool CTessarinDlg::SealArchive(CTemporaryArchive& written, int* systemError) {
    *systemError = 0;
    // What was just written, to compare with what is read back.
    std::vector<PayloadEntry> entries;
    for (int i = 0; i < archive.GetEntryCount(); ++i) entries.push_back(archive.GetEntry(i));

    // Every read reaches the new archive through its descriptor, never by its name.
    const std::string reading = written.ReadPath();
    // A second set of bindings, so that the window's paths stay as they are.
    CEngineBindings sealer(ui, BindingFlavour::MainProgram, engine.LibraryPath(""));
    sealer.createdArchivePath = reading;
    if (sealer.ComputeArchiveFingerprint(1) != 0) return false;
    std::memcpy(engine.computedFileFingerprint, sealer.computedFileFingerprint, FINGERPRINT_LENGTH);

    const int fd = written.Descriptor();
    struct stat st;
    const bool appended = fstat(fd, &st) == 0 &&
                          pwrite(fd, sealer.computedFileFingerprint, FINGERPRINT_LENGTH, st.st_size) ==
                              static_cast<ssize_t>(FINGERPRINT_LENGTH) &&
                          fsync(fd) == 0;
    if (!appended) {
        *systemError = errno != 0 ? errno : EIO;
        return false;
    }

    // Read back: the same directory, and a fingerprint that matches the bytes on disk.
    const int read = archive.ReadDirectory(reading);
    if (read != ARCHIVE_SUCCESS) *systemError = archive.ReadError();
    bool same = read == ARCHIVE_SUCCESS && archive.GetEntryCount() == static_cast<int>(entries.size());
    for (size_t i = 0; same && i < entries.size(); ++i) {
        const PayloadEntry back = archive.GetEntry(static_cast<int>(i));
        same = back.name == entries[i].name && back.storedSize == entries[i].storedSize &&
               back.dataOffset == entries[i].dataOffset && back.flags == entries[i].flags;
    }
    if (!same) return false;
    sealer.openedArchivePath = reading;
    std::memcpy(sealer.storedFileFingerprint, archive.StoredFileFingerprint(), FINGERPRINT_LENGTH);
    return sealer.VerifyArchiveFingerprint() == 0;
}

bool CTessarinDlg::PutArchiveInPlace(CTemporaryArchive& written, const std::string& path) {
    if (written.PutInPlace()) return true;
    const int error = errno;
    std::string text = "Couldn't create " + path;
    if (!written.NameWasSwapped())
        text = plat::WithSystemReason(text, error);
    else if (written.Placed())
        text += ":\nanother file took its name as the new archive was renamed there";
    else
        text += ":\n" + written.Path() + " was replaced by another file before it could be renamed; " + path +
                " was left as it was";
    ui.MessageBox(text, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::None);
    return false;
}

// ---- creation ----

void CTessarinDlg::StartCreation() {
    if (Mode() != WindowMode::NewArchive || list.RowCount() == 0) return;
    if (RefuseWhenBusy()) return;
    const int rows = list.RowCount();
    if (sourcePaths.size() != static_cast<size_t>(rows) || companionPaths.size() != static_cast<size_t>(rows)) {
        ui.MessageBox("Internal Error", "", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // Rows beyond what the archive holds are never processed.
    if (rows > MaxUserRows()) {
        ui.MessageBox("Couldn't create " + newArchivePath + ":\nan archive of this kind holds at most " +
                          std::to_string(MaxUserRows()) + " files.",
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
        return;
    }
    int64_t existing = 0;
    if (EndsInExe(newArchivePath)) {
        const std::string folder = ProgramFolder();
        for (const char* part : {STUB_FILE_NAME, ENGINE_LIBRARY, COMPRESSION_LIBRARY}) {
            // Say which file is missing, before anything is asked or written.
            if (!OpensAsFile(folder + part)) {
                ui.MessageBox("Couldn't create " + newArchivePath + ":\n" + folder + part +
                                  " is missing; a self-decrypting executable is built from it.",
                              ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
                return;
            }
            existing += std::max<int64_t>(plat::FileSize(folder + part), 0) + MOST_RECORD_BYTES;
        }
    }
    if (RefuseOversizedFiles(companionPaths, existing)) return;

    std::string entered;
    if (ui.AskNewPassPhrase(entered) != PASS_PHRASE_ACCEPTED) return;
    if (entered.empty()) {
        // An empty pass phrase protects nothing, and the opening prompt cannot take one.
        ui.MessageBox("Please enter a pass phrase: an archive cannot be protected by an empty one.",
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    JoinWorker();
    // What is at the archive's name now: a change by another program before this archive
    // is in place refuses it.
    newArchiveIdentity_ = plat::IdentityOfPath(newArchivePath);
    progress = std::make_unique<CProgressModel>(&ui);
    engine.passPhrase = entered;
    std::fill(entered.begin(), entered.end(), '\0');
    if (engine.GenerateSessionKey() != 0) return;
    if (engine.DerivePassPhraseKeys() != 0) return;
    if (!EnsureWorkFolder()) return;

    busy.store(1);  // before the thread starts, so that no command slips in between
    progress->Show();
    StartWorker([this] { CreationWorker(); });
}

void CTessarinDlg::CreationWorker() {
    // The libraries stay loaded for the whole run.
    const bindings::LibraryHold hold(engine);
    busy.store(1);
    CProgressModel& p = *progress;
    p.Show();
    const int rows = list.RowCount();
    p.SetProcessStep(70 / std::max(rows, 1));
    p.SetFileStep(50);
    rowFlags.assign(static_cast<size_t>(rows), 0);
    std::vector<ArchivedOriginal> marked;
    const int firstEntry = EndsInExe(newArchivePath) ? 2 : 0;

    // A row that cannot be prepared ends the run: nothing is stored without the options
    // its row asks for.
    std::vector<RowOptions> options(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) options[i] = list.Options(i);
    const RowRun run{companionPaths, options, firstEntry, "Compressing...", "Encrypting..", false,
                     [&](int row) { return "Couldn't create " + newArchivePath + ":\n" + companionPaths[row] + "\ncould not be "; },
                     [&] {
                         p.StepFile();
                         p.StepFile();
                         p.StepProcess();
                     }};
    bool failed = !PrepareRows(run, engine, ThreadsForRun(), ui, p, sourcePaths, rowFlags, marked);

    // The archive is written beside its final place and renamed there once it is complete,
    // fingerprinted and verified; until then an existing file of that name stays as it was.
    CArchiveChangeLock lock;
    CTemporaryArchive written;
    bool inPlace = false;
    if (!failed && engine.WrapSessionKey(1) != 0) failed = true;
    if (!failed) {
        p.SetProcessPosition(60);
        p.SetFilePosition(0);
        p.SetFilePosition(70);
        p.SetProcessLabel("Creating " + FileNamePart(newArchivePath));
        p.SetFileLabel("Adding Files...");
    }
    // From here to the end the archive's change lock is held.
    if (!failed && !p.Stopped() && !BeginArchiveChange(lock, newArchivePath, newArchiveIdentity_, false))
        failed = true;
    if (!failed && !p.Stopped()) {
        const bool made = written.Create(lock.TargetPath());
        const int error = errno;
        failed = !made || !BuildArchive(written);
        if (!made)
            ui.MessageBox(plat::WithSystemReason("Couldn't create " + newArchivePath, error), ERROR_CAPTION,
                          MsgButtons::Ok, MsgIcon::None);
        p.SetProcessPosition(85);
        p.StepFile();
        p.SetFileStep(30);
        p.SetFileLabel("Finding File Finger Print...");
    }
    if (!failed && !p.Stopped()) {
        int error = 0;
        failed = !SealArchive(written, &error);
        if (failed) ui.MessageBox(WithFileReason(INVALID_ARCHIVE_TEXT, written.Path(), error), "", MsgButtons::Ok, MsgIcon::None);
        p.SetProcessPosition(90);
        p.StepFile();
    }
    if (!failed && !p.Stopped()) {
        // Archive files get the usual permissions; a self-decrypting executable has those of
        // a new program, which its writer gave it.
        if (!EndsInExe(newArchivePath)) fchmod(written.Descriptor(), static_cast<mode_t>(plat::DefaultFileMode()));
        failed = !PutArchiveInPlace(written, lock.TargetPath());
        inPlace = !failed;
    }
    // Once the archive is in place the run can no longer be cancelled: it finishes, and
    // originals go only now that the archive holding them is complete, verified and in place.
    if (inPlace) {
        p.SetFilePosition(0);
        p.SetFileStep(50 / std::max(rows, 1));
        p.SetProcessLabel("Deleting Files");
        // Read back through the descriptor: the very archive that was put in place.
        DestroyArchivedOriginals(marked, written.ReadPath(), &p);
        openedArchiveIdentity = plat::IdentityOfDescriptor(written.Descriptor());
        lock.Release();
        p.SetProcessPosition(90);
        p.SetProcessLabel("Removing temp files");
        p.SetFilePosition(50);
        ClearWorkFolderShowingProgress(p);
        p.SetProcessPosition(100);
        p.SetFilePosition(100);
        p.MarkFinished();
        p.Close();
        sourcePaths.clear();
        companionPaths.clear();
        archive.ResetEntries();
        SetArchiveButtons("Extract", true);
        openedArchivePath = newArchivePath;
        mode.store(WindowMode::OpenedArchive);
    } else {
        const bool canceled = !failed;
        ClearWorkFolder(workFolder);
        written.Discard();
        sourcePaths = companionPaths;
        archive.ResetEntries();
        p.MarkFinished();
        p.Close();
        if (canceled) ui.MessageBox(CANCELED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
    }
    busy.store(0);
}

bool CTessarinDlg::BuildArchive(CTemporaryArchive& output) {
    const std::string programFolder = ProgramFolder();
    const bool selfDecrypting = EndsInExe(newArchivePath);
    archive.ResetEntries();

    std::string missing;
    if (selfDecrypting) {
        for (const char* library : {ENGINE_LIBRARY, COMPRESSION_LIBRARY}) {
            if (missing.empty() && !archive.AddEntry(programFolder + library, 0)) missing = programFolder + library;
        }
    }
    const int rows = list.RowCount();
    for (int i = 0; missing.empty() && i < rows; ++i) {
        // Named after the person's file: the working file's name may be a stand-in.
        const uint32_t flags = static_cast<size_t>(i) < rowFlags.size() ? rowFlags[i] : 0;
        const std::string name = list.Options(i).folderPart + StoredFileName(FileNamePart(companionPaths[i]), flags);
        if (!archive.AddEntryNamed(sourcePaths[i], name, flags)) missing = companionPaths[i];
    }

    int result = ARCHIVE_SOURCE_OPEN_FAILED;
    if (missing.empty()) {
        result = selfDecrypting
                     ? archive.CreateSelfDecryptingFile(programFolder + STUB_FILE_NAME, output,
                                                        engine.computedPassPhraseFingerprint,
                                                        engine.wrappedKeyToWrite)
                     : archive.CreateArchiveFile(output, engine.computedPassPhraseFingerprint,
                                                 engine.wrappedKeyToWrite);
    }
    if (result == ARCHIVE_SUCCESS) return true;

    ui.MessageBox(ArchiveWriteFailureText(newArchivePath, archive), ERROR_CAPTION, MsgButtons::Ok, MsgIcon::None);
    // Say which file was the reason where one was.
    const int refused = archive.RefusedEntry();
    if (!missing.empty()) {
        ui.MessageBox("Couldn't read " + missing, ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
    } else if (archive.LastWriteRefusal() != CPayloadArchive::WriteRefusal::None) {
        const std::string file = refused >= 0 ? archive.GetEntry(refused).sourcePath : newArchivePath;
        ui.MessageBox(archive.LastWriteRefusal() == CPayloadArchive::WriteRefusal::NameLength
                          ? "The name of " + file + " is too long for an archive."
                          : "Couldn't add " + file + ":\nan archive must stay below 2147483648 bytes.",
                      ERROR_CAPTION, MsgButtons::Ok, MsgIcon::Stop);
    }
    return false;
}

bool CTessarinDlg::DestroyOriginal(const std::string& path) {
    // The file as it is now, never through a link; holes of a sparse file stay holes.
    const plat::DestroyResult result = plat::DestroyFileByIdentity(path, plat::IdentityOfPath(path));
    const std::string text = DestroyOutcomeText(path, result);
    if (!text.empty()) ui.MessageBox(text, "Error", MsgButtons::Ok, MsgIcon::None);
    return result.outcome == plat::DestroyOutcome::Destroyed || result.outcome == plat::DestroyOutcome::OtherLinksRemain;
}
