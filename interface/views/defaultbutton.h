#pragma once
// The default button of a dialog: pressed by Enter as well, drawn with an accent ring.
#include <FL/Fl_Button.H>

class DefaultButton : public Fl_Button {
public:
    DefaultButton(int x, int y, int w, int h, const char* label = nullptr);
    int handle(int event) override;

protected:
    void draw() override;
};
