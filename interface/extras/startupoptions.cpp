/*
 * Splits the command line into an automation flag and the arguments passed on to the main window,
 * keeping the others in their order.
 */
#include "extras/startupoptions.h"

#include <strings.h>

bool IsAutomationSwitch(const std::string& argument) {
    // At least one character must follow the leading '/' or '-', so a lone "-" stays an ordinary
    // argument.
    if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return false;
    const char* name = argument.c_str() + 1;
    return strcasecmp(name, "Embedding") == 0 || strcasecmp(name, "Automation") == 0;
}

StartUpOptions ParseStartUpArguments(int argc, const char* const* argv) {
    StartUpOptions options;
    // Starting at 1 skips the program name; a null entry becomes an empty argument.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (IsAutomationSwitch(argument))
            options.automation = true;
        else
            options.arguments.push_back(argument);
    }
    return options;
}
