#pragma once
// The small picture shown beside a file name in the list, chosen by the name's extension
// from the self-decryptor's own set (it carries every picture inside itself).
#include <string>

// Name of an embedded picture ("file_text", "file_image", ...; "file_generic" for any
// other extension). The extension is compared without regard to case; "" or a name
// without a dot gives the generic picture.
std::string FileIconFor(const std::string& extension);
