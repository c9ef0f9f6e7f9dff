#pragma once
// The names of the encryption algorithms as the lists and the command line show them.
#include <cstdint>
#include <string>

// "DES", "DES-X", "2DES", "3DES" for an entry's flags; "NULL" for an unencrypted one.
const char* AlgorithmText(uint32_t flags);
// The entry flag of an algorithm's name; 0 for any other text.
uint32_t AlgorithmFlagOf(const std::string& algorithmText);
