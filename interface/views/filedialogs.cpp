#include "views/filedialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multi_Browser.H>

#include "platform/files.h"
#include "views/defaultbutton.h"
#include "views/dialogparts.h"
#include "views/dialogwindow.h"
#include "views/filefilter.h"
#include "views/folderlisting.h"
#include "views/labeltext.h"
#include "views/messagebox.h"
#include "views/pictures.h"
#include "views/startfolder.h"
#include "views/theme.h"

namespace {

constexpr int kWidth = 600;
constexpr int kListHeight = 300;
constexpr int kLabelWidth = 96;
const char kFolderMark = '/';  // folder rows end in it

std::string ParentOf(const std::string& folder) {
    if (folder.size() <= 1) return "/";
    const auto slash = folder.rfind('/', folder.size() - 2);
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

class FileDialog : public DialogWindow {
public:
    FileDialog(const FileDialogRequest& request, bool saving)
        : DialogWindow(kWidth, 100, request.title.empty() ? (saving ? "Save As" : "Open") : request.title),
          request_(request), saving_(saving), filters_(ParseFileFilter(request.filter)) {
        using namespace theme;
        SetCancelResult(0);
        begin();
        const int fieldX = kMargin + kLabelWidth;
        const int fieldW = kWidth - fieldX - kMargin;
        int y = kMargin;
        folder_ = new Fl_Input(fieldX, y, fieldW - 70 - kGap, kEditHeight, "Look &in:");
        folder_->when(FL_WHEN_ENTER_KEY_ALWAYS);
        folder_->callback(FolderTyped, this);
        auto* up = new Fl_Button(kWidth - kMargin - 70, y, 70, kEditHeight, "&Up");
        up->tooltip("The folder above this one");
        up->callback(UpPressed, this);
        y += kEditHeight + kGap;
        list_ = request.allowMultiple && !saving ? static_cast<Fl_Browser*>(new Fl_Multi_Browser(kMargin, y, kWidth - 2 * kMargin, kListHeight))
                                                 : static_cast<Fl_Browser*>(new Fl_Hold_Browser(kMargin, y, kWidth - 2 * kMargin, kListHeight));
        list_->format_char(0);  // a name starting with '@' is no format
        list_->column_char(0);
        list_->color(kFieldColor);
        list_->selection_color(kAccentColor);
        list_->textsize(kFontSize);
        list_->callback(ListChanged, this);
        // Every click reaches the callback: the second of a double click changes nothing.
        list_->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
        y += kListHeight + kSectionGap;
        name_ = new Fl_Input(fieldX, y, fieldW, kEditHeight, "File &name:");
        y += kEditHeight + kGap;
        types_ = new Fl_Choice(fieldX, y, fieldW, kEditHeight, "Files of &type:");
        for (const FileFilter& f : filters_) types_->add(LabelText(f.description).c_str(), 0, nullptr, nullptr, 0);
        types_->add("All Files", 0, nullptr, nullptr, 0);
        types_->value(0);
        types_->callback(TypeChanged, this);
        for (Fl_Widget* w : {static_cast<Fl_Widget*>(folder_), static_cast<Fl_Widget*>(name_),
                             static_cast<Fl_Widget*>(types_)}) {
            w->align(FL_ALIGN_LEFT);
        }
        y += kEditHeight + kSectionGap + 4;
        Fl_Widget* cancel = nullptr;
        Fl_Button* ok = AddOkCancel(kWidth, y, &cancel);
        ok->label(saving ? "&Save" : "&Open");
        ok->callback(OkPressed, this);
        cancel->callback(CancelPressed, this);
        end();
        size(kWidth, y + kButtonHeight + kMargin);
        resizable(list_);
        size_range(kWidth, h());

        // Start in the folder of the initial name, else the one last used, else home,
        // with the file name typed in.
        const StartPlace start = StartPlaceFor(request.initialName, profile_);
        Enter(start.folder);
        name_->value(start.name.c_str());
        name_->take_focus();
    }

    std::vector<std::string> Chosen() const { return chosen_; }

    int handle(int event) override {
        // Enter in the list acts on its selected row, as a double click does.
        if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::focus() == list_ &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
            const int line = list_->value();
            if (line > 0 && list_->selected(line)) {
                OpenRow(line);
                return 1;
            }
        }
        return DialogWindow::handle(event);
    }

private:
    std::string Pattern() const {
        const int i = types_->value();
        return i >= 0 && i < static_cast<int>(filters_.size()) ? MatchPattern(filters_[i]) : "";
    }

    void Enter(const std::string& folder) {
        folderPath_ = folder;
        folder_->value(folder.c_str());
        list_->clear();
        Fl_RGB_Image* folderIcon = LoadPicture("folder_closed", 16);
        Fl_RGB_Image* fileIcon = LoadPicture("file_generic", 16);
        if (folder != "/") {
            list_->add("../");
            list_->icon(list_->size(), LoadPicture("folder_open", 16));
        }
        for (const std::string& f : ListSubfolders(folder)) {
            list_->add((f + kFolderMark).c_str());
            list_->icon(list_->size(), folderIcon);
        }
        for (const std::string& f : ListFiles(folder, Pattern())) {
            list_->add(f.c_str());
            list_->icon(list_->size(), fileIcon);
        }
        list_->topline(1);
    }

    // The row's text without the folder mark, and whether it is a folder.
    std::string RowName(int line, bool& isFolder) const {
        std::string name = list_->text(line) ? list_->text(line) : "";
        isFolder = !name.empty() && name.back() == kFolderMark;
        if (isFolder) name.pop_back();
        return name;
    }

    void OpenRow(int line) {
        bool isFolder = false;
        const std::string name = RowName(line, isFolder);
        if (!isFolder) {
            name_->value(name.c_str());
            Accept();
            return;
        }
        Enter(name == ".." ? ParentOf(folderPath_) : JoinFolder(folderPath_, name));
    }

    // OK: a typed folder is entered; a file name ends the dialog.
    void Accept() {
        std::vector<std::string> picked;
        if (request_.allowMultiple && !saving_) {
            for (int line = 1; line <= list_->size(); ++line) {
                bool isFolder = false;
                if (list_->selected(line)) {
                    const std::string name = RowName(line, isFolder);
                    if (!isFolder) picked.push_back(JoinFolder(folderPath_, name));
                }
            }
        }
        if (picked.empty()) {
            const std::string path = ResolveTypedName(folderPath_, name_->value());
            if (path.empty()) return;
            if (plat::FolderExists(path)) {
                Enter(path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path);
                name_->value("");
                return;
            }
            picked.push_back(path);
        }
        if (!saving_ && request_.mustExist) {
            for (const std::string& path : picked) {
                if (!plat::FileExists(path)) {
                    ShowMessageBox(path + "\nFile not found.\nPlease verify the correct file name was given.", label(),
                                   MsgButtons::Ok, MsgIcon::Exclamation);
                    name_->take_focus();
                    return;
                }
            }
        }
        if (saving_) {
            std::string extension = request_.defaultExtension;
            const int type = types_->value();
            if (!extension.empty() && type >= 0 && type < static_cast<int>(filters_.size())) {
                const std::string ofType = ExtensionOfPattern(filters_[type].patterns);
                if (!ofType.empty()) extension = ofType;
            }
            picked[0] = WithDefaultExtension(picked[0], extension);
        }
        chosen_ = picked;
        RememberFolderOf(picked[0], profile_);
        EndDialog(1);
    }

    static void FolderTyped(Fl_Widget*, void* data) {
        auto* d = static_cast<FileDialog*>(data);
        const std::string typed = ResolveTypedName(d->folderPath_, d->folder_->value());
        if (plat::FolderExists(typed)) {
            d->Enter(typed);
        } else {
            d->folder_->value(d->folderPath_.c_str());
        }
    }
    static void UpPressed(Fl_Widget*, void* data) {
        auto* d = static_cast<FileDialog*>(data);
        d->Enter(ParentOf(d->folderPath_));
    }
    static void TypeChanged(Fl_Widget*, void* data) {
        auto* d = static_cast<FileDialog*>(data);
        d->Enter(d->folderPath_);
    }
    static void ListChanged(Fl_Widget*, void* data) {
        auto* d = static_cast<FileDialog*>(data);
        const int line = d->list_->value();
        if (line <= 0) return;
        // FLTK reports a double click at the second press or at its release.
        if (Fl::event_clicks() > 0 && (Fl::event() == FL_PUSH || Fl::event() == FL_RELEASE)) {
            Fl::event_clicks(0);
            d->OpenRow(line);
            return;
        }
        bool isFolder = false;
        const std::string name = d->RowName(line, isFolder);
        if (!isFolder) d->name_->value(name.c_str());
    }
    static void OkPressed(Fl_Widget*, void* data) { static_cast<FileDialog*>(data)->Accept(); }
    static void CancelPressed(Fl_Widget*, void* data) { static_cast<FileDialog*>(data)->EndDialog(0); }

    FileDialogRequest request_;
    plat::Profile profile_ = plat::Profile::ForThisProgram();
    bool saving_;
    std::vector<FileFilter> filters_;
    std::string folderPath_;
    std::vector<std::string> chosen_;
    Fl_Input* folder_;
    Fl_Browser* list_;
    Fl_Input* name_;
    Fl_Choice* types_;
};

}  // namespace

std::string RunSaveChooser(const FileDialogRequest& request) {
    FileDialog dialog(request, true);
    if (dialog.RunModal() != 1 || dialog.Chosen().empty()) return "";
    return dialog.Chosen()[0];
}

std::vector<std::string> RunOpenChooser(const FileDialogRequest& request) {
    FileDialog dialog(request, false);
    if (dialog.RunModal() != 1) return {};
    std::vector<std::string> chosen = dialog.Chosen();
    if (!request.allowMultiple && chosen.size() > 1) chosen.resize(1);
    return chosen;
}
