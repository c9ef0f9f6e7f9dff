/*
 * Reads tips one line at a time from a text file, wrapping to the start at its end, and remembers
 * in the profile the byte position reached and whether to show tips at start-up. The constructor
 * restores the position and reads the first tip. It resets the position to 0 when the file's
 * creation stamp differs from the stored one. The destructor writes the position back from ftell.
 * NextTip stops offering tips once a read fails and leaves a message in tipText_ instead.
 */
#include "extras/tipmodel.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <ctime>

namespace {

constexpr int kTipBufferSize = 1000;  // a longer line is read in pieces of 999 characters

}  // namespace

bool IsSkippedTipLine(const std::string& line) {
    // A lone carriage return is a blank line of a file written with CR LF line ends.
    return line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '\n' ||
           line[0] == '\r' || line[0] == ';';
}

std::string FileCreationStamp(const std::string& path) {
    // Both times are requested; the birth time is used only when the returned mask shows the file
    // system supplied it.
    struct statx sx;
    time_t when;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &sx) == 0) {
        when = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
    } else {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return std::string();
        when = st.st_ctime;
    }
    struct tm local;
    char text[64];
    // asctime_r ends its text with a newline; the loop below strips it, so the stamp compares
    // equal to the value stored in the profile.
    if (!localtime_r(&when, &local) || !asctime_r(&local, text)) return std::string();
    std::string stamp(text);
    while (!stamp.empty() && isspace(static_cast<unsigned char>(stamp.back()))) stamp.pop_back();
    return stamp;
}

CTipModel::CTipModel(plat::Profile& profile, const std::string& tipsFilePath, UiHost& ui)
    : profile_(profile), ui_(ui) {
    // The profile stores 0 for showing tips and 1 for not, so a missing value means tips are
    // shown.
    showAtStartUp = profile_.GetInt(TIP_SECTION, TIP_VALUE_STARTUP, 0) == 0;
    long position = profile_.GetInt(TIP_SECTION, TIP_VALUE_FILEPOS, 0);
    // A negative position can only come from a damaged profile.
    if (position < 0) position = 0;

    file_ = fopen(tipsFilePath.c_str(), "r");
    if (!file_) {
        tipText_ = TIPS_FILE_MISSING;
        return;
    }
    const std::string stamp = FileCreationStamp(tipsFilePath);
    // A different stamp, including an empty one from a file that could not be examined, restarts
    // reading at the top. This keeps an old offset from pointing into the middle of a replaced
    // file.
    if (stamp != profile_.GetString(TIP_SECTION, TIP_VALUE_TIMESTAMP)) {
        position = 0;
        profile_.SetString(TIP_SECTION, TIP_VALUE_TIMESTAMP, stamp);
    }
    // A failed seek leaves hasTips_ false, so Next Tip stays disabled, and tipText_ stays empty.
    if (fseek(file_, position, SEEK_SET) != 0) {
        ui_.MessageBox(TIPS_FILE_TROUBLE, "", MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    hasTips_ = true;
    NextTip();
}

CTipModel::~CTipModel() {
    if (!file_) return;
    const long position = ftell(file_);
    // ftell returns -1 on failure, in which case the previously stored position is kept; a good
    // value is narrowed to int for SetInt.
    if (position >= 0) profile_.SetInt(TIP_SECTION, TIP_VALUE_FILEPOS, static_cast<int>(position));
    fclose(file_);
}

void CTipModel::NextTip() {
    if (!CanShowNext()) return;
    if (!ReadNextTip()) {
        hasTips_ = false;
        tipText_ = TIPS_FILE_TROUBLE;
    }
}

bool CTipModel::ReadNextTip() {
    char buffer[kTipBufferSize];
    // End-of-file hits are counted, so a file holding only skipped lines ends the search after one
    // wrap instead of looping forever. Example: starting mid-file, the first end rewinds to 0 and
    // the second returns false.
    int endsSeen = 0;
    for (;;) {
        // fgets reads at most 999 characters at a time, so a longer line comes back in pieces, and
        // each later piece is taken as a tip unless its first character is one that
        // IsSkippedTipLine skips.
        if (!fgets(buffer, sizeof buffer, file_)) {
            // The second end of file in one search means a whole pass found no tip.
            if (++endsSeen == 2) return false;
            // clearerr resets the stream's end-of-file and error indicators before the rewind.
            clearerr(file_);
            if (fseek(file_, 0, SEEK_SET) != 0) {
                ui_.MessageBox(TIPS_FILE_TROUBLE, "", MsgButtons::Ok, MsgIcon::Exclamation);
                return false;
            }
            continue;
        }
        const std::string line(buffer);
        if (IsSkippedTipLine(line)) continue;
        tipText_ = line;
        return true;
    }
}

void CTipModel::StoreStartUpChoice() {
    // The value is stored inverted, 0 for show, which matches how the constructor reads it.
    profile_.SetInt(TIP_SECTION, TIP_VALUE_STARTUP, showAtStartUp ? 0 : 1);
}
