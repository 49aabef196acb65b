/*
 * Checks WindowPicture, which paints the window's picture for a device pixel ratio from a one-size
 * drawing, an optional double-size drawing and the shape region, and checks TPictureLabel, the
 * control that shows it. The fixture loads both drawings and derives the shape from the one-size
 * picture with the key colour. The painted image must be transparent exactly outside the shape
 * scaled by the ratio, opaque inside it, and free of the key colour; at ratios 1 and 2 it must
 * also be made of the drawings' own pixels.
 */
#include "uWindowPicture.h"

#include "Desktop.h"
#include "Picture.h"
#include "ufrmMain.h"

#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Alpha is masked off, so a pixel counts as key whatever its alpha byte.
bool IsKey(QRgb pixel) {
    return (pixel & RGB_MASK) == Picture::kKeyRgb;
}

class WindowPictureTest : public testing::Test {
protected:
    // FShape is initialised from FPicture, so FPicture must stay declared above it.
    const QImage FPicture = ResourcePicture(QStringLiteral(":/background.raw"));
    const QImage FDetailed{QStringLiteral(":/background@2x.png")};
    const QRegion FShape = CreateRegionFromBitmap(FPicture, clKeyColor);
};

// Whatever the scale, the painted picture is see-through exactly where the platform cuts
// the scaled shape, and nowhere shows the key colour or a half-transparent pixel.
TEST_F(WindowPictureTest, HolesFallExactlyOnTheScaledShapeAtEveryScale) {
    ASSERT_FALSE(FPicture.isNull());
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage painted = WindowPicture(FPicture, FDetailed, FShape, ratio);
        // Size scales with the ratio: at 1.25 every side of the picture grows by a quarter.
        EXPECT_EQ(painted.size(), FPicture.size() * ratio);
        EXPECT_EQ(painted.devicePixelRatio(), ratio);
        // The expected cut is the shape region mapped through the same scale.
        const QRegion cut = QTransform::fromScale(ratio, ratio).map(FShape);
        int wrong = 0;
        int key = 0;
        int holes = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb pixel = painted.pixel(x, y);
                const bool inside = cut.contains(QPoint(x, y));
                holes += !inside;
                // Inside pixels must have alpha 255 and outside pixels alpha 0; any partial alpha
                // counts as wrong.
                wrong += qAlpha(pixel) != (inside ? 255 : 0);
                key += inside && IsKey(pixel);
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(key, 0);
        // Holes grow with area: at 1.25 about 1889 x 1.5625, roughly 2952, are expected, with 60
        // pixels of slack.
        EXPECT_NEAR(holes, 1889 * ratio * ratio, 60);
    }
}

// At the picture's own scales nothing is resampled: each opaque pixel is the drawing's own.
TEST_F(WindowPictureTest, AtOneAndTwoThePixelsAreTheDrawingsOwn) {
    // Each ratio is paired with the drawing of its own size: the one-size picture at 1 and the
    // double-size drawing at 2.
    for (const auto& [ratio, drawing] :
         {std::pair<qreal, const QImage*>{1.0, &FPicture}, {2.0, &FDetailed}}) {
        SCOPED_TRACE(ratio);
        const QImage painted = WindowPicture(FPicture, FDetailed, FShape, ratio);
        int differing = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb pixel = painted.pixel(x, y);
                // Only opaque painted pixels are compared. Setting the alpha byte on the drawing's
                // pixel makes the comparison depend on colour alone.
                differing += qAlpha(pixel) == 255 && pixel != (drawing->pixel(x, y) | 0xFF000000);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(WindowPictureTest, WithoutADoubleSizeDrawingTheOneSizeOneIsScaled) {
    const QImage painted = WindowPicture(FPicture, QImage(), FShape, 2.0);
    EXPECT_EQ(painted.size(), FPicture.size() * 2);
    // With no double-size drawing at ratio 2, painted pixel (270, 200) must carry source pixel
    // (135, 100): coordinates halve.
    EXPECT_EQ(painted.pixel(270, 200), FPicture.pixel(135, 100) | 0xFF000000);
    // A null one-size picture gives a null result even when a double-size drawing is given.
    EXPECT_TRUE(WindowPicture(QImage(), FDetailed, FShape, 2.0).isNull());
}

// A window without a shape shows the whole picture, key colour and all.
TEST_F(WindowPictureTest, APictureControlInAnUnshapedWindowPaintsEverything) {
    QWidget window;
    auto* picture = new TPictureLabel(&window);
    // The control takes the one-size image itself and the double-size drawing by resource path.
    picture->SetPictures(FPicture, QStringLiteral(":/background@2x.png"));
    picture->resize(FPicture.size());
    window.resize(FPicture.size());
    EXPECT_EQ(picture->pixmap().toImage().pixel(0, 0), FPicture.pixel(0, 0))
        << "the pixmap is the layout's picture, key colour and all";
    QImage unshaped = window.grab().toImage();
    // Without a mask, a grab of the window shows the key colour at the corner.
    EXPECT_TRUE(IsKey(unshaped.pixel(0, 0)));

    window.setMask(FShape);
    QImage shaped(FPicture.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    // Once the window has the shape as its mask, rendering the control alone into a cleared image
    // leaves the corner transparent and keeps (135, 200) in the picture's colour.
    picture->render(&shaped);
    EXPECT_EQ(qAlpha(shaped.pixel(0, 0)), 0);
    EXPECT_EQ(shaped.pixel(135, 200), FPicture.pixel(135, 200) | 0xFF000000);
}

// What the window reads at start as stored pixels is its drawing's own, pixel for pixel and
// in the format reading the drawing gives.
TEST(ResourcePicture, IsItsDrawingsPixels) {
    // Drawings are read from the sources next to the test data. Names are the background plus
    // every icon size up to the largest window icon size.
    const QString drawings = QStringLiteral(KVIRLAN_TEST_DATA "/../resources/");
    std::vector<QString> names = {QStringLiteral("background")};
    for (const int size : Desktop::kIconSizes) {
        if (size <= Desktop::kLargestWindowIconSize) {
            names.push_back(QStringLiteral("icons/%1").arg(size));
        }
    }
    for (const QString& name : names) {
        const QImage stored = ResourcePicture(":/" + name + ".raw");
        const QImage drawing(drawings + name + ".png");
        ASSERT_FALSE(drawing.isNull()) << name.toStdString();
        EXPECT_EQ(stored, drawing) << name.toStdString();
    }
    // Only stored-pixel resources are read: a PNG resource and a missing resource both give a null
    // image.
    EXPECT_TRUE(ResourcePicture(QStringLiteral(":/background@2x.png")).isNull())
        << "a resource stored otherwise is no picture of this kind";
    EXPECT_TRUE(ResourcePicture(QStringLiteral(":/nothing.raw")).isNull());
}

} // namespace
