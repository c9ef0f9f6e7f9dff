#pragma once
// Texts the pipelines show for the faults of changing an archive and destroying originals,
// each naming the file and, where a system call failed, the system's reason after it.
#include <string>

#include "platform/destroyfile.h"

class CPayloadArchive;

// "<archive> is being changed by another program; try again"
std::string ArchiveBusyText(const std::string& archivePath);
// "<archive> was changed by another program since it was opened; open it again"
std::string ArchiveChangedText(const std::string& archivePath);
// text, then "\n<file>: <reason>" when a system call failed (error not 0).
std::string WithFileReason(const std::string& text, const std::string& file, int error);
// "Couldn't lock <archive> for the change:\n<lock file>: <reason>", or "...<lock file> is
// not a regular file" when something else has the lock's name (error 0).
std::string LockFailureText(const std::string& archivePath, const std::string& lockPath, int error);
// "Couldn't read <archive>: <reason>" for an archive that cannot be opened or read.
std::string UnreadableArchiveText(const std::string& archivePath, int error);
// After a writer of the archive class failed: "Couldn't create <archive>" followed by the
// file and reason it recorded ("...\n<stub> is missing" when the self-decryptor is not
// there); just the first part when no system call failed.
std::string ArchiveWriteFailureText(const std::string& archivePath, const CPayloadArchive& archive);

// What to tell about one original after DestroyFileByIdentity; "" when it was destroyed.
// Failed keeps the fixed text "Error Occured:Couldn't delete <path>" with the reason after it,
// and, when the destruction had begun, that the file left is no longer the original.
std::string DestroyOutcomeText(const std::string& path, const plat::DestroyResult& result);
