#pragma once
// Private to the work-folder code: the markers this process holds, one per work folder it
// keeps alive, and letting go of one once its folder is removed.
#include <string>

namespace workfolder_marks {

// The folder as the markers are kept: ending in the separator.
std::string Normalised(const std::string& folder);
// A name MakeWorkFolder gives: the prefix and the unique part.
bool LooksLikeWorkFolderName(const std::string& name);

void Forget(const std::string& folder);

// One file per system:
// True while held (a marker descriptor) is still the marker in folder.
bool HoldsMarkerOf(int held, const std::string& folder);
// Makes folder's marker and holds it so that a sweep sees its process alive; a descriptor,
// or -1.
int HoldNewMarker(const std::string& folder);

}  // namespace workfolder_marks
