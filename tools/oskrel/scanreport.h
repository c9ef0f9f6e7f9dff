#pragma once
// What the scanner adapter tells the person, as text.
#include <string>

#include "clamscanrun.h"

// Shown when clamscan cannot be found.
std::string NoScannerText();

// The report of a finished scan; "" when there is nothing to say (no virus, no warning).
std::string ScanReportText(const ClamscanResult& result, size_t pathCount);
