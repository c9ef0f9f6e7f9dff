#pragma once
// Runs the built sealvane as a process in a private folder (its own TMPDIR, so the work
// folder stays inside), with helpers for files, trees and archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"
#include "scratch_folder.h"
#include "test_bytes.h"
#include "test_files.h"

constexpr char kPassPhrase[] = "correct horse battery";

// Text that compresses well.
std::string TextBytes(size_t length);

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

    // sealvane with these arguments, in the test's folder, no terminal, stdin /dev/null.
    ProcessResult Run(const std::vector<std::string>& args);
    ProcessResult Run(ProcessSpec spec);  // program and folder filled in when empty
    // A sealvane that can build self-decrypting executables: the built one when the
    // stub exists beside it, else a copy beside the two libraries and a stand-in stub.
    std::string ExeCapableProgram();
    // A copy of sealvane and its two libraries alone in <root>/program/; its folder.
    std::string LoneProgramFolder();

    const std::string& Root() const { return scratch_.Path(); }  // ends in '/'
    std::string Path(const std::string& relative) const { return Root() + relative; }
    std::string PassFile() const { return Root() + "pw"; }  // holds kPassPhrase and a line end
    std::string TempFolder() const { return Root() + "tmp/"; }

    void Write(const std::string& relative, const std::string& content) { WriteFile(Path(relative), content); }
    std::string Read(const std::string& relative) const { return ReadFile(Path(relative)); }
    bool Exists(const std::string& relative) const { return PathExists(Path(relative)); }
    // SnapshotTree of a folder below the test's own.
    std::vector<std::string> Snapshot(const std::string& relativeFolder) const { return SnapshotTree(Path(relativeFolder)); }

    // create with the pass-phrase file; expects success.
    void CreateArchive(const std::string& archive, const std::vector<std::string>& paths,
                       const std::vector<std::string>& options = {});

    static std::string Program();

private:
    ScratchFolder scratch_{"svcli"};
};
