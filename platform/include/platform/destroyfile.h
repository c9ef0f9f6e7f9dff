#pragma once
// Destroying an original that was archived: only the very file that was read (same
// identity), never through a link, never a file of another owner, never the data of a
// file that other names still link to.
#include <string>

#include "platform/fileidentity.h"

namespace plat {

enum class DestroyOutcome {
    Destroyed,          // overwritten, flushed, cut and removed
    OtherLinksRemain,   // more than one link: this name was removed, the data not overwritten
    Changed,            // not the file that was archived (replaced, resized or written since): kept
    NotOwned,           // belongs to another user: kept, untouched
    NotRegularFile,     // a link, folder or special file at that name: kept
    Missing,            // nothing at that name (or its folder is gone)
    Failed,             // a system call failed (error says which reason); see below
};

struct DestroyResult {
    DestroyOutcome outcome = DestroyOutcome::Failed;
    int error = 0;  // errno of the failed call, for Failed (and Missing)
    // Failed after the overwrite began: what is left under the name is no longer the original.
    bool altered = false;
};

// Opens the file's folder, then the file below it without following a link; checks that
// the descriptor's identity is `archived` (all four values), that the user owns it and how
// many links it has. Then, through the descriptor: overwrite with zeros the parts that
// hold data (holes of a sparse file stay holes), flush, set the
// length to 0, 1000, 0 and 1000; and remove the name through the folder's descriptor,
// after checking it still names that file. A Failed result before the overwrite leaves the
// file as it was; after it (altered), the file may be wiped but still present.
DestroyResult DestroyFileByIdentity(const std::string& path, const FileIdentity& archived);

}  // namespace plat
