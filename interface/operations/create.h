#pragma once
// Creating an archive (".enc") or a self-decrypting executable (a name ending in "exe") from
// rows: each row prepared, the archive written beside its final place under the change
// lock, sealed with its file fingerprint, read back, renamed into place, and only then the
// originals marked Delete Original destroyed.
#include <string>
#include <vector>

#include "operations/archiverows.h"

constexpr char STUB_FILE_NAME[] = "pindrel10.exe";

// How many entries an archive may be given: Portable keeps it to 256 (254 files of a
// self-decrypting executable), which every reader of the format opens; Format takes as
// many as a file below 2^31 bytes can hold, and such an archive opens only with this suite.
enum class EntryLimit { Portable, Format };

struct CreateRequest {
    std::string archivePath;
    std::vector<ArchiveRow> rows;
    std::string programFolder;      // the stub and the two libraries, ending in a separator
    plat::FileIdentity whenChosen;  // what was at archivePath when it was chosen (unknown: nothing)
    int threads = 0;                // 0: one per processor
    EntryLimit entryLimit = EntryLimit::Portable;
};

// The folder of the stub and the two libraries a self-decrypting executable is built from:
// where the bindings found the libraries, else the running program's own; ends in a separator.
std::string ProgramFolderOf(const CEngineBindings& engine);

// The most entries the limit lets an archive have.
int MostEntries(EntryLimit limit);
// Most of the person's files an archive at this path holds under the limit: the limit's
// entries less two for a self-decrypting executable (its libraries), so 254 or 256 when
// Portable.
int MostUserFiles(const std::string& archivePath, EntryLimit limit = EntryLimit::Portable);
// Entries an archive at this path has when it holds this many of the person's files.
int EntriesForFiles(const std::string& archivePath, int files);

// What can be refused before a pass phrase is asked, at ChangeStep::Check: ArchiveFull (too
// many rows; path: the archive), LibraryUnusable (path: a missing stub or library of a
// self-decrypting executable), ArchiveTooLarge (path: the file that would take the archive
// to 2^31 bytes). True when the request may go on.
[[nodiscard]] bool CheckCreateRequest(const CreateRequest& request, RowsCallback& callback);

// A fresh session key and the keys of the pass phrase in engine.PassPhrase(), as CreateArchive
// needs them. False after the bindings said why.
[[nodiscard]] bool PrepareNewArchiveKeys(CEngineBindings& engine);

// Creates the archive; engine holds the new keys (PrepareNewArchiveKeys) and a work folder.
// Done, Partly (the archive is in place; an original marked Delete Original was kept and
// told), Failed (told; nothing at the archive's name changed), Cancelled (the stop flag,
// before the archive was in place). Failures besides those of CheckCreateRequest, the rows
// and a change: ArchiveNotWritten at ChangeStep::Create (path: the archive, the temporary
// file could not be made) or ::Write (path: the file whose read or write failed), then
// SourceUnreadable (a row's file), UnstorableName (a name too long) or ArchiveTooLarge
// when one file was to blame; ArchiveNotWritten at ::Seal (path: the new file).
[[nodiscard]] ChangeOutcome CreateArchive(const CreateRequest& request, CEngineBindings& engine,
                                          CPayloadArchive& archive, RowsCallback& callback);
