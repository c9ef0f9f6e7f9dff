#pragma once
// Test data and how it is shown.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Lower-case hex digits, two per byte.
std::string ToHex(const uint8_t* bytes, size_t length);
std::string ToHex(const std::vector<uint8_t>& bytes);

// Deterministic bytes that compress poorly, the same for the same length and seed.
std::string PatternBytes(size_t length, unsigned seed);
