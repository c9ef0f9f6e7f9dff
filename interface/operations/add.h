#pragma once
// Adding files to an archive: each row prepared as for a creation, then under the change
// lock, once the archive is known to be the one read, the archive is rewritten beside
// itself with the new entries at its end, sealed, read back and renamed into place; only
// then are the originals marked Delete Original destroyed.
#include <string>
#include <vector>

#include "operations/archiverows.h"
#include "operations/create.h"

struct AddRequest {
    std::string archivePath;
    std::vector<ArchiveRow> rows;
    plat::FileIdentity whenRead;  // the archive as read when the files were chosen
    int threads = 0;              // 0: one per processor
    EntryLimit entryLimit = EntryLimit::Portable;  // for the entries after the addition
};

// engine holds the archive's session key (an opening) and a work folder. Done (nothing to
// add is Done too), Partly (in place; an original marked Delete Original was kept and told),
// Failed (told; the archive was left as it was), Cancelled (the stop flag, while the rows
// were prepared). Failures besides those of the rows and a change, at ChangeStep::Check:
// ArchiveUnreadable (its directory cannot be read), ArchiveFull (no room for the rows),
// ArchiveTooLarge (path: the file that would take it to 2^31 bytes); at ::Write:
// ArchiveNotWritten (path: the file whose read or write failed), then UnstorableName or
// ArchiveTooLarge (path: the row's file) when one row was to blame; ArchiveNotWritten at
// ::Seal (path: the new file). On Done the new entries are the archive's last ones.
[[nodiscard]] ChangeOutcome AddToArchive(const AddRequest& request, CEngineBindings& engine,
                                         CPayloadArchive& archive, RowsCallback& callback);
