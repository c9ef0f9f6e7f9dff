/*
 * Gathers refusals by kind into lists of "\n<path>" and shows each kind in one message through a
 * UiHost, except unreadable paths, which are shown at once. GatheredRows is the command-line
 * callback: it keeps accepted files and checks names against takenNames (the archive's rows) and
 * its own accepted names. It passes refusals to SayUnreadablePath, then to RefusedPaths::Note.
 * SayRefusedPaths runs after the gathering and clears what it has shown.
 */
#include "operations/pathrowsreport.h"

#include <algorithm>
#include <cstring>

#include "port/uihost.h"

namespace {

constexpr char DUPLICATE_TEXT[] = "The file with the same name is already existing in the list";
constexpr char REFUSED_CAPTION[] = "Couldn't add file(s) :";
constexpr char SKIPPED_CAPTION[] = "Add Folder";
constexpr char SKIPPED_TEXT[] = ": an archive keeps the contents and names of files only.";

// Clearing after showing keeps a later call from repeating the list; an empty list shows nothing.
void ShowRefusedNames(UiHost& ui, std::string& names, const std::string& reason, MsgIcon icon) {
    if (names.empty()) return;
    ui.MessageBox(RefusedNamesText(names, reason), REFUSED_CAPTION, MsgButtons::Ok, icon);
    names.clear();
}

}  // namespace

void RefusedPaths::Note(PathRefusal why, const std::string& path) {
    switch (why) {
        // Each path gets a leading newline, so CountRefused counts names by counting newlines.
        case PathRefusal::ArchiveItself: archiveItself += "\n" + path; break;
        case PathRefusal::UnstorableName: unstorable += "\n" + path; break;
        case PathRefusal::DuplicateName: duplicates += "\n" + path; break;
        case PathRefusal::NoRoom: overflow += "\n" + path; break;
        case PathRefusal::Unreadable:
        // These were already shown by SayUnreadablePath, so they are kept in no list.
        case PathRefusal::FolderUnreadable: break;
    }
}

bool SayUnreadablePath(UiHost& ui, PathRefusal why, const std::string& path, int systemError) {
    if (why == PathRefusal::Unreadable) {
        ui.MessageBox("Error occured while trying to access " + path, "", MsgButtons::Ok, MsgIcon::None);
        return true;
    }
    if (why == PathRefusal::FolderUnreadable) {
        // Files the person cannot read are never left out without a word.
        ui.MessageBox("Error occured while trying to access " + path + ": " + std::strerror(systemError), "",
                      MsgButtons::Ok, MsgIcon::None);
        return true;
    }
    return false;
}

void SayRefusedPaths(UiHost& ui, RefusedPaths& refused, int mostRows, int countedRows) {
    // Computed before the overflow list is cleared below. Example: 1000 taken and 250 refused for
    // room gives "1,250 were given".
    const int given = countedRows + CountRefused(refused.overflow);
    ShowRefusedNames(ui, refused.archiveItself, "This is the archive itself: an archive cannot hold itself.",
                     MsgIcon::Exclamation);
    ShowRefusedNames(ui, refused.unstorable,
                     "These names cannot be stored in an archive: a backslash, a control character, a name of "
                     "dots and spaces only or a name starting like a drive (\"c:\") would come back as another "
                     "name, or not at all.",
                     MsgIcon::Exclamation);
    ShowRefusedNames(ui, refused.duplicates, DUPLICATE_TEXT, MsgIcon::None);
    ShowRefusedNames(ui, refused.overflow,
                     "The archive is full: it can hold at most " + std::to_string(mostRows) + " files; " +
                         WithThousands(given) + " were given.",
                     MsgIcon::Exclamation);
    if (refused.skipped.Any()) {
        ui.MessageBox(SkippedItemsSummary(refused.skipped) + SKIPPED_TEXT, SKIPPED_CAPTION, MsgButtons::Ok,
                      MsgIcon::Information);
        refused.skipped.Clear();
    }
}

int CountRefused(const std::string& names) { return static_cast<int>(std::count(names.begin(), names.end(), '\n')); }

std::string WithThousands(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Example 1234567: a comma goes in at 4, giving "1234,567", then at 1, giving "1,234,567", and
    // the loop stops at -2. The sign is taken off first and put back after.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return value < 0 ? "-" + digits : digits;
}

std::string RefusedNamesText(const std::string& names, const std::string& reason) {
    constexpr int SHOWN = 10;
    const int count = CountRefused(names);
    // substr(1) drops the leading newline: three names give "a\nb\nc\n\n" and the reason.
    if (count <= SHOWN) return names.substr(1) + "\n\n" + reason;
    // Many files refused for one reason: the reason once with the count, then a few names.
    size_t end = 0;
    // Each find moves to the next name's newline, so after ten finds end is at the eleventh name;
    // with 12 names the text ends "\nand 2 more.".
    for (int i = 0; i < SHOWN && end != std::string::npos; ++i) end = names.find('\n', end + 1);
    return reason + "\n" + WithThousands(count) + " files were refused, among them:" + names.substr(0, end) +
           "\nand " + WithThousands(count - SHOWN) + " more.";
}

GatheredRows::GatheredRows(UiHost& ui, int counted) : ui_(ui), counted_(counted) {}

bool GatheredRows::NameTaken(const std::string& name) const {
    // Both the archive's existing names and those taken in this gathering block a name.
    return takenNames.count(name) != 0 || acceptedNames_.count(name) != 0;
}

void GatheredRows::Accepted(const CollectedFile& file) {
    files.push_back(file);
    acceptedNames_.insert(file.name);
}

void GatheredRows::Refused(PathRefusal why, const std::string& path, int systemError) {
    if (SayUnreadablePath(ui_, why, path, systemError)) {
        // Counted so the caller can tell that some paths were not taken, though they are in no
        // list.
        ++unreadable;
        return;
    }
    refused.Note(why, path);
}
