#pragma once
// File-dialog filters as the windows write them ("Encrypted Files ( *.enc ) | *.enc|
// Executables( *.exe ) | *.exe|") and as FLTK's chooser takes them.
#include <string>
#include <vector>

struct FileFilter {
    std::string description;  // "Encrypted Files ( *.enc )"
    std::string patterns;     // "*.enc" (several joined by ';' in the source)
};

// Pairs of description and pattern separated by '|'; spaces around either are dropped.
// A trailing '|' ends the list; an odd description without a pattern is ignored.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// The filter's patterns as one FLTK match pattern: "*.enc", "{*.png,*.jpg}", "*" for "*.*".
std::string MatchPattern(const FileFilter& filter);

// FLTK's filter string: "Encrypted Files (*.enc)\tExecutables (*.exe)". Several patterns
// become one alternative "{*.a,*.b}". Descriptions lose their own "( ... )" part.
std::string ToChooserFilter(const std::vector<FileFilter>& filters);

// `path` with ".<extension>" appended when its file name has no extension (the part after
// the last '/' holds no '.' beyond its first character). Extension given with or without
// the dot; empty leaves the path alone.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// The path a typed name means in `folder`: an absolute name as it is, else the folder
// joined with it. "" for an empty name.
std::string ResolveTypedName(const std::string& folder, const std::string& typed);

// The extension of the first pattern of the chosen filter ("*.enc" -> "enc"), "" for "*.*".
std::string ExtensionOfPattern(const std::string& patterns);
