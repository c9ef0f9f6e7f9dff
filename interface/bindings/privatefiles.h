#pragma once
// Working files are the person's data: every file made in a work folder is owner-only
// (0600, folders 0700) whatever the umask, including the files the libraries create there.
#include <string>

// Gives folder a default access list of owner-only entries, so that every file and folder
// created below it afterwards is owner-only from its creation, whoever creates it. True
// when the file system took it; the folder is then known as one whose new files are
// private.
bool KeepNewFilesPrivate(const std::string& folder);

// Forgets folder and everything below it (it is being removed).
void ForgetPrivateFolder(const std::string& folder);

// Makes a working file just created at path owner-only, unless it was made so at its
// creation (it lies below a folder KeepNewFilesPrivate took). True when private.
bool MakeWorkingFilePrivate(const std::string& path);
