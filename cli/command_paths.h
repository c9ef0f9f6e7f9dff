#pragma once
// The PATHs of create and add: each one there, then gathered into the archive's rows, runs
// of files and then each folder in turn, with what was refused said in the main program's
// words. A refusal stops the command: nothing is written that was not asked for exactly.
#include <string>
#include <vector>

#include "operation_commands.h"
#include "operations/archiverows.h"
#include "operations/pathrowsreport.h"

// False, after saying so, when a PATH is missing or neither a file nor a folder.
bool CommandPathsExist(const ConsoleRun& run);

// Gathers the rows into rows (which knows the names and count the archive holds already).
// False when something was refused or the run was stopped.
bool GatherCommandRows(const ConsoleRun& run, const std::string& archivePath, int mostRows, GatheredRows& rows);

// The rows as the command line's options ask them (--algorithm, --no-compress, --delete-originals).
std::vector<ArchiveRow> RowsOfRequest(const CliRequest& request, const std::vector<CollectedFile>& files);
