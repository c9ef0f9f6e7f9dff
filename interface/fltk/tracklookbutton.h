#pragma once
// A push button drawn from its pictures: flat until the pointer is over it, raised while
// it is, sunken while pressed, its disabled picture and an engraved caption when disabled.
#include <FL/Fl_Button.H>

class Fl_Image;

class CTrackLookButton : public Fl_Button {
public:
    // Where picture and caption go: picture right of, left of, above or below the caption.
    enum Layout { PictureRight = 0, PictureLeft = 1, PictureAbove = 2, PictureBelow = 3 };
    enum FrameState { Flat = 0, Sunken = 1, Raised = 2 };

    CTrackLookButton(int x, int y, int w, int h, const char* caption = nullptr);

    // The button does not own the pictures. hot and disabled may be null: the normal
    // picture stands in for them. False when the normal picture is missing.
    bool SetBitmaps(Fl_Image* normal, Fl_Image* hot, Fl_Image* disabled);
    void SetLayout(Layout layout) { layout_ = layout; }

    FrameState Frame() const { return frame_; }
    bool Hot() const { return hot_; }
    bool Pressed() const { return pressed_; }

    int handle(int event) override;

protected:
    void draw() override;

private:
    Fl_Image* ChosenPicture() const;
    void EnterHot();
    void LeaveHot();

    Fl_Image* normal_ = nullptr;
    Fl_Image* hotPicture_ = nullptr;
    Fl_Image* disabledPicture_ = nullptr;
    Layout layout_ = PictureRight;
    bool hot_ = false;
    bool pressed_ = false;
    FrameState frame_ = Flat;
};
