#pragma once
// The fields of the two pass-phrase dialogs and when their OK button is enabled.
#include <string>

// Enter-and-confirm: OK exactly when both texts are equal, letter case counting; two
// empty fields are equal.
struct NewPassPhraseFields {
    std::string entered;
    std::string confirmation;
    bool OkEnabled() const { return entered == confirmation; }
};

// Verifying prompt: OK exactly when the field is not empty (unless the prompt lets an
// empty pass phrase through).
struct VerifyPassPhraseFields {
    std::string entered;
    bool okNeedsText = true;
    bool OkEnabled() const { return !okNeedsText || !entered.empty(); }
};
