#pragma once
// The program's work folder: a private, owner-only folder in the system temporary folder
// that holds the intermediate files of an operation.
#include <string>

class UiHost;

constexpr int WORK_FOLDER_OK = 0;
constexpr int WORK_FOLDER_NO_TEMP = 255;       // "Couldn't find the temp folder"
constexpr int WORK_FOLDER_NO_NAME = 254;       // "Couldn't create temp file"
constexpr int WORK_FOLDER_NOT_CREATED = 253;   // "Unable to create a temp folder"

// Creates the folder and stores its path (ending in the folder separator) in folder.
// Shows its own message on failure and returns 255, 254 or 253; 0 on success.
int MakeWorkFolder(UiHost& ui, std::string& folder);

// Told about each file as ClearWorkFolder deletes it.
class WorkFolderProgress {
public:
    virtual ~WorkFolderProgress() = default;
    // False when no progress is to be shown (for example the window was cancelled); then
    // nothing else is called.
    virtual bool BeginClearing() = 0;
    virtual void ClearingFile(const std::string& path) = 0;
};

// Deletes the files of a work folder (with progress when given), then whatever is left
// below it (symbolic links are removed, never followed), then the folder itself, and lets
// go of its marker. True when the folder is gone.
bool ClearWorkFolder(const std::string& folder, WorkFolderProgress* progress = nullptr);

// The error of a write that found no room (no space, or the quota used up): the folder
// written to must be freed, whichever file was being written.
bool IsFolderFullError(int error);
// Said when a creation or addition ends because the work folder is full.
constexpr char WORK_FOLDER_FULL_TEXT[] = "The work folder is full; nothing was stored:";

// ---- recognisable and alive ----
// Every work folder holds a marker file (WORK_FOLDER_MARKER) that this process keeps
// locked (flock) for as long as the folder is in use; the lock dies with the process.
constexpr char WORK_FOLDER_MARKER[] = ".sealvane-alive";

// Puts the marker into a folder this process made (owner-only) and keeps it locked; every
// file made in the folder from then on is owner-only whatever the umask (privatefiles.h).
// MakeWorkFolder does this itself; a caller that re-creates a cleared work folder under
// the same name calls it again. True when marked (or already marked by this process).
bool MarkWorkFolderAlive(const std::string& folder);

// Removes this user's work folders in tempFolder whose process is gone: folders named
// like ours, not links, owned by this user, owner-only, holding a marker nobody holds
// locked. Nothing is followed out of a folder; a live folder, another user's folder or a
// folder without a marker is left alone. Returns how many were removed.
int SweepDeadWorkFolders(const std::string& tempFolder);
int SweepDeadWorkFolders();  // in the system temporary folder
