/*
 * ButtonsOf maps each button choice to labels and answers, whether Escape and the close box may
 * decline, and the answer they give. ShowMessageBox and ShowLosingQuestion build a
 * MessageBoxWindow from such a set and run it modally. The window escapes and line-breaks its
 * text, measures it in Helvetica at the theme size, and sizes itself around the picture, the text
 * and the button row. A button press ends the dialog with that button's index, and Run turns the
 * index back into an answer, using escapeAnswer for -1 or any index out of range.
 */
#include "views/messagebox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include "views/defaultbutton.h"
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "views/dialogwindow.h"
#include "views/labeltext.h"
#include "views/pictures.h"
#include "views/theme.h"

// Only YesNo sets escapeCloses to false: with no Cancel button, Escape and the close box do
// nothing. The last return covers values outside the enum.
MessageButtonSet ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return {{{"OK", MsgAnswer::Ok}}, true, MsgAnswer::Ok};
        case MsgButtons::OkCancel:
            return {{{"OK", MsgAnswer::Ok}, {"Cancel", MsgAnswer::Cancel}}, true, MsgAnswer::Cancel};
        case MsgButtons::YesNo:
            return {{{"&Yes", MsgAnswer::Yes}, {"&No", MsgAnswer::No}}, false, MsgAnswer::No};
        case MsgButtons::YesNoCancel:
            return {{{"&Yes", MsgAnswer::Yes}, {"&No", MsgAnswer::No}, {"Cancel", MsgAnswer::Cancel}},
                    true,
                    MsgAnswer::Cancel};
    }
    return {{{"OK", MsgAnswer::Ok}}, true, MsgAnswer::Ok};
}

// An empty name makes the window leave out the picture.
std::string PictureNameOf(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Stop: return "msg_stop";
        case MsgIcon::Question: return "msg_question";
        case MsgIcon::Exclamation: return "msg_exclamation";
        case MsgIcon::Information: return "msg_information";
        default: break;  // MsgIcon::None (a name X11's headers take as a macro here)
    }
    return "";
}

namespace {

constexpr int kMaxTextWidth = 760;

// Lines wider than maxWidth in the current font (long paths have no spaces to wrap at)
// are broken after a '/' or, failing that, anywhere.
std::string BreakLongLines(const std::string& text, int maxWidth) {
    std::string out;
    std::string line;
    std::size_t breakAt = std::string::npos;  // in `line`, just after a '/' or ' '
    // The loop runs one step past the end with a made-up '\n', so the last line is flushed by the
    // same path; only real newlines are copied to out.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\n') {
            out += line;
            if (i < text.size()) out += '\n';
            line.clear();
            breakAt = std::string::npos;
            continue;
        }
        line += c;
        // breakAt is a length, so cutting there keeps the '/' or ' ' at the end of the upper line.
        if (c == '/' || c == ' ') breakAt = line.size();
        // Widths come from whatever font is current, so the caller sets the font first. The size >
        // 1 test stops a single over-wide character from being cut to nothing. A break equal to
        // line.size() (the character just added) would leave an empty remainder, so the cut falls
        // back to size - 1.
        if (fl_width(line.c_str()) > maxWidth && line.size() > 1) {
            std::size_t cut = breakAt != std::string::npos && breakAt < line.size() ? breakAt : line.size() - 1;
            // Never inside a UTF-8 character.
            while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80) --cut;
            out += line.substr(0, cut) + '\n';
            line.erase(0, cut);
            breakAt = std::string::npos;
        }
    }
    return out;
}

class MessageBoxWindow : public DialogWindow {
public:
    // The window starts at 100x100 and is resized with size(W, H) once the layout is known.
    MessageBoxWindow(const std::string& text, const std::string& caption, const MessageButtonSet& set,
                     MsgIcon icon)
        : DialogWindow(100, 100, caption), set_(set), text_(LabelText(text)) {
        using namespace theme;
        begin();
        Fl_RGB_Image* picture = nullptr;
        const std::string pictureName = PictureNameOf(icon);
        if (!pictureName.empty()) picture = LoadPicture(pictureName, kIconSize);

        // Text wrapped at a comfortable width; long unbroken words widen the box.
        fl_font(FL_HELVETICA, kFontSize);
        text_ = BreakLongLines(text_, kMaxTextWidth);
        // fl_measure wraps at the starting width of 380 and widens it for words that do not fit.
        // The width is then kept at least 240, and the height at least the icon or one label line.
        int textW = 380, textH = 0;
        fl_measure(text_.c_str(), textW, textH);
        textW = std::max(textW, 240);
        textH = std::max(textH, picture ? kIconSize : kLabelHeight);

        const int pictureW = picture ? kIconSize + kSectionGap : 0;
        const int buttonsCount = static_cast<int>(set_.buttons.size());
        const int buttonsW = buttonsCount * kButtonWidth + (buttonsCount - 1) * kGap;
        // The content is as wide as the wider of picture plus text and the row of buttons.
        const int contentW = std::max(pictureW + textW, buttonsW);
        const int W = contentW + 2 * kMargin + 8;
        const int H = kMargin + textH + kSectionGap + kButtonHeight + kMargin;

        if (picture) {
            auto* icon = new Fl_Box(kMargin, kMargin, kIconSize, kIconSize);
            icon->image(picture);
        }
        auto* message = new Fl_Box(kMargin + pictureW, kMargin, W - 2 * kMargin - pictureW, textH);
        message->label(text_.c_str());
        message->labelsize(kFontSize);
        message->labelcolor(kTextColor);
        message->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP |
                       (textH > kIconSize || !picture ? FL_ALIGN_TOP : 0));

        // Buttons right-aligned in their order; the default one marked.
        const std::size_t defaultButton = set_.defaultButton < set_.buttons.size() ? set_.defaultButton : 0;
        int x = W - kMargin - buttonsW;
        const int y = H - kMargin - kButtonHeight;
        for (int i = 0; i < buttonsCount; ++i) {
            Fl_Button* button = static_cast<std::size_t>(i) == defaultButton
                                    ? new DefaultButton(x, y, kButtonWidth, kButtonHeight)
                                    : new Fl_Button(x, y, kButtonWidth, kButtonHeight);
            button->label(set_.buttons[i].label);
            // All buttons share one callback, which finds its index from the button's place in
            // buttons_.
            button->callback(ButtonPressed, this);
            buttons_.push_back(button);
            x += kButtonWidth + kGap;
        }
        end();
        size(W, H);
        buttons_[defaultButton]->take_focus();
    }

    MsgAnswer Run() {
        const int index = RunModal();
        // The -1 from Escape or the close box, or any other out-of-range result, gives
        // escapeAnswer.
        if (index < 0 || index >= static_cast<int>(set_.buttons.size())) return set_.escapeAnswer;
        return set_.buttons[index].answer;
    }

protected:
    // Without escapeCloses both requests are ignored, so the user has to press a button.
    void OnEscape() override {
        if (set_.escapeCloses) EndDialog(-1);
    }
    void OnCloseRequest() override {
        if (set_.escapeCloses) EndDialog(-1);
    }

private:
    static void ButtonPressed(Fl_Widget* widget, void* data) {
        auto* box = static_cast<MessageBoxWindow*>(data);
        const auto found = std::find(box->buttons_.begin(), box->buttons_.end(), widget);
        // A widget not in buttons_ gives buttons_.size(), which Run maps to escapeAnswer.
        box->EndDialog(static_cast<int>(found - box->buttons_.begin()));
    }

    MessageButtonSet set_;
    std::string text_;
    std::vector<Fl_Button*> buttons_;
};

}  // namespace

MsgAnswer ShowMessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                         MsgIcon icon) {
    MessageBoxWindow box(text, caption, ButtonsOf(buttons), icon);
    return box.Run();
}

MsgAnswer ShowLosingQuestion(const std::string& text, const std::string& caption, MsgIcon icon) {
    MessageButtonSet set = ButtonsOf(MsgButtons::YesNo);
    set.escapeCloses = true;
    set.escapeAnswer = MsgAnswer::No;
    // Index 1 is "&No" in the YesNo set.
    set.defaultButton = 1;
    MessageBoxWindow box(text, caption, set, icon);
    return box.Run();
}
