#pragma once
// The tip of the day without a window: which tip to show, read in a cycle from the tips
// file, and the profile values that remember where the reading stopped and whether the
// tip is shown at start-up. CTipDlg draws it.
#include <cstdio>
#include <string>

#include "platform/profile.h"
#include "port/uihost.h"

constexpr char TIPS_FILE_NAME[] = "rozudazuv.dat";
constexpr char TIP_SECTION[] = "Tip";
constexpr char TIP_VALUE_STARTUP[] = "StartUp";
constexpr char TIP_VALUE_FILEPOS[] = "FilePos";
constexpr char TIP_VALUE_TIMESTAMP[] = "TimeStamp";
constexpr char TIP_HEADING[] = "Did you know...";
constexpr char TIPS_FILE_MISSING[] = "Tips file does not exist in the prescribed directory";
constexpr char TIPS_FILE_TROUBLE[] = "Trouble reading the tips file";

class CTipModel {
public:
    // Reads the profile and opens the tips file at the stored position (at its start when
    // the file's creation time differs from the stored one), then reads the first tip.
    // A seek that fails is reported through ui.
    CTipModel(plat::Profile& profile, const std::string& tipsFilePath, UiHost& ui);
    // Stores where the reading stopped ("FilePos") when the tips file is open.
    ~CTipModel();
    CTipModel(const CTipModel&) = delete;
    CTipModel& operator=(const CTipModel&) = delete;

    // The check box "&Show Tips on StartUp".
    bool showAtStartUp = true;

    // The tip with its line end, or the message saying why there is none.
    const std::string& TipText() const { return tipText_; }
    // "&Next Tip" is offered only while the tips file is open and holds a tip.
    bool CanShowNext() const { return file_ != nullptr && hasTips_; }
    // "&Next Tip": the following tip line, wrapping to the top of the file.
    void NextTip();
    // "&Close": stores "StartUp" as the opposite of the check box. Escape and the close
    // box store nothing.
    void StoreStartUpChoice();

private:
    // False when one full pass of the file found no tip line.
    bool ReadNextTip();

    plat::Profile& profile_;
    UiHost& ui_;
    FILE* file_ = nullptr;
    bool hasTips_ = false;
    std::string tipText_;
};

// A tips-file line that is not a tip: it starts with a space, a tab, a line end or ';'.
bool IsSkippedTipLine(const std::string& line);

// The file's creation time (its birth time where the file system keeps one, else its
// status-change time) in the C library's calendar format, "Wed Jun 30 21:49:08 1993", or
// "" when the file cannot be examined.
std::string FileCreationStamp(const std::string& path);
