/*
 * Parses '|'-separated filter strings into description and pattern pairs and turns them into
 * FLTK's tab-separated chooser filter, via MatchPattern and DescriptionWithoutPatterns. It also
 * holds the save dialog's path helpers: ResolveTypedName joins a typed name to the folder,
 * ExtensionOfPattern takes the chosen filter's extension, and WithDefaultExtension appends it.
 * Trim and Split are shared by all of them, and Split keeps empty pieces so that the pair
 * positions stay aligned.
 */
#include "views/filefilter.h"

namespace {

// Only spaces and tabs count as blank, and an all-blank text gives "".
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// There is always at least one part, and empty pieces are kept: "a||b" gives {"a","","b"} and "a|"
// gives {"a",""}.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// "Encrypted Files ( *.enc )" -> "Encrypted Files"
std::string DescriptionWithoutPatterns(const std::string& description) {
    // The last '(' is taken, and a description with nothing before its '(' (as "(*.enc)") is kept
    // whole.
    const auto open = description.rfind('(');
    if (open != std::string::npos && description.find(')', open) != std::string::npos) {
        const std::string head = Trim(description.substr(0, open));
        if (!head.empty()) return head;
    }
    return description;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
    std::vector<FileFilter> filters;
    const std::vector<std::string> parts = Split(filter, '|');
    // Stepping by two while i + 1 is in range skips a lone trailing field: "A|*.a|" splits into
    // {"A","*.a",""}, giving one pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f{Trim(parts[i]), Trim(parts[i + 1])};
        // Two empty fields in a row end the list, so nothing after them is read.
        if (f.description.empty() && f.patterns.empty()) break;
        // A description without patterns is dropped, but parsing goes on with the next pair.
        if (f.patterns.empty()) continue;
        if (f.description.empty()) f.description = f.patterns;
        filters.push_back(f);
    }
    return filters;
}

std::string MatchPattern(const FileFilter& filter) {
    std::vector<std::string> patterns;
    for (const std::string& p : Split(filter.patterns, ';')) {
        const std::string trimmed = Trim(p);
        // "*.*" becomes "*" so that it matches every name, dotless ones included; blank entries
        // from ";;" are skipped.
        if (!trimmed.empty()) patterns.push_back(trimmed == "*.*" ? "*" : trimmed);
    }
    if (patterns.empty()) return "";
    if (patterns.size() == 1) return patterns[0];
    std::string pattern = "{";
    // For example, "*.png; *.jpg" gives "{*.png,*.jpg}".
    for (std::size_t i = 0; i < patterns.size(); ++i) pattern += (i ? "," : "") + patterns[i];
    return pattern + "}";
}

std::string ToChooserFilter(const std::vector<FileFilter>& filters) {
    std::string out;
    for (const FileFilter& f : filters) {
        const std::string pattern = MatchPattern(f);
        // Filters left with no usable pattern are omitted, and tabs go only between the kept
        // entries.
        if (pattern.empty()) continue;
        if (!out.empty()) out += '\t';
        out += DescriptionWithoutPatterns(f.description) + " (" + pattern + ")";
    }
    return out;
}

std::string ResolveTypedName(const std::string& folder, const std::string& typed) {
    const std::string name = Trim(typed);
    if (name.empty()) return "";
    // An absolute name ignores the folder.
    if (name[0] == '/') return name;
    // With an empty folder the name comes back as typed, still relative.
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    std::string ext = extension;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    // A path ending in '/' names a folder and is left untouched.
    if (ext.empty() || path.empty() || path.back() == '/') return path;
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The search starts at 1 so that a leading dot is not an extension: ".bashrc" gets ".enc"
    // appended, "a.txt" stays, and "/tmp/report" becomes "/tmp/report.enc".
    if (name.find('.', 1) != std::string::npos) return path;
    return path + "." + ext;
}

std::string ExtensionOfPattern(const std::string& patterns) {
    // Split always gives at least one part, so [0] exists even for "".
    const std::string first = Trim(Split(patterns, ';')[0]);
    // This needs "*." followed by at least one character, so "*" alone gives "".
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return "";
    const std::string ext = first.substr(2);
    // Wildcard extensions such as "*.*" (ext "*") or "*.[ch]" give "".
    if (ext.find_first_of("*?[{") != std::string::npos) return "";
    return ext;
}
