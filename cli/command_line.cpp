/*
 * Parses the arguments that follow the program name into a CliRequest. The first argument must be
 * a command word or a help or version spelling. After it, options and positional words may mix
 * until "--", and everything after "--" is positional. Each option is looked up in kOptions by its
 * long or short spelling, checked against the set its command allows, given a value inline or from
 * the next argument, and refused if it is repeated. After the loop, help and version outrank
 * everything else, conflicting pairs are refused, and the first positional word becomes the
 * ARCHIVE. The remaining positional words become operands and are checked per command. Any error
 * returns at once with ok false and a one-line message.
 */
#include "command_line.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>

namespace {

enum class Option {
    Algorithm, NoCompress, DeleteOriginals, PassPhraseFile, PassPhraseFd, Output, Overwrite,
    KeepExisting, Threads, Help, Version
};

struct OptionSpelling {
    const char* longName;
    // A zero shortName never matches, because FindShort skips entries without one.
    char shortName;  // 0 when none
    Option option;
    bool takesValue;
};

// FindLong and FindShort scan this table in order. Long names are stored with their "--", since
// the parser looks up the argument text up to any "=".
const OptionSpelling kOptions[] = {
    {"--algorithm", 'a', Option::Algorithm, true},
    {"--no-compress", 0, Option::NoCompress, false},
    {"--delete-originals", 0, Option::DeleteOriginals, false},
    {"--passphrase-file", 0, Option::PassPhraseFile, true},
    {"--passphrase-fd", 0, Option::PassPhraseFd, true},
    {"--output", 'o', Option::Output, true},
    {"--overwrite", 0, Option::Overwrite, false},
    {"--keep-existing", 0, Option::KeepExisting, false},
    {"--threads", 'j', Option::Threads, true},
    {"--help", 'h', Option::Help, false},
    {"--version", 'V', Option::Version, false},
};

const std::map<std::string, CliCommand> kCommands = {
    {"create", CliCommand::Create}, {"list", CliCommand::List},     {"extract", CliCommand::Extract},
    {"add", CliCommand::Add},       {"remove", CliCommand::Remove}, {"verify", CliCommand::Verify},
};

// Which options each command accepts (help and version are accepted everywhere).
std::set<Option> AllowedOptions(CliCommand command) {
    const std::set<Option> passPhrase = {Option::PassPhraseFile, Option::PassPhraseFd};
    std::set<Option> allowed = {Option::Help, Option::Version};
    // Create falls through into Add, so create takes everything add does plus Overwrite. Verify
    // falls to default and accepts only help and version.
    switch (command) {
        case CliCommand::Create:
            allowed.insert(Option::Overwrite);  // replace an existing ARCHIVE
            [[fallthrough]];
        case CliCommand::Add:
            allowed.insert({Option::Algorithm, Option::NoCompress, Option::DeleteOriginals, Option::Threads});
            allowed.insert(passPhrase.begin(), passPhrase.end());
            break;
        case CliCommand::List:
        case CliCommand::Remove:
            allowed.insert(passPhrase.begin(), passPhrase.end());
            break;
        case CliCommand::Extract:
            allowed.insert(passPhrase.begin(), passPhrase.end());
            allowed.insert({Option::Output, Option::Overwrite, Option::KeepExisting, Option::Threads});
            break;
        default:
            break;
    }
    return allowed;
}

const OptionSpelling* FindLong(const std::string& name) {
    for (const auto& o : kOptions)
        if (name == o.longName) return &o;
    return nullptr;
}

const OptionSpelling* FindShort(char c) {
    for (const auto& o : kOptions)
        if (o.shortName != 0 && o.shortName == c) return &o;
    return nullptr;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "DES", "DES-X", "3DES", "2DES" in any letter case; "none" (or "NULL") for no encryption.
bool ParseAlgorithm(const std::string& value, std::string& algorithm) {
    const std::string u = Upper(value);
    if (u == "DES" || u == "DES-X" || u == "3DES" || u == "2DES") {
        algorithm = u;
        return true;
    }
    if (u == "NONE" || u == "NULL") {
        // "none" leaves an empty algorithm, which CliRequest uses to mean no encryption.
        algorithm.clear();
        return true;
    }
    return false;
}

bool ParseDescriptor(const std::string& value, int& fd) {
    // Only plain digits are allowed, so signs and negatives are refused while "007" gives 7. At
    // most ten digits are accepted. errno catches overflow where long is 32 bits, and the INT_MAX
    // test catches the rest, so "4294967296" is refused.
    if (value.empty() || value.size() > 10) return false;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    errno = 0;
    const long n = std::strtol(value.c_str(), nullptr, 10);
    if (errno != 0 || n > INT_MAX) return false;
    fd = static_cast<int>(n);
    return true;
}

constexpr int kMostThreads = 64;

bool ParseThreadCount(const std::string& value, int& threads) {
    int n = 0;
    // Reuses the digit parser, then limits the count to 1 through 64: "0" and "65" are refused,
    // and "64" is accepted.
    if (!ParseDescriptor(value, n) || n < 1 || n > kMostThreads) return false;
    threads = n;
    return true;
}

ParsedCommandLine Fail(std::string error) {
    ParsedCommandLine r;
    r.error = std::move(error);
    return r;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    CliRequest& req = result.request;

    if (args.empty()) return Fail("no command given");

    size_t i = 0;
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        req.command = CliCommand::Help;
        result.ok = true;
        return result;
    }
    if (first == "--version" || first == "-V") {
        req.command = CliCommand::Version;
        result.ok = true;
        return result;
    }
    const auto found = kCommands.find(first);
    if (found == kCommands.end()) {
        if (!first.empty() && first[0] == '-') return Fail("an option comes before the command: " + first);
        return Fail("unknown command: " + first);
    }
    const CliCommand command = found->second;
    req.command = command;
    ++i;

    const std::set<Option> allowed = AllowedOptions(command);
    std::set<Option> seen;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool wantsHelp = false, wantsVersion = false;

    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An argument shorter than two characters is positional, so a lone "-" or an empty string
        // never counts as an option.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        // Only the first "--" ends options; the check above makes any later "--" a positional
        // word.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }

        const OptionSpelling* spelling = nullptr;
        std::string value;
        bool hasInlineValue = false;
        std::string shown = arg;
        // "--threads=4" gives the name "--threads" and the value "4". "--overwrite=" has an empty
        // inline value and is refused because that option takes no value.
        if (arg[1] == '-') {
            const size_t eq = arg.find('=');
            const std::string name = arg.substr(0, eq);
            shown = name;
            spelling = FindLong(name);
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                hasInlineValue = true;
            }
        } else {
            // Only the first two characters name a short option. The rest is its value, so "-j4"
            // gives "4", and "-hV" is refused because -h takes no value. Errors show "-x" rather
            // than the whole argument.
            shown = arg.substr(0, 2);
            spelling = FindShort(arg[1]);
            if (arg.size() > 2) {
                value = arg.substr(2);
                hasInlineValue = true;
            }
        }
        if (!spelling) return Fail("unknown option: " + shown);
        if (!allowed.count(spelling->option))
            return Fail(std::string("option ") + spelling->longName + " does not apply to '" + first + "'");
        if (!spelling->takesValue && hasInlineValue)
            return Fail(std::string("option ") + spelling->longName + " takes no value");
        // The next argument is taken as the value even if it starts with '-': in "-o -x", "-x"
        // becomes the output folder.
        if (spelling->takesValue && !hasInlineValue) {
            if (i + 1 >= args.size()) return Fail(std::string("option ") + spelling->longName + " needs a value");
            value = args[++i];
        }
        // Duplicates are found by Option, not by spelling, so "-j2 --threads=3" counts as given
        // twice.
        if (!seen.insert(spelling->option).second)
            return Fail(std::string("option ") + spelling->longName + " is given twice");

        switch (spelling->option) {
            case Option::Algorithm:
                if (!ParseAlgorithm(value, req.algorithm))
                    return Fail("unknown algorithm '" + value + "' (DES, DES-X, 3DES, 2DES or none)");
                break;
            case Option::NoCompress: req.compress = false; break;
            case Option::DeleteOriginals: req.deleteOriginals = true; break;
            case Option::PassPhraseFile:
                if (value.empty()) return Fail("option --passphrase-file needs a file name");
                req.passPhraseOrigin = PassPhraseOrigin::File;
                req.passPhraseFile = value;
                break;
            case Option::PassPhraseFd:
                if (!ParseDescriptor(value, req.passPhraseFd))
                    return Fail("option --passphrase-fd needs a descriptor number, not '" + value + "'");
                req.passPhraseOrigin = PassPhraseOrigin::Descriptor;
                break;
            case Option::Output:
                if (value.empty()) return Fail("option --output needs a folder");
                req.outputFolder = value;
                break;
            case Option::Threads:
                if (!ParseThreadCount(value, req.threads))
                    return Fail("option --threads needs a number from 1 to " + std::to_string(kMostThreads) + ", not '" +
                                value + "'");
                break;
            // Both options write req.overwrite, and giving both is refused after the loop.
            case Option::Overwrite: req.overwrite = OverwriteOption::Overwrite; break;
            case Option::KeepExisting: req.overwrite = OverwriteOption::KeepExisting; break;
            case Option::Help: wantsHelp = true; break;
            case Option::Version: wantsVersion = true; break;
        }
    }

    // This check comes before the conflict and ARCHIVE checks, so "create --help" succeeds with no
    // ARCHIVE. If both help and version are asked for, help wins.
    if (wantsHelp || wantsVersion) {
        req.command = wantsHelp ? CliCommand::Help : CliCommand::Version;
        result.ok = true;
        return result;
    }
    if (seen.count(Option::PassPhraseFile) && seen.count(Option::PassPhraseFd))
        return Fail("give either --passphrase-file or --passphrase-fd, not both");
    if (seen.count(Option::Overwrite) && seen.count(Option::KeepExisting))
        return Fail("give either --overwrite or --keep-existing, not both");

    if (positional.empty()) return Fail("'" + first + "' needs an ARCHIVE");
    req.archive = positional.front();
    if (req.archive.empty()) return Fail("the ARCHIVE name is empty");
    req.operands.assign(positional.begin() + 1, positional.end());

    // Extract is not listed here, so it accepts any number of NAMEs, including none.
    switch (command) {
        case CliCommand::Create:
        case CliCommand::Add:
            if (req.operands.empty()) return Fail("'" + first + "' needs at least one PATH after the ARCHIVE");
            break;
        case CliCommand::Remove:
            if (req.operands.empty()) return Fail("'remove' needs at least one NAME after the ARCHIVE");
            break;
        case CliCommand::List:
        case CliCommand::Verify:
            if (!req.operands.empty()) return Fail("'" + first + "' takes only the ARCHIVE, not '" + req.operands[0] + "'");
            break;
        default:
            break;
    }
    // An empty ARCHIVE is refused above, and an empty operand is refused here.
    for (const auto& operand : req.operands)
        if (operand.empty()) return Fail("an empty PATH or NAME was given");

    result.ok = true;
    return result;
}
