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

// Centres a window over the program's topmost other window, else on the screen.
void PlaceOverOwner(Fl_Window& window);
