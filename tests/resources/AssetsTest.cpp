// Checks of the shipped assets: what the window and the phrase maker take for granted about
// the picture and the icons; the sample base has its own file.

#include "Desktop.h"
#include "Picture.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const QString kResources = QStringLiteral(KVIRLAN_TEST_DATA "/../resources/");

bool isKey(QRgb pixel) {
    return (pixel & RGB_MASK) == Picture::kKeyRgb;
}

// The body colour under the credits and the controls, where text must stay legible.
const QRgb kBeige = qRgb(236, 233, 216);

TEST(BackgroundPicture, IsOpaqueAndOfTheWindowsSize) {
    const QImage picture(kResources + "background.png");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(Picture::kWidth, Picture::kHeight));
    EXPECT_FALSE(picture.hasAlphaChannel());
}

// The picture drawn at `scale` times its size.
void ExpectPlainBeige(const QImage& picture, int scale) {
    const std::vector<std::pair<const char*, QRect>> areas = {
        {"credits", QRect(88, 30, 177, 81)},      {"lbl6", QRect(8, 104, 50, 13)},
        {"lbl7", QRect(8, 144, 116, 13)},         {"lbl8", QRect(8, 269, 126, 13)},
        {"cmbOpisanie", QRect(8, 120, 254, 21)},  {"lstRugani", QRect(8, 161, 254, 105)},
        {"editCurRugan", QRect(8, 287, 254, 21)}, {"btnNew", QRect(15, 315, 75, 25)},
        {"btnSave", QRect(98, 315, 75, 25)},      {"btnExit", QRect(181, 315, 75, 25)},
    };
    for (const auto& [name, area] : areas) {
        const QRect scaled(area.topLeft() * scale, area.size() * scale);
        int off = 0;
        for (int y = scaled.top(); y <= scaled.bottom(); ++y) {
            for (int x = scaled.left(); x <= scaled.right(); ++x) {
                off += (picture.pixel(x, y) & 0xFFFFFF) != (kBeige & 0xFFFFFF);
            }
        }
        EXPECT_EQ(off, 0) << name;
    }
}

TEST(BackgroundPicture, CreditsAndControlsLieOnPlainBeige) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const QImage picture(kResources + (scale == 1 ? "background.png" : "background@2x.png"));
        ASSERT_FALSE(picture.isNull());
        ExpectPlainBeige(picture, scale);
    }
}

TEST(BackgroundPicture, TheDoubleSizeDrawingHasTheSameHolesEachPixelDoubled) {
    const QImage picture(kResources + "background.png");
    const QImage detailed(kResources + "background@2x.png");
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(detailed.isNull());
    EXPECT_EQ(detailed.size(), 2 * picture.size());
    EXPECT_FALSE(detailed.hasAlphaChannel());
    int differing = 0;
    int nearKey = 0;
    for (int y = 0; y < detailed.height(); ++y) {
        for (int x = 0; x < detailed.width(); ++x) {
            const QRgb pixel = detailed.pixel(x, y);
            differing += isKey(pixel) != isKey(picture.pixel(x / 2, y / 2));
            nearKey +=
                !isKey(pixel) && qRed(pixel) < 40 && qGreen(pixel) > 215 && qBlue(pixel) > 215;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(nearKey, 0);
}

// The key colour may appear only in the corners and in the ring around the face, and no
// blended edge may come close to it: such a pixel would look cut but stay in the window.
TEST(BackgroundPicture, KeyColourOnlyWhereTheWindowIsCut) {
    const QImage picture(kResources + "background.png");
    ASSERT_FALSE(picture.isNull());
    const QRect ring(10, 30, 64, 63);
    const QRect tile(14, 37, 55, 50);
    int misplaced = 0;
    int nearKey = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (isKey(pixel)) {
                const bool corner = (x < 30 || x >= 240) && (y < 23 || y >= 326);
                const bool inRing = ring.contains(x, y) && !tile.contains(x, y);
                misplaced += !corner && !inRing;
            } else {
                nearKey += qRed(pixel) < 40 && qGreen(pixel) > 215 && qBlue(pixel) > 215;
            }
        }
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(nearKey, 0);
}

// The face stands on the panel's own colour, light or dark: nothing but the round face is
// drawn, so a quarter of the icon's side around each corner stays clear.
TEST(Icons, EverySizeIsTheFaceAloneOnATransparentGround) {
    for (const int size : Desktop::kIconSizes) {
        const QImage icon(kResources + QStringLiteral("icons/%1.png").arg(size));
        ASSERT_FALSE(icon.isNull()) << size;
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel()) << size;
        int drawn = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int toCorner = std::min(x, size - 1 - x) + std::min(y, size - 1 - y);
                drawn += toCorner < size / 4 && qAlpha(icon.pixel(x, y)) > 0;
            }
        }
        EXPECT_EQ(drawn, 0) << size << ": pixels drawn by a corner";
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255)
            << size << ": the face is not opaque";
    }
}

// The window, the desktop entry, the metainfo and the installed icon meet by one id.
TEST(DesktopFiles, CarryTheApplicationId) {
    const QString id = QString::fromLatin1(Desktop::kAppId);
    QFile entry(kResources + id + ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << "no desktop entry named after the id";
    EXPECT_TRUE(entry.readAll().contains(("\nIcon=" + id + "\n").toUtf8()));
    QFile metainfo(kResources + id + ".metainfo.xml.in");
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly)) << "no metainfo named after the id";
    const QByteArray xml = metainfo.readAll();
    EXPECT_TRUE(xml.contains(("<id>" + id + "</id>").toUtf8()));
    EXPECT_TRUE(xml.contains(("<launchable type=\"desktop-id\">" + id + ".desktop<").toUtf8()));
}

// A base opens from a file manager: the MIME type of *.kvl files is one the desktop entry takes
// with the file's path, and the one the editors' definition is for.
TEST(DesktopFiles, OpenBasesOfTheirOwnType) {
    const QString id = QString::fromLatin1(Desktop::kAppId);
    const QByteArray type = "text/x-kvirlan-base";
    QFile mime(kResources + id + ".mime.xml");
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QByteArray types = mime.readAll();
    EXPECT_TRUE(types.contains("<mime-type type=\"" + type + "\">"));
    EXPECT_TRUE(types.contains("<glob pattern=\"*.kvl\"/>"));
    EXPECT_TRUE(types.contains("<sub-class-of type=\"text/plain\"/>"));
    QFile entry(kResources + id + ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray lines = entry.readAll();
    EXPECT_TRUE(lines.contains("\nExec=kvirlan %f\n"));
    EXPECT_TRUE(lines.contains("\nMimeType=" + type + ";\n"));
    QFile definition(kResources + "editors/kvirlan.xml");
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    EXPECT_TRUE(definition.readAll().contains("mimetype=\"" + type + "\""));
}

} // namespace
