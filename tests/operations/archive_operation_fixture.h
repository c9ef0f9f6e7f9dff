#pragma once
// What the tests of the archive operations share: a scratch folder, bindings on the built
// libraries (their own texts recorded by a scripted host), archives written by hand, and a
// callback that records what an operation tells.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "bindings/enginebindings.h"
#include "hand_archive.h"
#include "operations/archivechange.h"
#include "operations/archiverows.h"
#include "operations/open.h"
#include "operations/operationresult.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"

constexpr char RIGHT_PASS_PHRASE[] = "correct horse";

// Records every failure; a stop flag the test raises.
class RecordingFailures {
public:
    void Record(const OperationFailure& failure) { failures.push_back(failure); }
    std::vector<FailureKind> Kinds() const;
    std::vector<OperationFailure> failures;
    std::atomic<int> stop{0};
};

// Answers the pass-phrase question with RIGHT_PASS_PHRASE and keeps failures to itself.
struct QuietOpening : OpenCallback {
    void Failed(const OperationFailure&) override {}
    bool AskPassPhrase(std::string& passPhrase) override {
        passPhrase = RIGHT_PASS_PHRASE;
        return true;
    }
};

class ArchiveOperationTest : public ::testing::Test {
protected:
    void SetUp() override;

    const std::string& Root() const { return scratch_.Path(); }
    static std::string LibraryFolder();
    // A file below the scratch folder; returns its path.
    std::string File(const std::string& relative, const std::string& content);
    // An archive written by hand under RIGHT_PASS_PHRASE with these entries' contents
    // stored as their flags ask; returns its path.
    std::string HandMade(const std::string& name, const std::vector<HandEntry>& plainEntries,
                         const std::string& prefix = "");
    // Bindings on the built libraries whose texts go to host_, with a work folder of their own.
    CEngineBindings& Engine() { return engine_; }
    std::vector<std::string> BindingTexts() const { return host_.MessageTexts(); }
    // Names and stored bytes of every entry, read by the archive class from disk.
    static std::vector<std::pair<std::string, std::string>> Contents(const std::string& path);

    ScratchFolder scratch_{"ops"};
    ScriptedUiHost host_;
    CEngineBindings engine_{host_, BindingFlavour::MainProgram, LibraryFolder()};
};

// Records the failures of a change with the step each happened at.
class RecordingChange : public ChangeCallback, public RecordingFailures {
public:
    void Entering(ChangeStep step) override {
        current = step;
        steps.push_back(step);
    }
    void Failed(const OperationFailure& failure) override {
        Record(failure);
        failedAt.push_back(current);
    }
    const std::atomic<int>* StopFlag() const override { return &stop; }
    ChangeStep current = ChangeStep::Check;
    std::vector<ChangeStep> steps;
    std::vector<ChangeStep> failedAt;
};

// Records what a creation or an addition tells, besides the change's steps and failures.
class RecordingRows : public RowsCallback, public RecordingFailures {
public:
    void Entering(ChangeStep step) override {
        current = step;
        if (steps.empty() || steps.back() != step) steps.push_back(step);
    }
    void Failed(const OperationFailure& failure) override {
        Record(failure);
        failedAt.push_back(current);
    }
    void RowAccepted(int row) override {
        accepted.push_back(row);
        if (stopAfterRow == row) stop.store(1);
    }
    void RowFailed(int row, RowFailure what, const OperationFailure& failure) override {
        rowFailures.emplace_back(row, what);
        Failed(failure);
    }
    void Original(const OriginalOutcome& outcome) override { originals.push_back(outcome); }
    const std::atomic<int>* StopFlag() const override { return &stop; }
    ChangeStep current = ChangeStep::Check;
    std::vector<ChangeStep> steps;
    std::vector<ChangeStep> failedAt;
    std::vector<int> accepted;
    std::vector<std::pair<int, RowFailure>> rowFailures;
    std::vector<OriginalOutcome> originals;
    int stopAfterRow = -1;
};
