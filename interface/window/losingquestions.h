#pragma once
// The questions asked before the window loses something the person may still want: entries
// removed from an opened archive, or the list of a new archive never created.
#include <string>
#include <vector>

#include "operations/namedfiles.h"

// Asked before entries leave an opened archive.
std::string RemovalQuestion(const std::string& archiveName, const std::vector<std::string>& names);
constexpr char REMOVAL_QUESTION_CAPTION[] = "Remove";

// Asked before the rows of a new archive that was never created are dropped.
std::string DiscardListQuestion(const std::string& archiveName, int rows);
constexpr char DISCARD_LIST_CAPTION[] = "Discard the list?";
