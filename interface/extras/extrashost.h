#pragma once
// Adds the extras to a program's UiHost: help window, tip of the day and About box, and
// documents and addresses opened with the desktop's opener, waiting for its verdict (web
// addresses kept without a scheme opened as web pages). The main program uses
// ExtrasHost<FltkHost<WindowHost>>.
#include <string>

#include "extras/desktopaddress.h"
#include "extras/extras.h"
#include "views/uithread.h"

template <class Base>
class ExtrasHost : public Base {
public:
    using Base::Base;

    // The product web page, for "More Info>>" of the About box.
    void SetWebPageAddress(const std::string& address) { webPageAddress_ = address; }
    // Where the tips file and the profile are (defaults: beside the program, its own).
    void SetStartUpOptions(const StartUpOptions& options) { options_ = options; }

    void ShowHelp(const std::string& helpFile) override {
        RunOnUiThread([&] { ShowHelpWindow(helpFile); });
    }
    void ShowTipOfTheDay() override {
        RunOnUiThread([&] { RunTipOfTheDay(options_); });
    }
    void ShowAbout() override {
        RunOnUiThread([&] { RunAboutBox(*this, webPageAddress_); });
    }
    // False when nothing could open it; the windows stay alive while the opener decides.
    bool OpenDocument(const std::string& pathOrAddress) override {
        return OpenOnDesktop(DesktopAddress(pathOrAddress));
    }

private:
    std::string webPageAddress_;
    StartUpOptions options_;
};
