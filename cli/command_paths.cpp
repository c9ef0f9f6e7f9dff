/*
 * Checks that each PATH operand exists as a regular file or folder, gathers the operands into a
 * GatheredRows through a PathRowCollector, and turns the collected files into ArchiveRow values
 * built from the request's options. GatherCommandRows walks the operands in order. It hands each
 * folder to the collector on its own and each consecutive run of non-folders as one group. After
 * every group, SayGroupRefusals reports what the rows refused, and the first group with a refusal,
 * or a stop, ends the gathering with false. The unreadable count is carried from group to group,
 * so only files that became unreadable in the current group count as its refusal.
 */
#include "command_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli_paths.h"
#include "console_callback.h"
#include "operations/algorithmnames.h"
#include "operations/pathrows.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    // stat follows links; a path that stat cannot read is not a folder, so it joins a run of
    // files.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What a group of PATHs refused, said once per kind; false when anything was refused.
bool SayGroupRefusals(const ConsoleRun& run, GatheredRows& rows, int mostRows, int& unreadableBefore) {
    RefusedPaths& refused = rows.refused;
    const bool refusedAny = !refused.archiveItself.empty() || !refused.unstorable.empty() ||
                            !refused.duplicates.empty() || !refused.overflow.empty() ||
                            rows.unreadable != unreadableBefore;
    unreadableBefore = rows.unreadable;
    SayRefusedPaths(run.ui, refused, mostRows, rows.CountedRows());
    return !refusedAny;
}

}  // namespace

bool CommandPathsExist(const ConsoleRun& run) {
    bool ok = true;
    for (const auto& path : run.request.operands) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            run.console.Fail("cannot open " + path + ": " + std::strerror(errno));
            ok = false;
        } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            run.console.Fail(path + " is neither a file nor a folder");
            ok = false;
        }
    }
    return ok;
}

bool GatherCommandRows(const ConsoleRun& run, const std::string& archivePath, int mostRows, GatheredRows& rows) {
    PathRowCollector collector(archivePath, mostRows, rows);
    const auto& paths = run.request.operands;
    int unreadable = rows.unreadable;
    size_t i = 0;
    while (i < paths.size()) {
        if (run.console.Stopped()) return false;
        // For example, operands a.txt, b.txt, dir, c.txt make three groups: {a.txt, b.txt}, then
        // {dir}, then {c.txt}.
        if (IsFolder(paths[i])) {
            collector.AddFolder(NormalizedAbsolutePath(paths[i++]), "");
        } else {
            while (i < paths.size() && !IsFolder(paths[i])) collector.AddFile(NormalizedAbsolutePath(paths[i++]), "");
        }
        if (!SayGroupRefusals(run, rows, mostRows, unreadable)) return false;
    }
    return !run.console.Stopped();
}

std::vector<ArchiveRow> RowsOfRequest(const CliRequest& request, const std::vector<CollectedFile>& files) {
    std::vector<ArchiveRow> rows;
    const bool encrypt = !request.algorithm.empty();
    for (const CollectedFile& file : files) {
        ArchiveRow row;
        row.sourcePath = file.fullPath;
        row.folderPart = StoredFolderPart(file.relativePath);
        row.encrypt = encrypt;
        row.algorithm = encrypt ? AlgorithmFlagOf(request.algorithm) : 0;
        row.compress = request.compress;
        row.deleteOriginal = request.deleteOriginals;
        rows.push_back(row);
    }
    return rows;
}
