#pragma once
// Placing an extracted entry's finished file (a plain entry's stored copy, or the decoded
// file of an encrypted or compressed one) from its working folder below the destination:
// the entry's folders are made, nothing is followed through a link, a folder at the
// file's name is never written into, and an existing file is replaced only when the
// question allows it. The one placing routine of every front-end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/destinationfolder.h"

enum class OverwriteAnswer { Yes, No, Stop };

enum class PlaceEntryOutcome {
    Placed,
    Declined,        // the existing file stays (answer No)
    Stopped,         // the existing file stays and the run ends (answer Stop)
    FolderInTheWay,  // path: where the file would go
    LinkInPath,      // path: the link met below the destination
    Unwritable,      // path: the file or folder that could not be written, systemError: why
};

struct PlaceEntryResult {
    PlaceEntryOutcome outcome = PlaceEntryOutcome::Unwritable;
    std::string path;
    int systemError = 0;
};

// Asked only when a file exists at destinationPath; nullptr replaces it without asking.
using OverwriteQuestion = std::function<OverwriteAnswer(const std::string& destinationPath)>;

// Where the entry's file goes: destination + its folder part + the name it comes out as.
std::string EntryDestinationPath(const std::string& destinationFolder, const std::string& entryName, uint32_t flags);

// The folder below the destination a run placed its last entry in, kept open for the next
// entries of that folder: the way there is walked (links refused, folders made) once for
// them all instead of once per entry.
class OpenDestination {
public:
    // destinationFolder + relativeFolder, opened unless it is the one open now.
    PlaceResult Open(const std::string& destinationFolder, const std::string& relativeFolder);
    const CDestinationFolder& Folder() const { return *folder_; }
    // After a failure there: the next entry walks the way again.
    void Forget() { folder_.reset(); }

private:
    std::string destination_;
    std::string relative_;
    std::unique_ptr<CDestinationFolder> folder_;
};

// Moves the entry's finished working file to EntryDestinationPath(destinationFolder, ...)
// through destination, where it gets fileMode (the mode a new file gets,
// plat::DefaultFileMode(), read once for a run). The entry name must have been checked
// (IsSafeEntryName and its suffixes) before.
PlaceEntryResult PlaceEntry(const std::string& destinationFolder, const std::string& finishedFile,
                            const std::string& entryName, uint32_t flags, const OverwriteQuestion& ask,
                            unsigned fileMode, OpenDestination& destination);
