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

    ScratchFolder scratch_{"ops"};
    ScriptedUiHost host_;
    CEngineBindings engine_{host_, BindingFlavour::MainProgram, LibraryFolder()};
};
