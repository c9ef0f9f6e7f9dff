#pragma once
// What the main program calls: the start-up screens, and the tip, help, About box and
// virus scan on the person's request. Includes no FLTK header, so X11's macros stay out of
// files that also include the window's.
#include <string>
#include <vector>

#include "extras/startupoptions.h"
#include "extras/virusscan.h"
#include "port/uihost.h"

// Start-up before the main window: the splash for about a second, then the tip of the day
// unless an automation switch was given or the profile says not to. Returns the arguments
// left for the main window, which handles them.
// How many files the main window's runs work on at once, from the profile's [Settings]
// Threads=N (1 to 64); 0, meaning one per processor, when absent or out of range.
int ThreadsSetting(const StartUpOptions& options);

std::vector<std::string> RunStartUpScreens(const StartUpOptions& options);
std::vector<std::string> RunStartUpScreens(int argc, const char* const* argv);

// Help -> Tip of the Day: the tip dialog whatever the start-up setting says.
void RunTipOfTheDay(const StartUpOptions& options = StartUpOptions());

// Help: the program's help window on helpFile, opened at its contents.
void ShowHelpWindow(const std::string& helpFile);

// The About box; "More Info>>" opens webPageAddress through ui.OpenDocument (an address
// without a scheme gets "https://") and says "Couldn't open <address>" when nothing could.
void RunAboutBox(UiHost& ui, const std::string& webPageAddress);

// Opens a document or address with the desktop's opener and waits for its verdict: false
// when nothing could open it. The program's windows keep being drawn and answering while
// it waits (on the UI thread the wait pumps FLTK's events).
bool OpenOnDesktop(const std::string& pathOrAddress);

// Check For Virus: RunVirusScan with the window kept painted while the scanner runs and
// CVirusInfoDlg at its end. An empty scannerName or programFolder in the request means
// SCANNER_PROGRAM_NAME beside the running program.
VirusScanOutcome RunVirusScanCommand(UiHost& ui, VirusScanRequest request);
