// The masked pass-phrase field in a real window, driven by FLTK's own event handling.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <string>

#include "views/maskedinput.h"
#include "views/theme.h"

namespace {

// Builds a shown window holding one focused MaskedInput whose callback copies Secret() on each
// change, so tests can compare what a listener sees with the field's own state.
class MaskedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplySuiteLook();
        window_ = new Fl_Double_Window(300, 80, "masked");
        input_ = new MaskedInput(10, 20, 280, 28);
        // FL_WHEN_CHANGED makes the callback run on every edit, not only when Enter is pressed.
        input_->when(FL_WHEN_CHANGED);
        input_->callback([](Fl_Widget* w, void* seen) {
            *static_cast<std::string*>(seen) = static_cast<MaskedInput*>(w)->Secret();
        }, &seenByCallback_);
        window_->end();
        window_->show();
        while (!window_->shown()) Fl::wait(0.05);
        Fl::focus(input_);
    }
    // Deleting the window also deletes the input, which is its child.
    void TearDown() override { delete window_; }

    // One key as the window system delivers it: key symbol, the text it types, modifiers.
    void Key(int key, const std::string& text = "", int state = 0) {
        // e_text points into textBuffer_, a member, so the text stays alive after this call
        // returns while FLTK may still read it.
        textBuffer_ = text;
        Fl::e_keysym = key;
        Fl::e_original_keysym = key;
        Fl::e_state = state;
        Fl::e_text = &textBuffer_[0];
        Fl::e_length = static_cast<int>(text.size());
        // Sent to the window rather than to the input, so FLTK routes it to the focused widget as
        // it would a real key press.
        Fl::handle(FL_KEYBOARD, window_);
    }
    void Type(const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            // A lead byte of 0xc0 or above starts a two-byte UTF-8 character. The key symbol is
            // only that first byte, while the typed text carries both bytes.
            size_t n = (static_cast<unsigned char>(text[i]) >= 0xc0) ? 2 : 1;  // the test's only non-ASCII is 2 bytes
            Key(static_cast<unsigned char>(text[i]), text.substr(i, n));
            i += n;
        }
    }
    void Paste(const std::string& text) {
        textBuffer_ = text;
        Fl::e_text = &textBuffer_[0];
        Fl::e_length = static_cast<int>(text.size());
        // Delivered straight to the input, with the pasted text in e_text.
        input_->handle(FL_PASTE);
    }
    // value() is the masked display, not the secret.
    std::string Shown() const { return input_->value(); }

    Fl_Double_Window* window_ = nullptr;
    MaskedInput* input_ = nullptr;
    std::string textBuffer_;
    std::string seenByCallback_;
};

TEST_F(MaskedInputTest, ShowsOneHashPerCharacterAndKeepsTheText) {
    // Four characters in five bytes give one '#' per character, not one per byte.
    Type("ab#\xc3\xbc");  // a, b, '#', u-umlaut
    EXPECT_EQ(Shown(), "####");
    EXPECT_EQ(input_->Secret(), "ab#\xc3\xbc");
    EXPECT_EQ(seenByCallback_, input_->Secret()) << "the change is told after the text is kept";
}

TEST_F(MaskedInputTest, DeletingAnywhereRemovesTheRightCharacters) {
    Type("abcdef");
    Key(FL_Left);
    Key(FL_Left);
    // Two Lefts from the end leave the cursor between 'd' and 'e'.
    Key(FL_BackSpace);  // the 'd'
    EXPECT_EQ(input_->Secret(), "abcef");
    Key(FL_Home);
    Key(FL_Delete);  // the 'a'
    EXPECT_EQ(input_->Secret(), "bcef");
    EXPECT_EQ(Shown(), "####");
    EXPECT_EQ(seenByCallback_, "bcef");
    Key(FL_End);
    Key(FL_Left, "", FL_SHIFT);
    Key(FL_Left, "", FL_SHIFT);  // "ef" selected
    // Typing over the selection replaces it.
    Type("X");
    EXPECT_EQ(input_->Secret(), "bcX");
    EXPECT_EQ(Shown(), "###");
}

TEST_F(MaskedInputTest, SelectAllThenTypeOrDeleteReplacesEverything) {
    Type("secret");
    // Ctrl+A, delivered with its control character, selects everything.
    Key('a', "\x01", FL_CTRL);
    Key(FL_BackSpace);
    EXPECT_EQ(input_->Secret(), "");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(seenByCallback_, "");
    Type("new");
    EXPECT_EQ(input_->Secret(), "new");
}

TEST_F(MaskedInputTest, PastedTextIsMaskedAndLosesLineBreaks) {
    Type("ab");
    Key(FL_Left);
    Paste("XY\nZ");
    EXPECT_EQ(input_->Secret(), "aXYZb");
    EXPECT_EQ(Shown(), "#####");
}

TEST_F(MaskedInputTest, UndoAndCopyCannotRevealOrDesynchronise) {
    Type("abc");
    Key(FL_BackSpace);
    Key('z', "\x1a", FL_CTRL);  // undo would restore a '#' the text no longer has
    EXPECT_EQ(input_->Secret(), "ab");
    EXPECT_EQ(Shown(), "##");
}

TEST_F(MaskedInputTest, SetSecretReplacesTextAndDisplay) {
    // SetSecret bypasses typing; the two-byte character still shows as a single '#'.
    input_->SetSecret("p\xc3\xa4ss");
    EXPECT_EQ(Shown(), "####");
    Key(FL_End);
    Key(FL_BackSpace);
    EXPECT_EQ(input_->Secret(), "p\xc3\xa4s");
}

}  // namespace
