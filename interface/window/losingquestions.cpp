/*
 * Builds the confirmation texts shown before entries leave an opened archive or a new archive's
 * unsaved list is dropped, with the wording chosen from the count.
 */
#include "window/losingquestions.h"

#include "operations/namedfiles.h"

std::string RemovalQuestion(const std::string& archiveName, const std::vector<std::string>& names) {
    // One name gives "this file" and three give "these 3 files"; an empty list also takes the
    // plural form.
    const std::string what = names.size() == 1 ? "this file" : "these " + std::to_string(names.size()) + " files";
    return "Remove " + what + " from " + archiveName + "?\n\n" + NamedFilesText(names) +
           "\n\nThe archive may hold the only copy; a removed file cannot be brought back.";
}

std::string DiscardListQuestion(const std::string& archiveName, int rows) {
    const std::string files = rows == 1 ? "1 file" : std::to_string(rows) + " files";
    return archiveName + " has not been created yet: its list of " + files +
           " and their options would be lost.\n\nDiscard the list?";
}
