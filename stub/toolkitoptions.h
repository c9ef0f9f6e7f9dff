#pragma once
// The toolkit reads its options from a preferences file in the home folder and, when that
// file does not exist, writes one: a self-decryptor run once must leave nothing there.

// Has the toolkit read its options now, without creating the file when it is missing.
// Call once at start, before any window.
void ReadToolkitOptionsWithoutWriting();
