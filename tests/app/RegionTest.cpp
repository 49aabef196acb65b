/*
 * Checks how a picture becomes a window shape: CreateRegionFromBitmap must keep every pixel except
 * those whose RGB equals the key colour, and ShapeForm must size a window to its picture control
 * and mask it with that region. Small pictures are drawn as rows of characters, and the regions
 * that come back are read as rows of '#' and ' ', so each expectation looks like the shape it
 * describes. The shipped background is checked by its pixel count and against CutRunByRun, a slow
 * reference that builds the same region one subtraction at a time.
 */
#include "uWindowPicture.h"
#include "ufrmMain.h"

#include "Picture.h"

#include <QImage>
#include <QLabel>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The key RGB with an opaque alpha byte, the form pixel() returns for Format_RGB32 images, so it
// can be both set as a pixel and compared with what is read back.
const QRgb kCyan = 0xFF000000 | Picture::kKeyRgb;
const QRgb kBeige = qRgb(236, 233, 216);

// A picture from rows of characters: 'k' is the key colour, '.' beige,
// anything else a colour of its own.
QImage Picture(std::initializer_list<const char*> rows) {
    // Width is taken from the first row, so there must be at least one row and every row must be
    // at least as long as the first.
    const int width = static_cast<int>(std::strlen(*rows.begin()));
    QImage image(width, static_cast<int>(rows.size()), QImage::Format_RGB32);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x) {
            const char c = row[x];
            // Any other character c becomes qRgb(c, c, 0): 'a' is (97, 97, 0) and 'b' is (98, 98,
            // 0), so different letters give different colours.
            image.setPixel(x, y, c == 'k' ? kCyan : c == '.' ? kBeige : qRgb(c, c, 0));
        }
        ++y;
    }
    return image;
}

// The region as rows of characters, '#' inside, ' ' cut out.
std::vector<std::string> Rows(const QRegion& region, int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Each pixel is tested on its own, so the strings show which pixels are inside
            // whatever rectangles the region is split into.
            row += region.contains(QPoint(x, y)) ? '#' : ' ';
        }
        rows.push_back(row);
    }
    return rows;
}

// Summing the rectangles counts each pixel once, because a QRegion's rectangles never overlap.
long long Area(const QRegion& region) {
    long long area = 0;
    for (const QRect& rect : region) {
        area += static_cast<long long>(rect.width()) * rect.height();
    }
    return area;
}

// Expected holds one string per picture row, each as wide as the picture.
struct RegionCase {
    const char* name;
    std::initializer_list<const char*> picture;
    std::vector<std::string> expected;
};

TEST(CreateRegionFromBitmap, CutsExactlyTheKeyColouredRuns) {
    const RegionCase cases[] = {
        {"no key colour keeps the rectangle", {"....", ".ab."}, {"####", "####"}},
        {"a lone pixel between others", {".k.", "a.b"}, {"# #", "###"}},
        {"runs at both edges", {"kk..kk", "k....k"}, {"  ##  ", " #### "}},
        {"a whole row", {"kkkk", "....", "kkkk"}, {"    ", "####", "    "}},
        {"long runs of another colour stay", {"aaaaaa", "kaaaak"}, {"######", " #### "}},
    };
    // For "runs at both edges", row "kk..kk" loses x 0-1 and x 4-5 and reads "  ##  ", while row
    // "k....k" loses only its two end pixels.
    for (const RegionCase& c : cases) {
        const QImage image = Picture(c.picture);
        EXPECT_EQ(Rows(CreateRegionFromBitmap(image, clKeyColor), image.width(), image.height()),
                  c.expected)
            << c.name;
    }
}

TEST(CreateRegionFromBitmap, OnlyTheExactKeyColourIsCut) {
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 255, 254));
    image.setPixel(1, 0, qRgb(1, 255, 255));
    image.setPixel(2, 0, kCyan);
    // Pixels 0 and 1 each miss the key by one unit in one channel and stay. With 0x00FEFF00 read
    // red-lowest, the key is red 0, green 255, blue 254, which is pixel 0's colour, so the cut
    // moves there.
    EXPECT_EQ(Rows(CreateRegionFromBitmap(image, clKeyColor), 3, 1),
              std::vector<std::string>{"## "});
    // The key is the layout's colour value, red in the lowest byte.
    EXPECT_EQ(Rows(CreateRegionFromBitmap(image, 0x00FEFF00), 3, 1),
              std::vector<std::string>{" ##"});
}

TEST(CreateRegionFromBitmap, AnEmptyPictureGivesAnEmptyRegion) {
    // A null image yields an empty region rather than a rectangle.
    EXPECT_TRUE(CreateRegionFromBitmap(QImage(), clKeyColor).isEmpty());
}

TEST(CreateRegionFromBitmap, ShippedPictureLosesItsKeyPixels) {
    const QImage picture = ResourcePicture(QStringLiteral(":/background.raw"));
    ASSERT_EQ(picture.size(), QSize(Picture::kWidth, Picture::kHeight));
    long long keyPixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // RGB_MASK drops the alpha byte, so a key pixel is counted whatever its alpha.
            keyPixels += (picture.pixel(x, y) & RGB_MASK) == (kCyan & RGB_MASK);
        }
    }
    const QRegion region = CreateRegionFromBitmap(picture, clKeyColor);
    EXPECT_EQ(keyPixels, 1889);
    // Because the region's rectangles never overlap, an area of exactly the whole picture less the
    // key pixels means that only those pixels were cut.
    EXPECT_EQ(Area(region), 1LL * Picture::kWidth * Picture::kHeight - keyPixels);
    EXPECT_FALSE(region.contains(QPoint(0, 0))) << "the rounded corners are cut";
    EXPECT_FALSE(region.contains(QPoint(269, 349)));
    EXPECT_TRUE(region.contains(QPoint(135, 200)));
}

// The rule plainly: the picture's rectangle with each run of the key colour cut out of it in
// turn. The region it gives has the banded form every region operation keeps, which the
// window's region must have too: regions compare by that form.
QRegion CutRunByRun(const QImage& picture) {
    // The region starts as the full rectangle, so a picture with no key pixels stays whole and an
    // all-key one ends up empty.
    QRegion region(picture.rect());
    for (int y = 0; y < picture.height(); ++y) {
        // x jumps to end: in row "kk..kk", x = 0 removes QRect(0, y, 2, 1), x = 2 and x = 3 step
        // by one, and x = 4 removes QRect(4, y, 2, 1).
        for (int x = 0; x < picture.width();) {
            int end = x + 1;
            if ((picture.pixel(x, y) & RGB_MASK) == (kCyan & RGB_MASK)) {
                while (end < picture.width() &&
                       (picture.pixel(end, y) & RGB_MASK) == (kCyan & RGB_MASK)) {
                    ++end;
                }
                region -= QRect(x, y, end - x, 1);
            }
            x = end;
        }
    }
    return region;
}

TEST(CreateRegionFromBitmap, IsTheRegionCutRunByRun) {
    const QImage pictures[] = {
        ResourcePicture(QStringLiteral(":/background.raw")),
        Picture({"kk..kk", "kk..kk", "k....k", "......", "kkkkkk", "k....k", "k....k"}),
        Picture({"k.k.k", ".k.k.", "k.k.k", "k.k.k"}),
        Picture({"kkk", "kkk"}),
    };
    // The checkerboard gives one-pixel runs whose bands change from row to row, and the all-key
    // picture must come out empty on both sides.
    for (const QImage& picture : pictures) {
        EXPECT_EQ(CreateRegionFromBitmap(picture, clKeyColor), CutRunByRun(picture))
            << picture.width() << " x " << picture.height();
    }
}

TEST(ShapeForm, CutsTheWindowAndNeverThrows) {
    QWidget form;
    QLabel image(&form);
    image.setPixmap(QPixmap::fromImage(Picture({"k..", "...", "..k"})));
    image.resize(3, 3);
    // The form takes the 3 x 3 size of the control, and its mask loses the two corner key pixels.
    ShapeForm(&image, clKeyColor, &form);
    EXPECT_EQ(form.size(), QSize(3, 3));
    EXPECT_EQ(Rows(form.mask(), 3, 3), (std::vector<std::string>{" ##", "###", "## "}));

    // A picture control without a picture leaves the window a rectangle.
    QLabel empty(&form);
    empty.resize(5, 4);
    ShapeForm(&empty, clKeyColor, &form);
    EXPECT_EQ(form.size(), QSize(5, 4));
    // A control without a pixmap still gives the form its 5 x 4 size, but no mask.
    EXPECT_TRUE(form.mask().isEmpty());
    // Only the return is checked: a null control must not throw.
    ShapeForm(nullptr, clKeyColor, &form);
}

} // namespace
