// sealvane verify: the archive's tail and file fingerprint, without a pass phrase.
#include <cstdio>

#include "command_runner.h"
#include "console_host.h"
#include "run_outcome.h"

bool CommandRunner::Verify() {
    // Opening asks for the pass phrase only once the tail, the fingerprint and the
    // directory passed; in check-only mode the host declines that question.
    host_.SetCheckOnly(true);
    OpenArchive();
    if (!host_.PassPhraseAsked() || outcome_.Failed()) return false;
    std::printf("%s: OK\n", request_.archive.c_str());
    return std::fflush(stdout) == 0;
}
