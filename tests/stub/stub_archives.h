#pragma once
// Entries of self-decrypting files written by hand for the tests: the two support
// libraries as the builder stores them, and the hostile-names table as user entries.
#include <string>
#include <vector>

#include "hand_archive.h"

// Entries 0 and 1: the built engine and compression component (empty when missing).
std::vector<HandEntry> SupportLibraryEntries();

// One plain entry per hostile name of the shared table (the empty name left out: it makes
// the whole directory unreadable), each also as a compressed entry, and the good names.
std::vector<HandEntry> HostileNameEntries(HandArchive& archive);
