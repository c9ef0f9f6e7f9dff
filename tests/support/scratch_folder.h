#pragma once
// A fresh owner-only folder in the temporary folder for one test, removed with everything
// in it at destruction.
#include <string>

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix = "svtest");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }  // ends in '/'; "" when it could not be made
    std::string operator/(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};
