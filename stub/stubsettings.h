#pragma once
// The self-decryptor's fixed settings.

// The product's web page, opened by "More Info>>" in the about box.
constexpr char STUB_PRODUCT_PAGE[] = "https://www.quorvel.example/sealvane/";
// Set (to anything) in the environment, every message box's caption and text is also
// written to standard error, one line each, and so is the end of each extraction command:
// for automated tests that drive the windows.
constexpr char STUB_ECHO_MESSAGES_VARIABLE[] = "PINDREL_ECHO_MESSAGES";
