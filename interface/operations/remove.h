#pragma once
// Removing entries from an archive: under the change lock, once the archive is known to be
// the one read, the archive is rewritten beside itself without them, sealed, read back and
// renamed into place. A failure at any moment leaves the old archive whole.
#include <string>
#include <vector>

#include "operations/archivechange.h"

struct RemoveRequest {
    std::string archivePath;
    std::vector<int> entryIndexes;  // positions in the archive (a self-decryptor's files start at 2)
    plat::FileIdentity whenRead;    // the archive as read when the entries were chosen
};

// Done with the archive in place. Failed after telling the callback: ArchiveEmpty (an
// archive file would be left without entries; nothing is done), the failures of
// BeginArchiveChange and PutArchiveInPlace, ArchiveNotWritten at ChangeStep::Write (path:
// the file whose read or write failed, systemError: why) or ChangeStep::Seal (path: the
// new archive). archive holds the new directory on Done.
[[nodiscard]] ChangeOutcome RemoveEntries(const RemoveRequest& request, CEngineBindings& engine,
                                          CPayloadArchive& archive, ChangeCallback& callback);
