#pragma once
// CStubPassPhraseDlg: the self-decryptor's pass-phrase prompt, "Verifying pass-phrase".
// Every typed character shows as '#'; OK is allowed with an empty box (an archive may
// have an empty pass phrase).
#include "views/verifypwd.h"

PassPhrasePromptTexts StubPassPhraseTexts();

class CStubPassPhraseDlg : public CVerifyPwdDlg {
public:
    CStubPassPhraseDlg() : CVerifyPwdDlg(StubPassPhraseTexts()) {}
};
