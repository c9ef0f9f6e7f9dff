#pragma once
// A scratch folder with a work folder and a destination folder, the scripted host, and
// file helpers for the binding tests. The real libraries are loaded from SEALVANE_BIN_DIR.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "enginebindings.h"
#include "scripted_uihost.h"

namespace bindings_test {

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Every regular file below folder, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);
// Runs a command line through the shell and returns its standard output.
std::string CommandOutput(const std::string& commandLine);
std::string Hex(const uint8_t* bytes, size_t size);

// A fixed session key with distinct bytes everywhere.
void SetTestSessionKey(CEngineBindings& bindings);

class BindingsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Bindings loading the real libraries by full path unless another folder is given.
    CEngineBindings Bindings(BindingFlavour flavour = BindingFlavour::MainProgram,
                             const std::string& libraryFolder = SEALVANE_BIN_DIR);

    // Encrypts source with flags, as the creation pipeline does, and copies the entry file
    // into the work folder of the extraction side under entryFileName.
    void MakeEncryptedEntry(const std::string& source, uint32_t flags, const std::string& entryFileName);

    ScriptedUiHost ui;
    std::string root;         // everything below is removed afterwards
    std::string work;         // extraction work folder
    std::string creationWork; // creation work folder
    std::string destination;
};

}  // namespace bindings_test
