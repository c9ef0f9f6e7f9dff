#pragma once
// Runs the built sealvane as a process in a private folder (its own TMPDIR, so the work
// folder stays inside), with helpers for files, trees and archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"

constexpr char kPassPhrase[] = "correct horse battery";

// Deterministic bytes that compress poorly.
std::string NoiseBytes(size_t length, unsigned seed);
// Text that compresses well.
std::string TextBytes(size_t length);

// The contents of a file ("" when it cannot be read).
std::string FileAt(const std::string& path);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// One line of 'sealvane list', split at its tabs.
struct ListLine {
    std::string name, algorithm, compressed, size, deleteOriginal;
};
std::vector<ListLine> ParseList(const std::string& out);

class SealvaneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // sealvane with these arguments, in the test's folder, no terminal, stdin /dev/null.
    ProcessResult Run(const std::vector<std::string>& args);
    ProcessResult Run(ProcessSpec spec);  // program and folder filled in when empty
    // A sealvane that can build self-decrypting executables: the built one when the
    // stub exists beside it, else a copy beside the two libraries and a stand-in stub.
    std::string ExeCapableProgram();

    std::string Root() const { return root_; }           // ends in '/'
    std::string Path(const std::string& relative) const { return root_ + relative; }
    std::string PassFile() const { return root_ + "pw"; }  // holds kPassPhrase and a line end
    std::string TempFolder() const { return root_ + "tmp/"; }

    void Write(const std::string& relative, const std::string& content);
    std::string Read(const std::string& relative) const { return FileAt(root_ + relative); }
    bool Exists(const std::string& relative) const;
    // Every path below folder (relative, folders with a trailing '/'), with size and a
    // digest of each file's contents, sorted: equal snapshots mean nothing changed.
    std::vector<std::string> Snapshot(const std::string& relativeFolder) const;

    // create with the pass-phrase file; expects success.
    void CreateArchive(const std::string& archive, const std::vector<std::string>& paths,
                       const std::vector<std::string>& options = {});

    static std::string Program();

private:
    std::string root_;
};
