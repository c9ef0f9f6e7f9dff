#pragma once
// What the program shows before its main window, and the display check.
#include <string>
#include <vector>

class UiHost;

// True when an X display can be opened.
bool DisplayAvailable();

// The splash and, unless an automation switch was given, the tip of the day.
void RunStartupExtras(UiHost& host, const std::vector<std::string>& arguments);
