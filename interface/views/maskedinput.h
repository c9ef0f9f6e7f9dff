#pragma once
// A one-line edit that shows '#' for every character typed; the text itself is kept apart
// and wiped when the widget goes.
#include <FL/Fl_Input.H>

#include <string>

class MaskedInput : public Fl_Input {
public:
    MaskedInput(int x, int y, int w, int h, const char* label = nullptr);
    ~MaskedInput() override;

    // The typed text (UTF-8).
    const std::string& Secret() const { return secret_; }
    // Replaces the text (the display shows one '#' per character).
    void SetSecret(const std::string& text);

    int handle(int event) override;

private:
    void Insert(const char* text, int length);
    std::size_t ByteOffset(int characterIndex) const;
    void EraseCharacters(int first, int count);

    std::string secret_;
};
