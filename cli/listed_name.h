#pragma once
// An entry as 'list' prints it and extract and remove take it: folder/name, '/' between
// folders, without the suffixes the archive adds.
#include <cstdint>
#include <string>

std::string ListedName(const std::string& storedName, uint32_t flags);
