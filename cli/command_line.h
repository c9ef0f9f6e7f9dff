#pragma once
// What the person asked for on the command line, and the parser that finds it out.
#include <string>
#include <vector>

enum class CliCommand { Create, List, Extract, Add, Remove, Verify, Help, Version };

enum class PassPhraseOrigin { Terminal, File, Descriptor };

enum class OverwriteOption { Ask, Overwrite, KeepExisting };

struct CliRequest {
    CliCommand command = CliCommand::Help;
    std::string archive;
    std::vector<std::string> operands;  // PATHs (create, add) or NAMEs (extract, remove)

    // New rows: "DES", "DES-X", "3DES", "2DES", or "" for no encryption.
    std::string algorithm = "3DES";
    bool compress = true;
    bool deleteOriginals = false;

    PassPhraseOrigin passPhraseOrigin = PassPhraseOrigin::Terminal;
    std::string passPhraseFile;
    int passPhraseFd = -1;

    std::string outputFolder = ".";
    int threads = 0;  // files worked on at once by create, add and extract; 0: one per processor
    OverwriteOption overwrite = OverwriteOption::Ask;
};

struct ParsedCommandLine {
    bool ok = false;
    std::string error;  // for a usage error: what is wrong, one line
    CliRequest request;
};

// args are the arguments after the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
