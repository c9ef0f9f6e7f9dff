/*
 * Turns lists of command identifiers into the flat, zero-terminated Fl_Menu_Item arrays FLTK
 * expects: BuildMenuBarItems wraps each popup in a sub-menu title and its own terminator, and
 * BuildPopupItems makes a single terminated list. Each item carries its command identifier in its
 * user data; CommandIdOf reads it back, and ApplyCommandStates uses it to set the active and mark
 * flags from a state callback. ShortcutOf supplies the keys, and labels with a shortcut get padded
 * copies kept in a static map so their pointers stay valid.
 */
#include "menus.h"

#include <FL/Enumerations.H>

#include <cstdint>
#include <map>
#include <string>

namespace {

// FLTK draws a shortcut right against the longest label: a label with a shortcut keeps
// some room before it.
const char* MenuText(const char* text, int shortcut) {
    // Labels without a shortcut are used as given.
    if (shortcut == 0) return text;
    // Lives for the whole program, and std::map values never move, so the returned pointer stays
    // valid for as long as a menu uses it.
    static std::map<std::string, std::string> padded;
    std::string& label = padded[text];
    // Built on the first request and reused later; "Open" becomes "Open" followed by five spaces.
    if (label.empty()) label = std::string(text) + "     ";
    return label.c_str();
}

Fl_Menu_Item CommandItem(int id) {
    const CommandInfo* command = FindCommand(id);
    // Zero-initialised, so text, flags, callback and label fields start empty.
    Fl_Menu_Item item{};
    item.shortcut_ = ShortcutOf(id);
    // An identifier missing from the command table shows as "?".
    item.text = MenuText(command ? command->text : "?", item.shortcut_);
    // The identifier rides in user_data_, cast through intptr_t, for CommandIdOf to read back.
    item.user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    if (command) {
        switch (command->rule) {
            case CommandRule::EncryptCheck:
            case CommandRule::CompressCheck:
            // Check commands become toggles and the algorithm choices radio items; all others
            // carry no mark.
            case CommandRule::DeleteOriginalCheck: item.flags = FL_MENU_TOGGLE; break;
            case CommandRule::AlgorithmRadio: item.flags = FL_MENU_RADIO; break;
            default: break;
        }
    }
    return item;
}

// Appends the items of ids; ID_SEPARATOR puts a divider under the item before it.
void AppendItems(std::vector<Fl_Menu_Item>& items, const std::vector<CommandId>& ids) {
    for (const CommandId id : ids) {
        if (id == ID_SEPARATOR) {
            // A separator before any item has nothing to mark and is dropped.
            if (!items.empty()) items.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        items.push_back(CommandItem(id));
    }
}

}  // namespace

int ShortcutOf(int commandId) {
    switch (commandId) {
        // FL_CTRL + 'n' is Ctrl+N; FL_F + 1 further down is F1.
        case ID_ARCHIVE_NEW: return FL_CTRL + 'n';
        case ID_ARCHIVE_OPEN: return FL_CTRL + 'o';
        case ID_ARCHIVE_CLOSE: return FL_CTRL + 'w';
        case ID_ARCHIVE_CREATE: return FL_CTRL + 'r';
        case ID_ARCHIVE_EXTRACT: return FL_CTRL + 'e';
        case ID_ARCHIVE_EXIT: return FL_CTRL + 'q';
        case ID_ACTION_ADD_FILES: return FL_Insert;
        case ID_ACTION_ADD_FOLDER: return FL_CTRL + FL_Insert;
        case ID_ACTION_SELECT_ALL: return FL_CTRL + 'a';
        case ID_ACTION_INVERT_SELECTION: return FL_CTRL + 'i';
        case ID_HELP_GET_HELP: return FL_F + 1;
        default: return 0;
    }
}

// Example: popups A with {1, 2} and B with {3} give [A, 1, 2, end, B, 3, end, end].
std::vector<Fl_Menu_Item> BuildMenuBarItems(const std::vector<MenuPopup>& popups) {
    std::vector<Fl_Menu_Item> items;
    for (const MenuPopup& popup : popups) {
        Fl_Menu_Item title{};
        title.text = popup.title;
        title.flags = FL_SUBMENU;
        items.push_back(title);
        AppendItems(items, popup.items);
        items.push_back(Fl_Menu_Item{});  // end of the sub-menu
    }
    // The last terminator ends the whole bar.
    items.push_back(Fl_Menu_Item{});
    return items;
}

std::vector<Fl_Menu_Item> BuildPopupItems(const std::vector<CommandId>& ids) {
    std::vector<Fl_Menu_Item> items;
    AppendItems(items, ids);
    items.push_back(Fl_Menu_Item{});
    return items;
}

int CommandIdOf(const Fl_Menu_Item& item) {
    // A null text marks a terminator; sub-menu titles carry no command either.
    if (!item.text || (item.flags & FL_SUBMENU)) return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(item.user_data_));
}

bool ApplyCommandStates(std::vector<Fl_Menu_Item>& items, const std::function<CommandState(int)>& stateOf) {
    bool changed = false;
    for (Fl_Menu_Item& item : items) {
        const int flagsBefore = item.flags;
        const int id = CommandIdOf(item);
        // Titles and terminators are skipped.
        if (id == 0) continue;
        const CommandState state = stateOf(id);
        if (state.enabled)
            item.activate();
        else
            item.deactivate();
        // A checked state wins over a radio state; when the state has neither, the item's mark is
        // left as it was.
        const std::optional<bool> mark = state.checked ? state.checked : state.radio;
        if (mark) {
            if (*mark)
                item.set();
            else
                item.clear();
        }
        // Changes are found by comparing the whole flags word before and after.
        changed = changed || item.flags != flagsBefore;
    }
    return changed;
}
