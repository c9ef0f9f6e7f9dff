// Pictures a program embeds with sealvane_embed_pictures (this test embeds tests/views/art
// at its own size and fitted into 20 pixels) beside those of the views library.
#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include "views/pictures.h"

namespace {

// The colour of one pixel of a decoded picture.
struct Rgb {
    int r, g, b;
};
Rgb PixelAt(const Fl_RGB_Image& image, int x, int y) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(image.data()[0]) +
                             (y * image.w() + x) * image.d();
    return {p[0], p[1], p[2]};
}

TEST(EmbeddedPictures, AProgramsOwnArtIsFoundAtEachSizeKeepingItsShape) {
    struct Case {
        int size;
        int width, minHeight, maxHeight;
    } cases[] = {{0, 30, 10, 10}, {20, 20, 6, 7}};
    for (const Case& c : cases) {
        ASSERT_NE(FindPicture("test_banner", c.size), nullptr) << c.size;
        Fl_RGB_Image* image = LoadPicture("test_banner", c.size);
        ASSERT_NE(image, nullptr) << c.size;
        EXPECT_EQ(image->w(), c.width);
        EXPECT_GE(image->h(), c.minHeight);
        EXPECT_LE(image->h(), c.maxHeight);
        // Left half red, right half blue, as drawn.
        const Rgb left = PixelAt(*image, 2, image->h() / 2);
        const Rgb right = PixelAt(*image, image->w() - 3, image->h() / 2);
        EXPECT_EQ(left.r, 255);
        EXPECT_EQ(left.b, 0);
        EXPECT_EQ(right.r, 0);
        EXPECT_EQ(right.b, 255);
    }
    // The drawing's own size is what an unsized request gets.
    EXPECT_EQ(FindPicture("test_banner")->size, 0);
    // The library's pictures are there too.
    EXPECT_NE(FindPicture("msg_stop", 48), nullptr);
}

}  // namespace
