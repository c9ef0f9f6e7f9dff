#include "views/filedialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <unistd.h>

#include <memory>

#include "platform/files.h"
#include "views/filefilter.h"

namespace {

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// The chooser starts in the folder of the initial name (or the current folder) with the
// initial file name typed in.
std::unique_ptr<Fl_File_Chooser> MakeChooser(const FileDialogRequest& request, int type,
                                             const std::vector<FileFilter>& filters) {
    std::string folder = CurrentFolder();
    std::string name = request.initialName;
    const auto slash = name.rfind('/');
    if (slash != std::string::npos) {
        const std::string given = slash == 0 ? "/" : name.substr(0, slash);
        if (plat::FolderExists(given)) folder = given;
        name = name.substr(slash + 1);
    }
    const std::string pattern = ToChooserFilter(filters);
    auto chooser = std::make_unique<Fl_File_Chooser>(folder.c_str(), pattern.empty() ? nullptr : pattern.c_str(),
                                                      type, request.title.c_str());
    chooser->preview(0);
    if (!name.empty()) chooser->value((folder == "/" ? "/" : folder + "/").append(name).c_str());
    return chooser;
}

void RunChooser(Fl_File_Chooser& chooser) {
    chooser.show();
    while (chooser.shown()) Fl::wait();
}

}  // namespace

std::string RunSaveChooser(const FileDialogRequest& request) {
    const std::vector<FileFilter> filters = ParseFileFilter(request.filter);
    auto chooser = MakeChooser(request, Fl_File_Chooser::CREATE, filters);
    RunChooser(*chooser);
    if (chooser->count() < 1 || !chooser->value(1)) return "";
    std::string path = chooser->value(1);
    if (path.empty() || path.back() == '/' || plat::FolderExists(path)) return "";
    std::string extension = request.defaultExtension;
    const int chosen = chooser->filter_value();
    if (!extension.empty() && chosen >= 0 && chosen < static_cast<int>(filters.size())) {
        const std::string ofFilter = ExtensionOfPattern(filters[chosen].patterns);
        if (!ofFilter.empty()) extension = ofFilter;
    }
    return WithDefaultExtension(path, extension);
}

std::vector<std::string> RunOpenChooser(const FileDialogRequest& request) {
    const std::vector<FileFilter> filters = ParseFileFilter(request.filter);
    auto chooser = MakeChooser(request, request.allowMultiple ? Fl_File_Chooser::MULTI : Fl_File_Chooser::SINGLE,
                               filters);
    RunChooser(*chooser);
    std::vector<std::string> paths;
    const int count = chooser->count();
    for (int i = 1; i <= count; ++i) {
        const char* value = chooser->value(i);
        if (!value || !*value) continue;
        const std::string path = value;
        if (plat::FolderExists(path)) continue;
        if (request.mustExist && !plat::FileExists(path)) continue;
        paths.push_back(path);
        if (!request.allowMultiple) break;
    }
    return paths;
}
