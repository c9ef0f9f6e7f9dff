/*
 * Builds the texts shown when changing an archive or destroying an original fails, each naming the
 * path involved. An errno value passed in decides whether plat::WithSystemReason adds the system's
 * reason. Zero mostly means no system call failed, but for the lock it means the lock's name is
 * taken by something other than a regular file. ArchiveWriteFailureText takes the error and the
 * failing file from the archive object itself.
 */
#include "bindings/changemessages.h"

#include <errno.h>

#include "archive/selfextractor.h"
#include "platform/systemreason.h"

std::string ArchiveBusyText(const std::string& archivePath) {
    return archivePath + " is being changed by another program; try again";
}

std::string ArchiveChangedText(const std::string& archivePath) {
    return archivePath + " was changed by another program since it was opened; open it again";
}

// With error 0 the text stands alone; otherwise the file and its reason follow on a new line, so
// the reader sees which file the system call failed on.
std::string WithFileReason(const std::string& text, const std::string& file, int error) {
    return error == 0 ? text : text + "\n" + plat::WithSystemReason(file, error);
}

// Here error 0 does not mean success: it signals that the lock path exists but is not a regular
// file, which gets a fixed sentence instead of a system reason.
std::string LockFailureText(const std::string& archivePath, const std::string& lockPath, int error) {
    const std::string text = "Couldn't lock " + archivePath + " for the change:\n";
    if (error == 0) return text + lockPath + " is not a regular file";
    return text + plat::WithSystemReason(lockPath, error);
}

std::string UnreadableArchiveText(const std::string& archivePath, int error) {
    return plat::WithSystemReason("Couldn't read " + archivePath, error);
}

// Decides which path the reason is attached to. For example, ENOENT recorded for a stub file other
// than the archive gives "Couldn't create A:\nstub is missing". A recorded file that is empty or
// the archive itself puts the reason on the first line. Any other file gets its own line with the
// reason.
std::string ArchiveWriteFailureText(const std::string& archivePath, const CPayloadArchive& archive) {
    const std::string text = "Couldn't create " + archivePath;
    const int error = archive.LastSystemError();
    if (error == 0) return text;
    const std::string& file = archive.LastFailedPath();
    if (error == ENOENT && !file.empty() && file != archivePath) return text + ":\n" + file + " is missing";
    if (file.empty() || file == archivePath) return plat::WithSystemReason(text, error);
    return text + ":\n" + plat::WithSystemReason(file, error);
}

// Destroyed yields "" so callers can show nothing. Missing and Failed fall out of the switch into
// the generic text with the system reason; altered adds that the name now holds something other
// than the original.
std::string DestroyOutcomeText(const std::string& path, const plat::DestroyResult& result) {
    using plat::DestroyOutcome;
    switch (result.outcome) {
        case DestroyOutcome::Destroyed: return "";
        case DestroyOutcome::OtherLinksRemain: return path + " has other links; its data was not overwritten";
        case DestroyOutcome::Changed:
            return path + " was changed after it was archived; it was not deleted";
        case DestroyOutcome::NotOwned: return path + " belongs to another user; it was not deleted";
        case DestroyOutcome::NotRegularFile: return path + " is not a regular file; it was not deleted";
        case DestroyOutcome::Missing:
        case DestroyOutcome::Failed: break;
    }
    const std::string text = plat::WithSystemReason("Error Occured:Couldn't delete " + path, result.error);
    if (!result.altered) return text;
    return text + "\nThe file left under that name is no longer the original; its data is safe in the archive.";
}
