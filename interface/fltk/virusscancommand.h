#pragma once
// Options -> Check For Virus and the list's Scan Virus: the selected files handed to the
// scanner. The files of an opened archive are extracted into a private folder first,
// which goes once the scanner has ended.
class CTessarinDlg;

void RunVirusScanOfSelection(CTessarinDlg& model);
