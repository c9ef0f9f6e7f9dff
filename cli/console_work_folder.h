#pragma once
// A run's work folder, as every run of the programs has one: the dead folders of killed
// runs are swept first, a marked folder is made for this run and cleared at its end.
#include <string>

class CEngineBindings;
class ConsoleCallback;
class UiHost;

class ConsoleWorkFolder {
public:
    // Makes the folder into engine.WorkFolder(); on failure Made() is false (said already;
    // ui says the cause).
    ConsoleWorkFolder(CEngineBindings& engine, UiHost& ui, ConsoleCallback& console);
    ~ConsoleWorkFolder();
    ConsoleWorkFolder(const ConsoleWorkFolder&) = delete;
    ConsoleWorkFolder& operator=(const ConsoleWorkFolder&) = delete;

    bool Made() const { return !folder_.empty(); }

private:
    std::string folder_;
};
