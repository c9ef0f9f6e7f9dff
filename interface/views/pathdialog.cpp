/*
 * CPathDialog lays out a prompt, an edit box, a folder tree and OK/Cancel, and keeps the edit box
 * following the tree's selection. The tree is built lazily: each folder item gets an empty
 * placeholder child so it shows an expander. FillChildren lists the real subfolders when an item
 * is opened, or when SelectFolder walks down to the initial folder. Each item's user data points
 * at its path in itemPaths_, a deque, so adding to it never moves the earlier strings. OK passes
 * the typed path to ConfirmAndCreateFolder and ends the dialog with 1 only when that call returns
 * 0; Cancel ends it with -1.
 */
#include "views/pathdialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Tree.H>
#include <FL/Fl_Tree_Item.H>

#include <unistd.h>

#include "views/dialogparts.h"
#include "views/folderlisting.h"
#include "views/foldernames.h"
#include "views/pictures.h"
#include "views/theme.h"

namespace {
constexpr int kWidth = 460;

// The selection follows the keyboard, as in the desktop's folder trees.
class FolderTree : public Fl_Tree {
public:
    using Fl_Tree::Fl_Tree;
    // Fl_Tree moves only the focus on these keys. Calling select_only afterwards with callbacks on
    // makes the selection follow, and TreeChanged then updates the edit box.
    int handle(int event) override {
        const int handled = Fl_Tree::handle(event);
        if (event == FL_KEYBOARD) {
            switch (Fl::event_key()) {
                case FL_Up: case FL_Down: case FL_Home: case FL_End: case FL_Page_Up: case FL_Page_Down: {
                    Fl_Tree_Item* focused = get_item_focus();
                    if (focused && !focused->is_selected()) select_only(focused, 1);
                    break;
                }
                default:
                    break;
            }
        }
        return handled;
    }

    // Scrolled to once the tree has laid its items out, at its first drawing.
    void RevealAtFirstDrawing(Fl_Tree_Item* item) { reveal_ = item; }

protected:
    // reveal_ is cleared before scrolling, so the reveal happens only once.
    void draw() override {
        Fl_Tree::draw();
        if (Fl_Tree_Item* item = reveal_) {
            reveal_ = nullptr;
            show_item_middle(item);
            Fl_Tree::draw();  // a redraw asked for while drawing would be lost
        }
    }

private:
    Fl_Tree_Item* reveal_ = nullptr;
};
constexpr int kTreeHeight = 300;
constexpr int kTreeIconSize = 16;

std::string CurrentFolder() {
    char buffer[4096];
    // If getcwd fails, for example on a path longer than the buffer, the folder falls back to "/".
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

const std::string* PathOf(Fl_Tree_Item* item) {
    // Placeholder children have no user data, so they give nullptr.
    return item ? static_cast<const std::string*>(item->user_data()) : nullptr;
}

void ShowOpenIcon(Fl_Tree_Item* item, bool open) {
    const std::string* path = PathOf(item);
    // The root keeps its drive_root icon, and placeholders are skipped.
    if (!path || *path == "/") return;
    item->usericon(LoadPicture(open ? "folder_open" : "folder_closed", kTreeIconSize));
}
}  // namespace

CPathDialog::CPathDialog(const std::string& caption, const std::string& prompt,
                         const std::string& initialFolder, UiHost& ui)
    : DialogWindow(kWidth, 100, caption), ui_(ui), prompt_(prompt) {
    using namespace theme;
    // Sets -1 as the cancel result, the same value CancelPressed passes.
    SetCancelResult(-1);
    SetWindowIcon(*this, "folder_open");
    begin();
    const int w = kWidth - 2 * kMargin;
    int y = kMargin;
    AddTextLine(kMargin, y, w, prompt_);
    y += kLabelHeight + 4;
    edit_ = new Fl_Input(kMargin, y, w, kEditHeight);
    // FL_WHEN_CHANGED makes the enabling of OK follow every keystroke.
    edit_->when(FL_WHEN_CHANGED);
    edit_->callback(EditChanged, this);
    y += kEditHeight + kGap;
    tree_ = new FolderTree(kMargin, y, w, kTreeHeight);
    tree_->showroot(1);
    tree_->selectmode(FL_TREE_SELECT_SINGLE);
    tree_->sortorder(FL_TREE_SORT_NONE);
    tree_->connectorstyle(FL_TREE_CONNECTOR_DOTTED);
    tree_->item_labelsize(kFontSize);
    tree_->color(kFieldColor);
    tree_->selection_color(kAccentColor);
    tree_->when(FL_WHEN_CHANGED);
    tree_->callback(TreeChanged, this);
    y += kTreeHeight + kSectionGap + 2;
    Fl_Widget* cancel = nullptr;
    ok_ = AddOkCancel(kWidth, y, &cancel);
    ok_->callback(OkPressed, this);
    cancel->callback(CancelPressed, this);
    end();
    size(kWidth, y + kButtonHeight + kMargin);
    // Only the tree grows, and the laid-out size is the minimum.
    resizable(tree_);
    size_range(kWidth, h());

    Fl_Tree_Item* root = tree_->root();
    tree_->root_label("/");
    itemPaths_.push_back("/");
    root->user_data(&itemPaths_.back());
    root->usericon(LoadPicture("drive_root", kTreeIconSize));
    FillChildren(root);

    // No initial folder: the process's current folder, selected and shown.
    SelectFolder(initialFolder.empty() ? CurrentFolder() : initialFolder);
    UpdateOk();
    edit_->take_focus();
}

CPathDialog::~CPathDialog() = default;

Fl_Tree_Item* CPathDialog::AddFolderItem(Fl_Tree_Item* parent, const std::string& name,
                                         const std::string& path) {
    Fl_Tree_Item* item = tree_->add(parent, name.c_str());
    // If add fails, nothing is recorded and the caller gets nullptr.
    if (!item) return nullptr;
    itemPaths_.push_back(path);
    item->user_data(&itemPaths_.back());
    item->usericon(LoadPicture("folder_closed", kTreeIconSize));
    // A stand-in child gives the item its expander; opening it lists the real ones.
    tree_->add(item, "");
    tree_->close(item, 0);
    return item;
}

void CPathDialog::FillChildren(Fl_Tree_Item* item) {
    const std::string* path = PathOf(item);
    if (!path) return;
    // An item counts as listed when its first child has a path. An item with no children is listed
    // again each time; a folder without subfolders ends up with no children and loses its
    // expander.
    if (item->has_children() && PathOf(item->child(0))) return;  // already listed
    item->clear_children();
    for (const std::string& name : ListSubfolders(*path)) AddFolderItem(item, name, JoinFolder(*path, name));
    // The item is opened without a callback, so TreeChanged is not entered again.
    tree_->open(item, 0);
    ShowOpenIcon(item, true);
}

void CPathDialog::SelectFolder(const std::string& given) {
    // Folder paths handed around end in the separator; the edit box shows them without.
    std::string path = given;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    Fl_Tree_Item* item = tree_->root();
    const std::vector<std::string> chain = FolderChain(path);
    // Children's paths are matched against chain[i] from index 1, and the walk stops at the
    // deepest match. A path that does not exist therefore selects the nearest listed ancestor,
    // while the edit box still shows the full path.
    for (std::size_t i = 1; i < chain.size() && item; ++i) {
        FillChildren(item);
        Fl_Tree_Item* next = nullptr;
        for (int c = 0; c < item->children(); ++c) {
            const std::string* childPath = PathOf(item->child(c));
            if (childPath && *childPath == chain[i]) next = item->child(c);
        }
        if (!next) break;
        item = next;
    }
    // The selection is made without a callback, so SetEditText is called directly at the end.
    tree_->select_only(item, 0);
    tree_->set_item_focus(item);
    // Scrolling is put off because the items have no positions before the tree's first drawing.
    static_cast<FolderTree*>(tree_)->RevealAtFirstDrawing(item);
    SetEditText(path);
}

void CPathDialog::SetEditText(const std::string& text) {
    edit_->value(text.c_str());
    edit_->position(edit_->size());
    UpdateOk();
}

void CPathDialog::UpdateOk() {
    // OK depends only on there being text; whether the folder exists is decided in OkPressed.
    if (edit_->size() > 0) {
        ok_->activate();
    } else {
        ok_->deactivate();
    }
}

void CPathDialog::TreeChanged(Fl_Widget*, void* data) {
    auto* dialog = static_cast<CPathDialog*>(data);
    Fl_Tree_Item* item = dialog->tree_->callback_item();
    switch (dialog->tree_->callback_reason()) {
        case FL_TREE_REASON_OPENED:
            dialog->FillChildren(item);
            ShowOpenIcon(item, true);
            break;
        case FL_TREE_REASON_CLOSED:
            ShowOpenIcon(item, false);
            break;
        case FL_TREE_REASON_SELECTED: {
            const std::string* path = PathOf(item);
            // An item without a path empties the edit box, which also disables OK.
            dialog->SetEditText(path ? *path : std::string());
            break;
        }
        default:
            break;
    }
}

void CPathDialog::EditChanged(Fl_Widget*, void* data) { static_cast<CPathDialog*>(data)->UpdateOk(); }

void CPathDialog::OkPressed(Fl_Widget*, void* data) {
    auto* dialog = static_cast<CPathDialog*>(data);
    const std::string typed = dialog->edit_->value();
    if (typed.empty()) return;
    if (ConfirmAndCreateFolder(typed, dialog->ui_) == 0) {
        dialog->path_ = typed;
        dialog->EndDialog(1);
        return;
    }
    // On failure the dialog stays open and the edit box gets the focus back.
    dialog->edit_->take_focus();
}

void CPathDialog::CancelPressed(Fl_Widget*, void* data) { static_cast<CPathDialog*>(data)->EndDialog(-1); }

int CPathDialog::DoModal() {
    // path_ is cleared so that a cancelled run leaves GetPathName empty.
    path_.clear();
    return RunModal();
}
