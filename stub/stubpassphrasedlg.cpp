/*
 * Supplies the pass-phrase prompt's caption and label, and allows OK with empty input.
 */
#include "stub/stubpassphrasedlg.h"

PassPhrasePromptTexts StubPassPhraseTexts() {
    PassPhrasePromptTexts texts;
    texts.caption = "Verifying pass-phrase";
    texts.label = "Enter Pass phrase:";
    texts.okNeedsText = false;
    return texts;
}
