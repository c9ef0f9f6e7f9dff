#include "operations/skippeditems.h"

#include <vector>

namespace {

std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void SkippedItems::Count(SkippedKind kind) {
    switch (kind) {
        case SkippedKind::FolderLink: ++folderLinks; break;
        case SkippedKind::EmptyFolder: ++emptyFolders; break;
        case SkippedKind::BrokenLink: ++brokenLinks; break;
        case SkippedKind::Pipe: ++pipes; break;
        case SkippedKind::Device: ++devices; break;
        case SkippedKind::Socket: ++sockets; break;
    }
}

std::string SkippedItemsSummary(const SkippedItems& skipped) {
    const struct {
        int count;
        const char* one;
        const char* many;
    } kinds[] = {
        {skipped.folderLinks, "link to a folder", "links to folders"},
        {skipped.brokenLinks, "broken link", "broken links"},
        {skipped.emptyFolders, "empty folder", "empty folders"},
        {skipped.pipes, "pipe", "pipes"},
        {skipped.devices, "device", "devices"},
        {skipped.sockets, "socket", "sockets"},
    };
    std::vector<std::string> parts;
    int total = 0;
    for (const auto& kind : kinds) {
        if (kind.count <= 0) continue;
        parts.push_back(Counted(kind.count, kind.one, kind.many));
        total += kind.count;
    }
    if (parts.empty()) return std::string();
    std::string text = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) text += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text + (total == 1 ? " was not stored" : " were not stored");
}
