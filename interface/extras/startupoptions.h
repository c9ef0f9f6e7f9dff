#pragma once
// The command line as start-up sees it: the automation switches, which only keep the tip
// of the day away, and the arguments left for the main window.
#include <string>
#include <vector>

// The splash shows for about a second.
constexpr double SPLASH_SECONDS = 1.0;

struct StartUpOptions {
    // The arguments after the program name, without the automation switches.
    std::vector<std::string> arguments;
    // An automation switch was given: no tip of the day at start-up.
    bool automation = false;
    // Where rozudazuv.dat is read from ("" = the running program's folder).
    std::string programFolder;
    // The profile file ("" = the running program's own, named after it).
    std::string profilePath;
    // How long the splash shows.
    double splashSeconds = SPLASH_SECONDS;
};

// "/Embedding", "-Embedding", "/Automation" or "-Automation", in any letter case.
bool IsAutomationSwitch(const std::string& argument);

StartUpOptions ParseStartUpArguments(int argc, const char* const* argv);
