#pragma once
// Verifying an archive without its pass phrase: the tail, the file fingerprint and the
// directory. Done, BadArchive or Failed, as OpenArchive gives them.
#include <string>

#include "operations/open.h"

[[nodiscard]] OperationResult VerifyArchive(const std::string& archivePath, CEngineBindings& engine,
                                            OpenCallback& callback);
