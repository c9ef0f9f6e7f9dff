#pragma once
// Writing below a destination folder that other users may be able to write to: every
// folder below the destination is opened component by component without following a
// link (missing ones are made), a link met on the way is refused and named, and a finished
// file is moved in from the private work folder by rename, or copied into a file created
// exclusively through the folder's descriptor, never by reopening a name. A link at the
// final name is replaced, never followed; a folder there is never written into. A copy
// is written unnamed (O_TMPFILE) where the file system allows, else under a recognisable
// hidden name that the next opening of that folder sweeps away once its writer is gone.
// The destination itself may be a link the person chose.
#include <sys/types.h>

#include <string>

enum class PlaceOutcome {
    Placed,
    LinkInPath,      // offendingPath: a symbolic link where a folder below the destination goes
    FolderInTheWay,  // offendingPath: a folder has the file's name; it is left as it was
    Failed,          // error: errno of the failed call; offendingPath: what it was about
};

struct PlaceResult {
    PlaceOutcome outcome = PlaceOutcome::Failed;
    std::string offendingPath;
    int error = 0;
};

// What is at the final name now, looked at without following a link there.
enum class NameState { Nothing, Folder, Other /* a file, a link or anything else */ };

class CDestinationFolder {
public:
    CDestinationFolder() = default;
    ~CDestinationFolder();
    CDestinationFolder(const CDestinationFolder&) = delete;
    CDestinationFolder& operator=(const CDestinationFolder&) = delete;

    // Opens destination + relativeFolder ("docs/2000/", "" for the destination itself),
    // making missing folders when create is set. Outcome Placed means opened.
    PlaceResult Open(const std::string& destination, const std::string& relativeFolder, bool create);

    NameState StateOf(const std::string& fileName) const;
    // The path of fileName in this folder, for messages.
    std::string PathOf(const std::string& fileName) const { return path_ + fileName; }

    // Moves finishedPath (a file in the private work folder) to fileName here with the
    // given mode: a rename where the two share a file system, else a copy (under a fresh
    // exclusive name here, renamed into place) after which finishedPath is removed.
    PlaceResult Place(const std::string& finishedPath, const std::string& fileName, mode_t mode) const;

    // Copies the open file `from` (read from its start) to fileName here: a new file created
    // exclusively through this folder's descriptor, mode set through its descriptor,
    // renamed over the name. An existing file there stays as it was on failure.
    PlaceResult CopyIn(int from, const std::string& fileName, mode_t mode) const;

    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
    std::string path_;  // ends in '/'
};

// Copies everything from one descriptor to another (copy_file_range, then plain reads and
// writes). 0, or the errno of the failed call.
int CopyDescriptorContents(int from, int to);

// A hidden partial copy as CopyIn names it where a file system has no unnamed files:
// ".<name>.sealvane-XXXXXXXX.part", a fresh random one each time.
std::string PartialCopyName(const std::string& fileName);
bool IsPartialCopyName(const std::string& name);

PlaceResult PlaceResultOf(PlaceOutcome outcome, const std::string& path = std::string(), int error = 0);
// Removes from the open folder the partial copies of this user that no live writer holds
// (a killed extraction's); each folder once until ForgetSweptFolders. Returns how many were
// removed.
int SweepPartialCopies(int folder);
// A new extraction run sweeps every folder it opens again.
void ForgetSweptFolders();
