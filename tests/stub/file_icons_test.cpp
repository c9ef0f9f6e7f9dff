// The list's picture for a file, by its extension.
#include <gtest/gtest.h>

#include "stub/fileicons.h"

namespace {

// Matching ignores case, as ".TXT" and ".Doc" show, but takes the whole extension: ".tx" and
// ".txtx" get the generic picture, as do a name with no dot, an empty string and a bare dot.
TEST(FileIcons, PicksThePictureByExtensionWhateverItsCase) {
    const struct {
        const char* extension;
        const char* picture;
    } cases[] = {
        {".txt", "file_text"},    {".TXT", "file_text"},       {".Doc", "file_document"},
        {".pdf", "file_document"}, {".jpeg", "file_image"},    {".mp3", "file_audio"},
        {".gz", "file_archive"},  {".enc", "file_archive"},    {".exe", "file_program"},
        {".xyz", "file_generic"}, {"README", "file_generic"},  {"", "file_generic"},
        {".", "file_generic"},    {".tx", "file_generic"},     {".txtx", "file_generic"},
    };
    // The extension is streamed after the check so a failing case names its own row.
    for (const auto& c : cases) EXPECT_EQ(FileIconFor(c.extension), c.picture) << c.extension;
}

}  // namespace
