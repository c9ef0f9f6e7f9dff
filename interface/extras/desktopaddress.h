#pragma once
// What the desktop's opener is given for a web page address kept, as the setting has it,
// without a scheme ("www.example.com/crypto/").
#include <string>

// "https://" is put before an address without a scheme that starts with a host name and
// a path ("host.example/crypto/"), or is a "www." host; full paths, "mailto:" and
// addresses with a scheme are returned as they are.
std::string DesktopAddress(const std::string& pathOrAddress);
