#pragma once
// One request to the file-copy facility: a list of sources and a list of destinations,
// each path followed by a zero byte and the whole list ended by one more zero byte.
// Copy replaces an existing target without asking and shows nothing; the copy keeps the
// source's permission bits, so a copied program stays runnable.
#include <cstdint>
#include <string>
#include <vector>

class CShellFileOp {
public:
    // Operation and option values of the request record.
    static constexpr unsigned FO_COPY = 0x0002;
    static constexpr uint32_t FOF_SILENT = 0x0004;
    static constexpr uint32_t FOF_NOCONFIRMATION = 0x0010;
    static constexpr uint32_t FOF_FILESONLY = 0x0080;

    enum { SOURCE_LIST = 0, DESTINATION_LIST = 1 };

    // Results of Copy besides 0 (success) and the system's error numbers.
    static constexpr int RESULT_BAD_REQUEST = -1;  // empty lists or lists that do not pair up

    struct Request {
        void* ownerWindow = nullptr;
        unsigned operation = 0;
        const char* sourceList = nullptr;
        const char* destinationList = nullptr;
        uint32_t flags = 0;
        int aborted = 0;
        const char* progressTitle = nullptr;
    };

    CShellFileOp();
    virtual ~CShellFileOp();
    CShellFileOp(const CShellFileOp&) = delete;
    CShellFileOp& operator=(const CShellFileOp&) = delete;

    void SetFlags(uint32_t flags);
    // Appends path and its zero byte to the source list (which = 0) or the destination
    // list (which = 1); false for any other list or a path holding a zero byte.
    bool AddPath(int which, const std::string& path);
    // Copies source i to destination i (or every source into a single destination that
    // is an existing folder). 0 on success, else an error number (errno) or
    // RESULT_BAD_REQUEST. Each target is written under a fresh name beside it and renamed
    // into place, so a failed copy leaves an existing target as it was.
    int Copy();
    // Copies the one source into the open file targetFd from its current position on (a
    // file the caller made and keeps; nothing is opened by the destination's name). 0, an
    // error number, or RESULT_BAD_REQUEST when the source list holds not exactly one path.
    int CopyInto(int targetFd);

    const Request& GetRequest() const { return request_; }
    // The list as kept: paths, each followed by a zero byte, then one more zero byte.
    const std::vector<char>& List(int which) const { return which == SOURCE_LIST ? sources_ : destinations_; }

private:
    static std::vector<std::string> PathsOf(const std::vector<char>& list);

    std::vector<char> sources_;       // capacity() and size() are the capacity and used length
    std::vector<char> destinations_;
    Request request_;
};
