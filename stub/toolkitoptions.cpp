#include "stub/toolkitoptions.h"

#include <FL/Fl.H>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// Where the toolkit keeps the person's options.
constexpr char OPTIONS_FILE[] = "/.fltk/fltk.org/fltk.prefs";
// A home no folder can be made in, not even by root.
constexpr char NO_HOME[] = "/dev/null";

}  // namespace

void ReadToolkitOptionsWithoutWriting() {
    const char* home = std::getenv("HOME");
    const std::string saved = home ? home : "";
    struct stat status {};
    const bool present = home && stat((saved + OPTIONS_FILE).c_str(), &status) == 0;
    // An existing file is read as it is (reading it changes nothing); a missing one would be
    // created, so the toolkit is shown a home where it cannot be.
    if (!present) setenv("HOME", NO_HOME, 1);
    Fl::option(Fl::OPTION_VISIBLE_FOCUS);  // the first question reads every option
    if (!present) {
        if (home)
            setenv("HOME", saved.c_str(), 1);
        else
            unsetenv("HOME");
    }
}
