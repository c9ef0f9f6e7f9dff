#pragma once
// A scratch folder with a work folder and a destination folder, the scripted host, and
// file helpers for the binding tests. The real libraries are loaded from SEALVANE_BIN_DIR.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bindings/enginebindings.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "scripted_uihost.h"
#include "test_bytes.h"
#include "test_files.h"

namespace bindings_test {

// The file's bytes, or "<N bytes>" for one past 16 MiB: a fault that grows a file must
// fail the test, not exhaust the machine.
std::string ReadBytes(const std::string& path);
// Every regular file below folder, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

// A fixed session key with distinct bytes everywhere.
void SetTestSessionKey(CEngineBindings& bindings);

class BindingsTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Bindings loading the real libraries by full path unless another folder is given.
    CEngineBindings Bindings(BindingFlavour flavour = BindingFlavour::MainProgram,
                             const std::string& libraryFolder = SEALVANE_BIN_DIR);

    // Encrypts source with flags, as the creation pipeline does, and copies the entry file
    // into the work folder of the extraction side under entryFileName.
    void MakeEncryptedEntry(const std::string& source, uint32_t flags, const std::string& entryFileName);

    ScriptedUiHost ui;
    ScratchFolder scratch{"bnd"};
    const std::string root = scratch.Path();  // everything below is removed afterwards
    std::string work;         // extraction work folder
    std::string creationWork; // creation work folder
    std::string destination;
};

}  // namespace bindings_test
