#pragma once
// Base of the suite's modal dialogs: themed window, runs modally until a result is set,
// routes Escape and the close box, places itself over its owner.
#include <FL/Fl_Double_Window.H>

#include <string>

class DialogWindow : public Fl_Double_Window {
public:
    DialogWindow(int w, int h, const std::string& caption);
    ~DialogWindow() override;

    // Shows the window modally and returns the result given to EndDialog.
    int RunModal();
    // Ends RunModal with this result (and hides the window).
    void EndDialog(int result);
    bool Ended() const { return ended_; }

    int handle(int event) override;

protected:
    // Escape and the close box; the default ends with `cancelResult`.
    virtual void OnEscape();
    virtual void OnCloseRequest();
    void SetCancelResult(int result) { cancelResult_ = result; }

private:
    static void WindowCallback(Fl_Widget* widget, void*);

    std::string caption_;
    int cancelResult_ = 2;
    int result_ = 0;
    bool ended_ = false;
};

// Enter goes to the default button (or the focused push button) before FLTK's own
// keyboard navigation could take it; for windows' handle(). True when it was taken.
bool RouteEnterToDefaultButton(Fl_Group& window, int event);

// Centres a window over the program's topmost other window, else on the screen.
void PlaceOverOwner(Fl_Window& window);
