// Opening an archive: the tail test, the integrity check on its own thread, the pass
// phrase (up to three attempts), the session key and the file list.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/entryname.h"
#include "platform/paths.h"
#include "window/tessarindlg.h"
#include "operations/pinnedarchive.h"
#include "bindings/changemessages.h"

namespace {

constexpr char NOT_AN_ARCHIVE_TEXT[] = "Not a valid Encrypted File";
constexpr char NO_FILES_TEXT[] = "Archive contains No files Inside";
constexpr char CORRUPTED_TEXT[] = "Corrupted File..";
constexpr char READ_FAILED_TEXT[] = "Internal Error..";
constexpr int PASS_PHRASE_ATTEMPTS = 3;

const char* AlgorithmText(uint32_t flags) {
    if (flags & FLAG_DES) return ALGORITHM_DES;
    if (flags & FLAG_DESX) return ALGORITHM_DESX;
    if (flags & FLAG_2DES) return ALGORITHM_2DES;
    if (flags & FLAG_3DES) return ALGORITHM_3DES;
    return ALGORITHM_NULL;
}

}  // namespace

void CTessarinDlg::OnOpenArchive() {
    if (RefuseWhenBusy()) return;
    EnsureWorkFolder();
    FileDialogRequest request;
    request.title = "Open Encrypted File...";
    request.filter =
        "All Formats (*.exe,*.enc)|*.exe;*.enc|Encrypted Files ( *.enc ) | *.enc|Executables( *.exe ) | *.exe|";
    request.defaultExtension = "enc";
    request.mustExist = true;
    request.askBeforeOverwrite = true;
    const std::vector<std::string> chosen = ui.OpenFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return;

    ResetWindow();
    SetTitle(TITLE_AFTER_OPEN + FileNamePart(chosen.front()));
    openedArchivePath = chosen.front();
    OpenCurrentArchive();
}

void CTessarinDlg::CloseArchive() {
    ResetWindow();
    SetArchiveButtons("Create", false);
}

void CTessarinDlg::OpenCurrentArchive() {
    mode.store(WindowMode::OpenedArchive);
    SetArchiveButtons("Extract", true);
    // Every read of the opening goes to the file at the name now, whatever is renamed
    // over the name meanwhile.
    PinnedArchive pinned(openedArchivePath);
    if (!pinned.Opened()) {
        ui.MessageBox(UnreadableArchiveText(openedArchivePath, pinned.Error()), "", MsgButtons::Ok, MsgIcon::None);
        CloseArchive();
        return;
    }
    struct Reading {
        std::string& path;
        ~Reading() { path.clear(); }
    } reading{readingPath_};
    readingPath_ = pinned.Path();
    if (!CheckArchiveFile()) {
        CloseArchive();
        return;
    }
    if (archive.ReadDirectory(ReadingPath()) != ARCHIVE_SUCCESS) {
        // A trailer that cannot be read is reported as the damage it is first.
        if (archive.TrailerWasCorrupt()) ui.MessageBox(CORRUPTED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
        ui.MessageBox(NO_FILES_TEXT, "", MsgButtons::Ok, MsgIcon::None);
        CloseArchive();
        return;
    }
    std::memcpy(engine.wrappedKeyRead, archive.WrappedSessionKey(), WRAPPED_KEY_LENGTH);
    openedArchiveIdentity = archive.ReadIdentity();

    int result = -1;
    for (int attempt = 1; attempt <= PASS_PHRASE_ATTEMPTS; ++attempt) {
        result = VerifyPassPhrase();
        if (result != -1) break;
        ui.MessageBox(attempt < PASS_PHRASE_ATTEMPTS ? "Incorrect passphrase,Please try again"
                                                     : "Sorry,Incorrect passphrase",
                      "", MsgButtons::Ok, MsgIcon::None);
    }
    // Without the session key every extraction would produce noise: a failed unwrap
    // (already reported) closes the archive too.
    if (result != 0 || engine.UnwrapSessionKey() != 0) {
        CloseArchive();
        return;
    }
    FillFileList();
}

std::string CTessarinDlg::ReadingPath() const { return readingPath_.empty() ? openedArchivePath : readingPath_; }

bool CTessarinDlg::CheckArchiveFile() {
    // A file that cannot be read is not damaged: the message says which file and why.
    auto unreadable = [this](int error) {
        ui.MessageBox(std::string(READ_FAILED_TEXT) + "\n" + UnreadableArchiveText(openedArchivePath, error), "",
                      MsgButtons::Ok, MsgIcon::None);
        return false;
    };
    FILE* file = std::fopen(ReadingPath().c_str(), "rb");
    if (!file) return unreadable(errno);
    struct stat st;
    const bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    const long long length = regular ? static_cast<long long>(st.st_size) : 0;
    if (!regular || length < static_cast<long long>(MAGIC_LENGTH + FINGERPRINT_LENGTH)) {
        std::fclose(file);
        ui.MessageBox(NOT_AN_ARCHIVE_TEXT, "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }
    char magic[MAGIC_LENGTH];
    errno = 0;
    const bool read =
        fseeko(file, static_cast<off_t>(length - FINGERPRINT_LENGTH), SEEK_SET) == 0 &&
        std::fread(engine.storedFileFingerprint, 1, FINGERPRINT_LENGTH, file) == FINGERPRINT_LENGTH &&
        fseeko(file, static_cast<off_t>(length - MAGIC_LENGTH - FINGERPRINT_LENGTH), SEEK_SET) == 0 &&
        std::fread(magic, 1, MAGIC_LENGTH, file) == MAGIC_LENGTH;
    const int readError = errno;
    std::fclose(file);
    if (!read) return unreadable(readError);
    if (std::memcmp(magic, ARCHIVE_MAGIC, MAGIC_LENGTH) != 0) {
        ui.MessageBox(NOT_AN_ARCHIVE_TEXT, "", MsgButtons::Ok, MsgIcon::None);
        return false;
    }

    if (checkThread.joinable()) checkThread.join();
    checkRunning.store(1);
    checkPassed.store(1);
    checkThread = std::thread([this] { IntegrityWorker(); });
    ui.RunWaitDialog(checkRunning);
    // Whatever the dialog did, the result is read only once the check has ended.
    checkThread.join();
    return checkPassed.load() == 1;
}

namespace {

// Reads the whole file; the errno of the first read that fails, else 0.
int FirstReadError(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    static thread_local char buffer[1 << 16];
    int error = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        break;
    }
    ::close(fd);
    return error;
}

}  // namespace

void CTessarinDlg::IntegrityWorker() {
    // The bindings digest the file at the name they are given: the one being read.
    const std::string name = engine.openedArchivePath;
    engine.openedArchivePath = ReadingPath();
    const int verified = engine.VerifyArchiveFingerprint();
    engine.openedArchivePath = name;
    if (verified != 0) checkPassed.store(0);
    // The engine says only that it could not digest the file: a file that cannot be read is
    // not damaged, and the message says which file and why.
    if (verified == -2) {
        if (const int error = FirstReadError(ReadingPath()))
            ui.MessageBox(UnreadableArchiveText(openedArchivePath, error), "", MsgButtons::Ok, MsgIcon::None);
    }
    checkRunning.store(0);
}

int CTessarinDlg::VerifyPassPhrase() {
    if (ui.AskPassPhrase(engine.passPhrase) != DIALOG_OK) return -2;
    // Keys that could not be derived are not compared: stale bytes from an earlier archive
    // could match.
    if (engine.DerivePassPhraseKeys() != 0) return -2;
    return std::memcmp(engine.computedPassPhraseFingerprint, archive.PassPhraseFingerprint(),
                       FINGERPRINT_LENGTH) == 0
               ? 0
               : -1;
}

void CTessarinDlg::FillFileList() {
    if (archive.ReadDirectory(ReadingPath()) != ARCHIVE_SUCCESS) {
        if (archive.TrailerWasCorrupt()) ui.MessageBox(CORRUPTED_TEXT, "", MsgButtons::Ok, MsgIcon::None);
        ui.MessageBox(NO_FILES_TEXT, "", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    // The list shows this reading: a change refuses when the archive is another by then.
    openedArchiveIdentity = archive.ReadIdentity();
    const int first = EndsInExe(openedArchivePath) ? 2 : 0;
    for (int index = first; index < archive.GetEntryCount(); ++index) {
        const PayloadEntry entry = archive.GetEntry(index);
        const std::string name = DisplayName(entry.name, entry.flags);
        const bool encrypted = (entry.flags & FLAG_ALGORITHMS) != 0;
        const int row = list.AppendRow(list.AddFileIcon(name), name);
        list.SetCell(row, COL_ENCRYPT, encrypted ? IMAGE_ON : IMAGE_OFF, "");
        list.SetCell(row, COL_ALGORITHM, IMAGE_NONE, AlgorithmText(entry.flags));
        list.SetCell(row, COL_COMPRESS, (entry.flags & FLAG_COMPRESSED) ? IMAGE_ON : IMAGE_OFF, "");
        list.SetCell(row, COL_SIZE, IMAGE_NONE, std::to_string(entry.storedSize));
        list.SetCell(row, COL_PATH, IMAGE_NONE, DisplayFolder(entry.name));
        list.SetCell(row, COL_DELETE_ORIGINAL, (entry.flags & FLAG_DELETE_ORIGINAL) ? IMAGE_ON : IMAGE_OFF, "");
    }
}
