#pragma once
// The one port through which the core asks or tells the person anything. Implemented by
// the windows, the console front-end and the scripted host of the tests. Calls may come
// from a worker thread; implementations hand them to their own UI thread as needed.
#include <string>

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Stop, Question, Exclamation, Information };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class UiHost {
public:
    virtual ~UiHost() = default;

    // An empty caption means the program's own title.
    virtual MsgAnswer MessageBox(const std::string& text, const std::string& caption,
                                 MsgButtons buttons, MsgIcon icon) = 0;
};

// "Overwrite existing file?" with the file name as caption; true when the answer is Yes.
bool AskOverwrite(UiHost& ui, const std::string& fileName);
