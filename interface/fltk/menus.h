#pragma once
// FLTK menus built from the command table: the main menu bar and the list's popups. Each
// item carries its command identifier; its marks follow the rules of the table.
#include <FL/Fl_Menu_Item.H>

#include <functional>
#include <vector>

#include "window/commandtable.h"

// Items of a menu bar with one sub-menu per popup; ID_SEPARATOR in a popup's list is a divider.
std::vector<Fl_Menu_Item> BuildMenuBarItems(const std::vector<MenuPopup>& popups);
// Items of one popup menu.
std::vector<Fl_Menu_Item> BuildPopupItems(const std::vector<CommandId>& ids);

// The command identifier an item carries; 0 for titles and the end marker.
int CommandIdOf(const Fl_Menu_Item& item);

// Enables, checks and radio-marks every item from stateOf. A disabled item keeps the mark
// it had. True when any item changed.
bool ApplyCommandStates(std::vector<Fl_Menu_Item>& items, const std::function<CommandState(int)>& stateOf);

// Keyboard shortcut of a main-menu command (0 for none).
int ShortcutOf(int commandId);
