/*
 * The real UTF-8 text lives in secret_, while the Fl_Input underneath holds one '#' per character.
 * Positions on the display are therefore character indices, and ByteOffset turns them into byte
 * offsets in secret_. Typed, composed and pasted text goes through Insert, which replaces the
 * selection in both at once. Every other event goes to Fl_Input, and any drop in the display's
 * size is copied to secret_ at the cursor or at the selection start. Removed bytes are zeroed
 * before they are erased, and Wipe clears the whole text when it is replaced and when the widget
 * is destroyed.
 */
#include "views/maskedinput.h"

#include <FL/Fl.H>
#include <FL/fl_utf8.h>

#include <algorithm>

namespace {

// The writes go through a volatile pointer so that the zeroing is not dropped as dead stores
// before clear().
void Wipe(std::string& text) {
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (std::size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

// Characters are counted by their lead-byte lengths, and a byte that fl_utf8len1 rejects (step <=
// 0) counts as one character, so "é" (2 bytes) followed by "a" gives 2.
int CharacterCount(const char* text, int length) {
    int count = 0;
    for (int i = 0; i < length;) {
        int step = fl_utf8len1(text[i]);
        i += step > 0 ? step : 1;
        ++count;
    }
    return count;
}

}  // namespace

MaskedInput::MaskedInput(int x, int y, int w, int h, const char* label) : Fl_Input(x, y, w, h, label) {}

MaskedInput::~MaskedInput() { Wipe(secret_); }

void MaskedInput::SetSecret(const std::string& text) {
    Wipe(secret_);
    secret_ = text;
    value(std::string(CharacterCount(text.data(), static_cast<int>(text.size())), '#').c_str());
}

// Steps through the character lengths from the start; an index past the end, or a lead byte
// claiming more bytes than remain, is clamped to secret_.size(). For "aé" and index 2 the offset
// goes 0, 1, 3.
std::size_t MaskedInput::ByteOffset(int characterIndex) const {
    std::size_t offset = 0;
    for (int i = 0; i < characterIndex && offset < secret_.size(); ++i) {
        const int step = fl_utf8len1(secret_[offset]);
        offset += step > 0 ? static_cast<std::size_t>(step) : 1;
    }
    return std::min(offset, secret_.size());
}

void MaskedInput::EraseCharacters(int first, int count) {
    const std::size_t from = ByteOffset(first);
    const std::size_t to = ByteOffset(first + count);
    // The bytes are overwritten before erase so that the removed characters do not stay behind in
    // the string's buffer.
    std::fill(secret_.begin() + from, secret_.begin() + to, '\0');
    secret_.erase(from, to - from);
}

// The display holds one byte per character, so its positions are character indices.
void MaskedInput::Insert(const char* text, int length) {
    // Line breaks and tabs are dropped because the edit holds a single line.
    std::string clean;
    for (int i = 0; i < length; ++i) {
        if (text[i] != '\n' && text[i] != '\r' && text[i] != '\t') clean += text[i];
    }
    const int first = std::min(position(), mark());
    const int last = std::max(position(), mark());
    // Erasing the selection first makes typing over a selection replace it in secret_, just as
    // replace does on the display.
    EraseCharacters(first, last - first);
    secret_.insert(ByteOffset(first), clean);
    const std::string masks(CharacterCount(clean.data(), static_cast<int>(clean.size())), '#');
    replace(first, last, masks.c_str(), static_cast<int>(masks.size()));
    // clean held secret bytes, so it is wiped as well.
    Wipe(clean);
}

int MaskedInput::handle(int event) {
    if (event == FL_PASTE) {
        if (Fl::event_length() > 0) Insert(Fl::event_text(), Fl::event_length());
        return 1;
    }
    if (event == FL_KEYBOARD) {
        const int key = Fl::event_key();
        const bool ctrl = Fl::event_state(FL_CTRL | FL_META) != 0;
        // Undo would bring back a display the text no longer matches; copying gives only masks.
        if (ctrl && (key == 'z' || key == 'y' || key == 'c')) return 1;
        int deleteBefore = 0;
        // Only printable text other than DEL that Fl::compose accepts is inserted here.
        // deleteBefore is the number of characters a composition takes back, and they are removed
        // from both before the new text goes in; deletion and navigation keys fall through to
        // Fl_Input.
        if (!ctrl && Fl::event_length() > 0 && static_cast<unsigned char>(Fl::event_text()[0]) >= 0x20 &&
            Fl::event_text()[0] != 0x7f && Fl::compose(deleteBefore)) {
            if (deleteBefore > 0) {
                const int at = std::max(0, position() - deleteBefore);
                EraseCharacters(at, position() - at);
                replace(at, position(), nullptr, 0);
            }
            Insert(Fl::event_text(), Fl::event_length());
            return 1;
        }
    }
    // The selection is read before Fl_Input moves the cursor.
    const int selectionStart = std::min(position(), mark());
    const int selectionEnd = std::max(position(), mark());
    const int before = size();
    // Told of a change only once the text matches the display again.
    const Fl_When notify = when();
    when(notify & ~FL_WHEN_CHANGED);
    const int handled = Fl_Input::handle(event);
    when(notify);
    const int removed = before - size();
    if (removed > 0) {
        // A selection deleted, or characters at the new cursor (Backspace, Delete).
        const int at = selectionEnd > selectionStart ? selectionStart : position();
        EraseCharacters(at, removed);
        if (notify & FL_WHEN_CHANGED) do_callback();
    }
    return handled;
}
