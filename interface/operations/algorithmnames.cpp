/*
 * One table pairs each algorithm's flag bit with its name. Both lookups scan it in order, so flags
 * holding several algorithm bits name only the earliest listed.
 */
#include "operations/algorithmnames.h"

#include "archive/sefileinfo.h"

namespace {

const struct {
    uint32_t flag;
    const char* text;
} kAlgorithms[] = {
    {FLAG_DES, "DES"},
    {FLAG_DESX, "DES-X"},
    {FLAG_2DES, "2DES"},
    {FLAG_3DES, "3DES"},
};

}  // namespace

const char* AlgorithmText(uint32_t flags) {
    for (const auto& algorithm : kAlgorithms)
        if (flags & algorithm.flag) return algorithm.text;
    return "NULL";
}

uint32_t AlgorithmFlagOf(const std::string& algorithmText) {
    for (const auto& algorithm : kAlgorithms)
        if (algorithmText == algorithm.text) return algorithm.flag;
    return 0;
}
