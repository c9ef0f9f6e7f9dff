// The partial copies' names and the results of CDestinationFolder, the same on every system.
#include "archive/destinationfolder.h"
#include "archive/selfextractor_io.h"

namespace {

constexpr char PART_MARK[] = ".sealvane-";
constexpr char PART_END[] = ".part";
constexpr size_t PART_RANDOM = 8;

}  // namespace

PlaceResult PlaceResultOf(PlaceOutcome outcome, const std::string& path, int error) {
    PlaceResult result;
    result.outcome = outcome;
    result.offendingPath = path;
    result.error = error;
    return result;
}

// ".<name>.sealvane-XXXXXXXX.part": a copy being made, locked by its writer while it lives.
std::string PartialCopyName(const std::string& fileName) {
    const std::string base = fileName.size() > 64 ? fileName.substr(0, 64) : fileName;
    return "." + base + PART_MARK + archive_io::RandomName(PART_RANDOM) + PART_END;
}

bool IsPartialCopyName(const std::string& name) {
    const size_t mark = sizeof PART_MARK - 1, end = sizeof PART_END - 1;
    if (name.size() < 2 + mark + PART_RANDOM + end || name[0] != '.') return false;
    return name.compare(name.size() - end, end, PART_END) == 0 &&
           name.compare(name.size() - end - PART_RANDOM - mark, mark, PART_MARK) == 0;
}
