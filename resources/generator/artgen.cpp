// Draws Kvirlan's window picture and icons.
//
// Usage: kvirlan_artgen [OUTPUT_DIR]   (default: the current directory)
// Writes background.png (270 x 350, 24-bit), background@2x.png (540 x 700, the same picture
// drawn for screens at twice the density) and icons/N.png for every size of Desktop.h, the
// boy's face on a transparent ground, each drawn at its size (up to 24 pixels from a simpler
// drawing of the face, above from the picture's), then prints how many pixels of the picture carry
// the key colour, in how many runs and on how many rows.
//
// The key colour (cyan) marks the pixels that the window cuts away. It is painted last, pixel by
// pixel, so that no antialiased edge ever blends into it, and nothing else in the picture may
// carry it: a stray cyan pixel would punch a hole in the window.
//
// The ring's cut-out depends on how much of the head pokes into it, pixel by pixel, as Qt's
// antialiasing covers it. The shapes are set so that the picture has 1889 key pixels in 213 runs
// on 110 rows; another Qt version may move a pixel or two, so check the printed counts before
// committing a new picture (a test pins them).
//
// The 2x picture is drawn from the same shapes at twice the size, but its cut-out is the 1x
// cut-out with every pixel doubled: the window cuts its outline from the 1x picture, and on a
// screen of twice the density that outline, scaled, must fall exactly on the 2x picture's holes.

#include "Desktop.h"
#include "Picture.h"

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = Picture::kWidth;
constexpr int kHeight = Picture::kHeight;
constexpr int kTitleHeight = 24;
constexpr int kBorder = 3;
constexpr QRgb kKey = 0xFF000000 | Picture::kKeyRgb;

const QColor kBeige(236, 233, 216);
const QColor kFrameBlue(22, 64, 168);
const QColor kOutline(8, 30, 96); // the window's outermost pixels
const QColor kTitleTop(86, 140, 236);
const QColor kTitleBottom(24, 74, 190);
const QColor kInk(46, 26, 20); // outlines of the face
const QColor kSkin(255, 218, 178);
const QColor kSkinShade(240, 186, 148);
const QColor kHair(236, 118, 34);
const QColor kHairDark(176, 72, 18);
const QColor kHairLight(255, 168, 74);
const QColor kMouth(118, 22, 36);
const QColor kTongue(240, 98, 120);
const QColor kTongueDark(168, 40, 64);

// The face's frame: a square hole whose outer edge the window cuts away, and the white tile
// inside it (the tile's 1-pixel black outline included).
const QRect kRingOuter(10, 30, 64, 63); // columns 10..73, rows 30..92
const QRect kTile(14, 37, 55, 50);      // columns 14..68, rows 37..86

// The cut-away corners, as the number of key pixels in each row counted from the picture's
// outer row inwards; each traces a quarter ellipse of 26 to 30 pixels' radius.
constexpr std::array<int, 23> kCornerTopLeft{21, 18, 15, 14, 12, 11, 10, 8, 8, 7, 6, 5,
                                             5,  4,  3,  3,  2,  2,  2,  1, 1, 1, 1};
constexpr std::array<int, 23> kCornerTopRight{22, 19, 17, 15, 13, 12, 11, 10, 9, 8, 7, 6,
                                              5,  5,  4,  3,  3,  2,  2,  1,  1, 1, 1};
constexpr std::array<int, 24> kCornerBottomLeft{23, 20, 17, 15, 13, 12, 11, 9, 8, 8, 7, 6,
                                                5,  4,  4,  3,  3,  2,  2,  2, 1, 1, 1, 1};
constexpr std::array<int, 24> kCornerBottomRight{24, 20, 18, 16, 14, 13, 11, 10, 9, 8, 7, 6,
                                                 6,  5,  4,  4,  3,  3,  2,  2,  1, 1, 1, 1};

// One pixel's flag per picture pixel, row by row.
using Mask = std::vector<std::uint8_t>;

std::size_t at(int x, int y) {
    return static_cast<std::size_t>(y * kWidth + x);
}

QPen inkPen(qreal width, const QColor& colour = kInk) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The head's outline: round at the top, a broad jaw and a soft chin at the bottom.
QPainterPath headPath() {
    QPainterPath path;
    path.moveTo(41.5, 40.0);
    path.cubicTo(54.0, 40.0, 62.5, 49.0, 62.5, 62.0);
    path.cubicTo(62.5, 76.0, 56.0, 88.6, 41.5, 88.6);
    path.cubicTo(27.0, 88.6, 20.5, 76.0, 20.5, 62.0);
    path.cubicTo(20.5, 49.0, 29.0, 40.0, 41.5, 40.0);
    path.closeSubpath();
    return path;
}

// The mop of ginger hair: a dome that rises above the tile, sideburns over the ears and a
// ragged fringe across the forehead.
QPainterPath hairPath() {
    QPainterPath path;
    path.moveTo(19.5, 60.0);
    path.cubicTo(17.5, 50.0, 21.0, 40.5, 28.5, 36.8);
    path.cubicTo(34.0, 34.1, 49.0, 34.1, 55.0, 36.8);
    path.cubicTo(62.0, 40.5, 65.5, 50.0, 63.5, 60.0);
    // fringe, right to left, in zig-zag locks
    path.lineTo(60.5, 53.0);
    path.lineTo(58.5, 56.0);
    path.lineTo(55.5, 48.5);
    path.lineTo(52.0, 53.0);
    path.lineTo(48.5, 47.0);
    path.lineTo(45.0, 52.0);
    path.lineTo(41.5, 46.5);
    path.lineTo(38.0, 52.0);
    path.lineTo(34.5, 47.0);
    path.lineTo(31.0, 53.0);
    path.lineTo(27.5, 48.5);
    path.lineTo(24.5, 56.0);
    path.lineTo(22.5, 53.0);
    path.closeSubpath();
    return path;
}

QPainterPath tonguePath() {
    QPainterPath path;
    path.moveTo(36.0, 77.5);
    path.lineTo(36.0, 85.5);
    path.cubicTo(36.0, 91.0, 47.0, 91.0, 47.0, 85.5);
    path.lineTo(47.0, 77.5);
    path.closeSubpath();
    return path;
}

void drawEar(QPainter& p, qreal cx, qreal side, qreal stroke) {
    p.setPen(inkPen(stroke));
    p.setBrush(kSkin);
    p.drawEllipse(QPointF(cx, 65.0), 4.2, 5.5);
    p.setPen(inkPen(0.8 * stroke, kSkinShade.darker(130)));
    p.setBrush(Qt::NoBrush);
    QPainterPath inner;
    inner.moveTo(cx + side * 1.8, 62.0);
    inner.quadTo(cx - side * 1.2, 65.0, cx + side * 1.8, 68.0);
    p.drawPath(inner);
}

void drawEye(QPainter& p, qreal cx, qreal pupilDx, qreal stroke) {
    p.setPen(inkPen(1.1 * stroke));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx, 60.5), 6.2, 7.4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 120, 60));
    p.drawEllipse(QPointF(cx + pupilDx, 61.5), 2.9, 3.1);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(cx + pupilDx, 61.5), 1.6, 1.8);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx + pupilDx - 1.0, 60.3), 0.8, 0.8);
}

void drawEars(QPainter& p, qreal stroke) {
    drawEar(p, 21.0, -1.0, stroke);
    drawEar(p, 62.0, 1.0, stroke);
}

void drawHead(QPainter& p, qreal stroke) {
    p.setPen(inkPen(1.2 * stroke));
    QRadialGradient skin(QPointF(38.0, 58.0), 30.0);
    skin.setColorAt(0.0, kSkin.lighter(104));
    skin.setColorAt(0.7, kSkin);
    skin.setColorAt(1.0, kSkinShade);
    p.setBrush(skin);
    p.drawPath(headPath());
}

void drawCheeksAndFreckles(QPainter& p) {
    p.setPen(Qt::NoPen);
    for (const qreal cx : {27.5, 55.5}) {
        QRadialGradient blush(QPointF(cx, 72.0), 4.5);
        blush.setColorAt(0.0, QColor(250, 130, 120, 150));
        blush.setColorAt(1.0, QColor(250, 130, 120, 0));
        p.setBrush(blush);
        p.drawEllipse(QPointF(cx, 72.0), 4.5, 4.5);
    }
    p.setBrush(QColor(196, 104, 52));
    for (const QPointF& f : {QPointF(25.5, 70.0), QPointF(28.0, 71.5), QPointF(26.0, 73.5),
                             QPointF(57.5, 70.0), QPointF(55.0, 71.5), QPointF(57.0, 73.5)}) {
        p.drawEllipse(f, 0.7, 0.7);
    }
}

void drawHair(QPainter& p, qreal stroke) {
    p.setPen(inkPen(1.2 * stroke));
    QLinearGradient hair(QPointF(0.0, 34.0), QPointF(0.0, 58.0));
    hair.setColorAt(0.0, kHairLight);
    hair.setColorAt(0.5, kHair);
    hair.setColorAt(1.0, kHairDark);
    p.setBrush(hair);
    p.drawPath(hairPath());
    p.setPen(inkPen(0.9 * stroke, kHairDark));
    p.setBrush(Qt::NoBrush);
    QPainterPath locks;
    locks.moveTo(41.5, 37.0);
    locks.quadTo(37.0, 40.0, 34.0, 45.0);
    locks.moveTo(44.0, 37.5);
    locks.quadTo(48.0, 40.5, 50.0, 45.0);
    locks.moveTo(29.0, 41.0);
    locks.quadTo(25.5, 45.0, 24.5, 51.0);
    locks.moveTo(54.5, 41.0);
    locks.quadTo(58.0, 45.0, 59.0, 51.0);
    p.drawPath(locks);
    // a shine on the crown
    p.setPen(inkPen(1.4 * stroke, QColor(255, 206, 140)));
    QPainterPath shine;
    shine.moveTo(32.0, 40.0);
    shine.quadTo(37.0, 36.8, 43.0, 37.2);
    p.drawPath(shine);
}

// Wide open and a little crossed.
void drawEyes(QPainter& p, qreal stroke) {
    drawEye(p, 34.0, 2.0, stroke);
    drawEye(p, 49.0, -2.0, stroke);
}

void drawNose(QPainter& p, qreal stroke) {
    p.setPen(inkPen(stroke));
    p.setBrush(kSkinShade);
    p.drawEllipse(QPointF(41.5, 70.0), 2.6, 2.1);
}

// A wide open grin with two front teeth.
void drawMouth(QPainter& p, qreal stroke) {
    QPainterPath mouth;
    mouth.moveTo(31.0, 75.0);
    mouth.quadTo(41.5, 77.0, 52.0, 75.0);
    mouth.cubicTo(51.0, 82.0, 32.0, 82.0, 31.0, 75.0);
    mouth.closeSubpath();
    p.setPen(inkPen(1.1 * stroke));
    p.setBrush(kMouth);
    p.drawPath(mouth);
    p.setPen(inkPen(0.7 * stroke));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(38.0, 75.6, 2.9, 2.4));
    p.drawRect(QRectF(41.9, 75.6, 2.9, 2.4));
}

// Hanging down over the chin.
void drawTongue(QPainter& p, qreal stroke) {
    p.setPen(inkPen(1.1 * stroke, kTongueDark));
    QLinearGradient tongue(QPointF(0.0, 78.0), QPointF(0.0, 90.0));
    tongue.setColorAt(0.0, kTongue.darker(115));
    tongue.setColorAt(1.0, kTongue);
    p.setBrush(tongue);
    p.drawPath(tonguePath());
    p.setPen(inkPen(0.9 * stroke, kTongueDark));
    p.drawLine(QPointF(41.5, 80.0), QPointF(41.5, 85.5));
}

// The boy's head, in picture coordinates: it sits on the white tile, the dome of hair and
// the chin with the tongue poke out of it. Small icons ask for bolder lines by `stroke`.
void drawFace(QPainter& p, qreal stroke = 1.0) {
    p.setRenderHint(QPainter::Antialiasing, true);
    drawEars(p, stroke);
    drawHead(p, stroke);
    drawCheeksAndFreckles(p);
    drawHair(p, stroke);
    drawEyes(p, stroke);
    drawNose(p, stroke);
    drawMouth(p, stroke);
    drawTongue(p, stroke);
}

// The white tile behind the head, with its thin black outline.
void drawTile(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1.0));
    p.setBrush(Qt::white);
    p.drawRect(kTile.adjusted(0, 0, -1, -1));
}

// Which pixels the head covers at least half, by the alpha of the head painted alone.
Mask headCoverage() {
    QImage layer(kWidth, kHeight, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        drawFace(p);
    }
    Mask covered(at(0, kHeight), 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            covered[at(x, y)] = qAlpha(layer.pixel(x, y)) >= 128;
        }
    }
    return covered;
}

// The corners outside the window's rounded outline.
Mask cornerMask() {
    Mask corner(at(0, kHeight), 0);
    for (std::size_t i = 0; i < kCornerTopLeft.size(); ++i) {
        const int y = static_cast<int>(i);
        for (int x = 0; x < kCornerTopLeft[i]; ++x) {
            corner[at(x, y)] = 1;
        }
        for (int x = kWidth - kCornerTopRight[i]; x < kWidth; ++x) {
            corner[at(x, y)] = 1;
        }
    }
    for (std::size_t i = 0; i < kCornerBottomLeft.size(); ++i) {
        const int y = kHeight - 1 - static_cast<int>(i);
        for (int x = 0; x < kCornerBottomLeft[i]; ++x) {
            corner[at(x, y)] = 1;
        }
        for (int x = kWidth - kCornerBottomRight[i]; x < kWidth; ++x) {
            corner[at(x, y)] = 1;
        }
    }
    return corner;
}

// The ring around the tile, less whatever of the head pokes into it.
Mask ringMask() {
    Mask ring(at(0, kHeight), 0);
    const Mask head = headCoverage();
    for (int y = kRingOuter.top(); y <= kRingOuter.bottom(); ++y) {
        for (int x = kRingOuter.left(); x <= kRingOuter.right(); ++x) {
            ring[at(x, y)] = !kTile.contains(x, y) && head[at(x, y)] == 0;
        }
    }
    return ring;
}

// True for a pixel on the window's outer edge: next to the picture's edge or a cut corner.
bool onOutline(const Mask& corner, int x, int y) {
    if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) {
        return true;
    }
    return corner[at(x - 1, y)] != 0 || corner[at(x + 1, y)] != 0 || corner[at(x, y - 1)] != 0 ||
           corner[at(x, y + 1)] != 0;
}

// The inner edge of the frame: the beige body, square under the title band and rounded
// at the bottom like the window's outline.
QPainterPath bodyPath() {
    const qreal left = kBorder;
    const qreal right = kWidth - kBorder;
    const qreal top = kTitleHeight;
    const qreal bottom = kHeight - kBorder;
    const qreal rl = 25.5; // follows the bottom-left corner, a border's width inside
    const qreal rr = 26.5; // follows the slightly rounder bottom-right corner
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right, top);
    path.lineTo(right, bottom - rr);
    path.arcTo(QRectF(right - 2 * rr, bottom - 2 * rr, 2 * rr, 2 * rr), 0.0, -90.0);
    path.lineTo(left + rl, bottom);
    path.arcTo(QRectF(left, bottom - 2 * rl, 2 * rl, 2 * rl), 270.0, -90.0);
    path.closeSubpath();
    return path;
}

void drawTitleBand(QPainter& p) {
    QLinearGradient band(QPointF(0.0, 0.0), QPointF(0.0, kTitleHeight));
    band.setColorAt(0.0, kTitleTop);
    band.setColorAt(0.45, kTitleBottom.lighter(125));
    band.setColorAt(1.0, kTitleBottom);
    p.fillRect(QRect(0, 0, kWidth, kTitleHeight), band);
    p.fillRect(QRect(0, 1, kWidth, 1), QColor(150, 190, 250)); // glossy top edge

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    const QString title = QStringLiteral("Квирлан");
    const QRect box(0, 0, kWidth, kTitleHeight);
    p.setPen(QColor(10, 30, 90));
    p.drawText(box.translated(1, 1), Qt::AlignCenter, title);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, title);
}

// A bevel along the hole's outer edge, as if the tile sat in a window cut into the body.
void drawHoleBevel(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect edge = kRingOuter.adjusted(-1, -1, 1, 1);
    p.setPen(QColor(176, 170, 146));
    p.drawLine(edge.topLeft(), edge.topRight());
    p.drawLine(edge.topLeft(), edge.bottomLeft());
    p.setPen(QColor(252, 251, 244));
    p.drawLine(edge.bottomLeft(), edge.bottomRight());
    p.drawLine(edge.topRight(), edge.bottomRight());
}

// The picture at `scale` times its size; the key pixels and the window's outermost pixels are
// the 1x ones, each grown to a scale x scale block.
QImage drawBackground(int scale, int& strayKeyPixels) {
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    image.fill(kFrameBlue);
    {
        QPainter p(&image);
        p.scale(scale, scale);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        drawTitleBand(p);
        p.setPen(Qt::NoPen);
        p.setBrush(kBeige);
        p.drawPath(bodyPath());
        drawHoleBevel(p);
        // The ring is cut away; the head's edges that poke into it are blended over ink,
        // so they read as the head's own outline.
        p.fillRect(kRingOuter, kInk);
        drawTile(p);
        drawFace(p);
    }

    const Mask corner = cornerMask();
    const Mask ring = ringMask();
    strayKeyPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int px = x / scale;
            const int py = y / scale;
            if (corner[at(px, py)] != 0 || ring[at(px, py)] != 0) {
                row[x] = kKey;
            } else if (onOutline(corner, px, py)) {
                row[x] = kOutline.rgb();
            } else if ((row[x] | 0xFF000000) == kKey) {
                row[x] = qRgb(0, 255, 254); // must stay in the window
                ++strayKeyPixels;
            }
        }
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

// The face for the smallest icons, on a grid of 16 x 16 whose lines fall on whole pixels at
// 16: no ears, freckles or teeth, but a round head under a ginger cap, two big eyes looking
// crossed, a grin and the tongue, each a few pixels wide so that they stay apart.
void drawSmallFace(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(inkPen(1.0));
    p.setBrush(kSkin);
    p.drawEllipse(QRectF(1.5, 2.5, 13.0, 13.0));

    QPainterPath cap;
    cap.moveTo(1.5, 8.0);
    cap.cubicTo(1.0, 3.5, 4.5, 0.5, 8.0, 0.5);
    cap.cubicTo(11.5, 0.5, 15.0, 3.5, 14.5, 8.0);
    cap.lineTo(12.5, 5.5);
    cap.lineTo(10.5, 6.0);
    cap.lineTo(8.0, 4.5);
    cap.lineTo(5.5, 6.0);
    cap.lineTo(3.5, 5.5);
    cap.closeSubpath();
    p.setBrush(kHair);
    p.drawPath(cap);

    p.setPen(Qt::NoPen);
    for (const qreal left : {3.0, 9.0}) {
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(left, 6.0, 4.0, 4.0), 1.2, 1.2);
        p.setBrush(kInk);
        p.drawRect(QRectF(left < 8.0 ? left + 2.0 : left, 7.0, 2.0, 2.0));
    }

    p.setBrush(kMouth);
    p.drawRoundedRect(QRectF(4.0, 11.0, 8.0, 2.0), 1.0, 1.0);
    p.setPen(inkPen(0.8, kTongueDark));
    p.setBrush(kTongue);
    p.drawRoundedRect(QRectF(6.0, 11.5, 4.0, 4.5), 1.5, 1.5);
}

// Up to this size the icon is the small face; above it the picture's face, drawn alone.
constexpr int kLargestSmallIcon = 24;
// The square around the picture's face, ears, hair and tongue, with a little room.
const QRectF kFaceSquare(12.5, 33.0, 58.0, 58.0);

QImage drawIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    if (size <= kLargestSmallIcon) {
        p.scale(size / 16.0, size / 16.0);
        drawSmallFace(p);
        p.end();
        return icon;
    }
    const qreal scale = size / kFaceSquare.width();
    // Below the picture's own size the outlines grow, or they would fade to grey.
    const qreal stroke = scale < 1.0 ? 1.5 : 1.0;
    p.scale(scale, scale);
    p.translate(-kFaceSquare.topLeft());
    drawFace(p, stroke);
    p.end();
    return icon;
}

struct KeyCounts {
    int pixels = 0;
    int runs = 0;
    int rows = 0;
};

KeyCounts countKey(const QImage& image) {
    KeyCounts counts;
    for (int y = 0; y < image.height(); ++y) {
        bool rowHasKey = false;
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool isKey = (image.pixel(x, y) | 0xFF000000) == kKey;
            if (isKey) {
                ++counts.pixels;
                rowHasKey = true;
                if (!inRun) {
                    ++counts.runs;
                }
            }
            inRun = isKey;
        }
        if (rowHasKey) {
            ++counts.rows;
        }
    }
    return counts;
}

bool save(const QImage& image, const QDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "kvirlan_artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Fonts need a platform, but no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    int strayKeyPixels = 0;
    int strayKeyPixels2x = 0;
    const QImage background = drawBackground(1, strayKeyPixels);
    const QImage background2x = drawBackground(2, strayKeyPixels2x);
    if (!save(background, out, "background.png") || !save(background2x, out, "background@2x.png") ||
        !out.mkpath(QStringLiteral("icons"))) {
        return 1;
    }
    for (const int size : Desktop::kIconSizes) {
        if (!save(drawIcon(size), out, qPrintable(QStringLiteral("icons/%1.png").arg(size)))) {
            return 1;
        }
    }
    const KeyCounts counts = countKey(background);
    std::printf("key pixels: %d, runs: %d, rows: %d\n", counts.pixels, counts.runs, counts.rows);
    const KeyCounts counts2x = countKey(background2x);
    std::printf("2x key pixels: %d (4 x %d), runs: %d, rows: %d\n", counts2x.pixels,
                counts2x.pixels / 4, counts2x.runs, counts2x.rows);
    if (strayKeyPixels + strayKeyPixels2x > 0) {
        std::printf("note: %d drawn pixels had the key colour and were nudged off it\n",
                    strayKeyPixels + strayKeyPixels2x);
    }
    return 0;
}
