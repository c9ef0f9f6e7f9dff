/*
 * Draws a flat button from its pictures, with a frame that follows the pointer. handle() moves the
 * button between hot, pressed and flat through EnterHot and LeaveHot. draw() turns those states
 * into a lightened raised face or a darkened sunken one, picks a picture through ChosenPicture,
 * and places picture and caption by the layout. The callback fires on a left release over the
 * button, or on Space or Enter while it has the focus. The button only points to the pictures
 * given to SetBitmaps.
 */
#include "tracklookbutton.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

CTrackLookButton::CTrackLookButton(int x, int y, int w, int h, const char* caption)
    : Fl_Button(x, y, w, h, caption) {
    // draw() paints the face and the frames itself, so FLTK's own boxes are turned off.
    box(FL_NO_BOX);
    down_box(FL_NO_BOX);
    visible_focus(1);
}

bool CTrackLookButton::SetBitmaps(Fl_Image* normal, Fl_Image* hot, Fl_Image* disabled) {
    normal_ = normal;
    hotPicture_ = hot;
    disabledPicture_ = disabled;
    redraw();
    return normal_ != nullptr;
}

void CTrackLookButton::EnterHot() {
    // Coming back while the left button is still held on this same button shows it sunken again.
    // Entering with the mouse button held for another widget only raises it.
    pressed_ = Fl::event_state(FL_BUTTON1) != 0 && Fl::pushed() == this;
    frame_ = pressed_ ? Sunken : Raised;
    hot_ = true;
    redraw();
}

void CTrackLookButton::LeaveHot() {
    frame_ = Flat;
    pressed_ = false;
    hot_ = false;
    redraw();
}

int CTrackLookButton::handle(int event) {
    switch (event) {
        case FL_ENTER:
            // A disabled button does not light up, but the event is still taken so that FLTK goes
            // on sending FL_MOVE and FL_LEAVE.
            if (active_r()) EnterHot();
            return 1;
        case FL_LEAVE:
            LeaveHot();
            return 1;
        case FL_MOVE:
            // Taken to keep receiving motion; the hover look changes only on enter and leave.
            return 1;
        case FL_PUSH:
            // Other mouse buttons, and any press on a disabled button, return 0, so this button
            // does not become FLTK's pushed widget.
            if (Fl::event_button() != FL_LEFT_MOUSE || !active_r()) return 0;
            pressed_ = true;
            // hot_ is cleared while pressed, yet ChosenPicture still shows the hot picture because
            // the frame is not Flat.
            hot_ = false;
            frame_ = Sunken;
            if (Fl::visible_focus()) Fl::focus(this);
            redraw();
            return 1;
        case FL_DRAG: {
            // Dragging off the button flattens it and dragging back sinks it again; nothing fires
            // until the release.
            const bool inside = Fl::event_inside(this);
            pressed_ = inside;
            frame_ = inside ? Sunken : Flat;
            redraw();
            return 1;
        }
        case FL_RELEASE: {
            if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
            const bool inside = Fl::event_inside(this);
            pressed_ = false;
            hot_ = inside;
            frame_ = inside ? Raised : Flat;
            redraw();
            // The command goes out only when the button is released over it.
            if (inside) do_callback();
            return 1;
        }
        case FL_KEYBOARD:
            // Space, Enter and keypad Enter fire the callback at once, with no pressed look, and
            // only while this button holds the focus.
            if (Fl::focus() == this && (Fl::event_key() == ' ' || Fl::event_key() == FL_Enter ||
                                        Fl::event_key() == FL_KP_Enter)) {
                do_callback();
                return 1;
            }
            return 0;
        case FL_FOCUS:
        case FL_UNFOCUS:
            // Redrawn so that the focus rectangle drawn by draw() appears or goes.
            redraw();
            return 1;
        case FL_DEACTIVATE:
            // Without this, a button disabled under the pointer would keep its raised frame and
            // hot picture.
            LeaveHot();
            return Fl_Button::handle(event);
        default:
            return Fl_Button::handle(event);
    }
}

Fl_Image* CTrackLookButton::ChosenPicture() const {
    // A disabled button falls back to the normal picture when no disabled one was set.
    if (!active_r()) return disabledPicture_ ? disabledPicture_ : normal_;
    // The hot picture serves both hovering and pressing, since a pressed button has a frame that
    // is not Flat.
    if ((hot_ || frame_ != Flat) && hotPicture_) return hotPicture_;
    return normal_;
}

void CTrackLookButton::draw() {
    // Filled with the parent's colour, so the flat button blends into the surface behind it.
    const Fl_Color face = parent() ? parent()->color() : color();
    fl_push_clip(x(), y(), w(), h());
    fl_color(face);
    fl_rectf(x(), y(), w(), h());
    if (frame_ == Raised) {
        // Raised mixes 55% face with 45% white inside a thin up frame; Sunken below keeps 92% face
        // toward black inside a thin down frame.
        fl_color(fl_color_average(face, FL_WHITE, 0.55f));
        fl_rectf(x() + 1, y() + 1, w() - 2, h() - 2);
        draw_box(FL_THIN_UP_FRAME, x(), y(), w(), h(), face);
    } else if (frame_ == Sunken) {
        fl_color(fl_color_average(face, FL_BLACK, 0.92f));
        fl_rectf(x() + 1, y() + 1, w() - 2, h() - 2);
        draw_box(FL_THIN_DOWN_FRAME, x(), y(), w(), h(), face);
    }

    // Content area inset 5 pixels at the sides and 2 at top and bottom; an 80x24 button gives rw
    // 70 and rh 20.
    int rx = x() + 5, ry = y() + 2, rw = w() - 10, rh = h() - 4;
    // The content of a pressed button shifts one pixel right and down.
    if (pressed_ && active_r()) ++rx, ++ry;

    fl_font(labelfont(), labelsize());
    int tw = 0, th = 0;
    if (label()) fl_measure(label(), tw, th, 0);
    Fl_Image* picture = ChosenPicture();
    const int pw = picture ? picture->w() : 0, ph = picture ? picture->h() : 0;

    int px = rx, py = ry, tx = rx, ty = ry;
    switch (layout_) {
        case PictureAbove:
            // Picture and text are stacked with a 2-pixel gap and the pair is centred vertically;
            // the text row spans the full content width.
            px = rx + (rw - pw) / 2, py = ry + (rh - ph - th - 2) / 2;
            tx = rx, ty = py + ph + 2;
            break;
        case PictureBelow:
            tx = rx, ty = ry + (rh - th - ph - 2) / 2;
            px = rx + (rw - pw) / 2, py = ty + th + 2;
            break;
        case PictureLeft:
            // Picture, a 5-pixel gap and text are centred as one group: with rw 70, pw 16 and tw
            // 30, px is rx + 9 and tx is px + 21.
            px = rx + (rw - pw - tw - 5) / 2, py = ry + (rh - ph) / 2;
            tx = px + pw + 5, ty = ry + (rh - th) / 2;
            break;
        case PictureRight:
            tx = rx + (rw - pw - tw - 5) / 2, ty = ry + (rh - th) / 2;
            px = tx + tw + 5, py = ry + (rh - ph) / 2;
            break;
    }
    if (picture) picture->draw(px, py);

    if (label()) {
        const bool vertical = layout_ == PictureAbove || layout_ == PictureBelow;
        // Stacked layouts centre the caption across the whole content width; side layouts give it
        // exactly its measured width at tx.
        const int boxX = vertical ? rx : tx, boxW = vertical ? rw : tw;
        const Fl_Align align = FL_ALIGN_CENTER | FL_ALIGN_INSIDE;
        // A disabled caption is engraved: a white copy one pixel down and right, then the text in
        // a colour darkened from the face over it.
        if (!active_r()) {
            fl_color(FL_WHITE);
            fl_draw(label(), boxX + 1, ty + 1, boxW, th, align, nullptr, 0);
            fl_color(fl_color_average(face, FL_BLACK, 0.45f));
        } else {
            fl_color(labelcolor());
        }
        fl_draw(label(), boxX, ty, boxW, th, align, nullptr, 0);
    }
    // The focus rectangle sits 3 pixels inside the edges and is drawn only while the button is
    // active.
    if (Fl::focus() == this && active_r()) draw_focus(FL_NO_BOX, x() + 3, y() + 3, w() - 6, h() - 6);
    fl_pop_clip();
}
