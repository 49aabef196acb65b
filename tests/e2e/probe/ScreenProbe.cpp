// Looks at the screen of the X server the end-to-end tests run, for what xdotool cannot
// tell: which pixels the window shows, and whether they are the picture's.
//
//   kvirlan_screenprobe grab SHOT.png
//       the whole X screen, as the server holds it (a nested compositor's output included)
//   kvirlan_screenprobe locate SHOT.png PICTURE.png
//       prints "X Y", where the window drawn 1:1 from the picture lies in the shot
//   kvirlan_screenprobe cut SHOT.png BEFORE.png PICTURE.png X Y SCALE
//       the window at device position X Y, scaled by SCALE: its cut-out shows what the
//       screen showed before it came, and nothing of the window shows the key colour
//   kvirlan_screenprobe match SHOT.png PICTURE.png X Y
//       the window's widget-free parts show the picture pixel for pixel (PICTURE may be the
//       double-size drawing: it is compared at its own size)
//   kvirlan_screenprobe edges SHOT.png X Y SCALE LEFT TOP WIDTH HEIGHT
//       the control at that place of the window shows a border on each of its four sides
//
// Exits 0 when what it checks holds, 1 when it does not, 2 on wrong use.

#include "Picture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QStringList>
#include <QTransform>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr QRgb kKey = 0xFF000000 | Picture::kKeyRgb;
// The parts of the picture that no control covers: the title band and the face's square.
const QRect kFreeAreas[] = {{0, 0, Picture::kWidth, 24}, {0, 24, 88, 80}};

bool IsKey(QRgb pixel) {
    return (pixel | 0xFF000000) == kKey;
}

QRgb Opaque(QRgb pixel) {
    return pixel | 0xFF000000;
}

QImage Load(const QString& path) {
    QImage image(path);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The picture's pixels that are not key-coloured, in the picture's own pixels.
QRegion Shape(const QImage& picture) {
    QRegion shape(picture.rect());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width();) {
            if (!IsKey(picture.pixel(x, y))) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width() && IsKey(picture.pixel(x, y))) {
                ++x;
            }
            shape -= QRect(start, y, x - start, 1);
        }
    }
    return shape;
}

// The widget-free pixels of a picture drawn at `factor` times the window's size, key
// pixels left out.
std::vector<QPoint> FreePixels(const QImage& picture, int factor) {
    std::vector<QPoint> pixels;
    for (const QRect& area : kFreeAreas) {
        const QRect scaled(area.topLeft() * factor, area.size() * factor);
        for (int y = scaled.top(); y <= scaled.bottom(); ++y) {
            for (int x = scaled.left(); x <= scaled.right(); ++x) {
                if (!IsKey(picture.pixel(x, y))) {
                    pixels.emplace_back(x, y);
                }
            }
        }
    }
    return pixels;
}

int Mismatches(const QImage& shot, const QImage& picture, const std::vector<QPoint>& pixels,
               QPoint at, int giveUpAfter) {
    int mismatches = 0;
    for (const QPoint& p : pixels) {
        const QPoint s = at + p;
        if (!shot.rect().contains(s) ||
            Opaque(shot.pixel(s)) != Opaque(picture.pixel(p.x(), p.y()))) {
            if (++mismatches > giveUpAfter) {
                break;
            }
        }
    }
    return mismatches;
}

int Grab(const QStringList& args) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shot.save(args.at(0)) ? 0 : 1;
}

int Locate(const QStringList& args) {
    const QImage shot = Load(args.at(0));
    const QImage picture = Load(args.at(1));
    const std::vector<QPoint> pixels = FreePixels(picture, 1);
    // A few pixels spread over the areas rule out most places at once.
    std::vector<QPoint> probes;
    for (std::size_t i = 0; i < pixels.size(); i += pixels.size() / 16) {
        probes.push_back(pixels[i]);
    }
    for (int y = 0; y + picture.height() <= shot.height(); ++y) {
        for (int x = 0; x + picture.width() <= shot.width(); ++x) {
            if (Mismatches(shot, picture, probes, {x, y}, 0) == 0 &&
                Mismatches(shot, picture, pixels, {x, y}, 0) == 0) {
                std::printf("%d %d\n", x, y);
                return 0;
            }
        }
    }
    std::fprintf(stderr, "the picture is nowhere in the shot\n");
    return 1;
}

int Cut(const QStringList& args) {
    const QImage shot = Load(args.at(0));
    const QImage before = Load(args.at(1));
    const QImage picture = Load(args.at(2));
    const QPoint at(args.at(3).toInt(), args.at(4).toInt());
    const qreal scale = args.at(5).toDouble();
    // The platform cuts the window by the shape scaled edge by edge, rounded.
    const QRegion shape = QTransform::fromScale(scale, scale).map(Shape(picture));
    const QSize size = picture.size() * scale;
    std::vector<char> inside(static_cast<std::size_t>(size.width() * size.height()), 0);
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size.width() && y < size.height() &&
               inside[static_cast<std::size_t>(y * size.width() + x)] != 0;
    };
    for (const QRect& rect : shape) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                inside[static_cast<std::size_t>(y * size.width() + x)] = 1;
            }
        }
    }
    int cut = 0;
    int cutNotBehind = 0;
    int key = 0;
    int edgeBehind = 0;
    int blackCorner = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QPoint s = at + QPoint(x, y);
            if (!shot.rect().contains(s)) {
                continue;
            }
            const QRgb shown = Opaque(shot.pixel(s));
            const QRgb behind = Opaque(before.pixel(s));
            if (!in(x, y)) {
                ++cut;
                cutNotBehind += shown != behind;
                continue;
            }
            key += IsKey(shown);
            const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            if (edge) {
                edgeBehind += shown == behind;
                // The corners' edge is the window's dark blue outline: black there is a
                // transparent pixel that the shape kept.
                const qreal row = y / scale;
                blackCorner += (row < 30 || row >= 300) && (shown & 0xFFFFFF) == 0;
            }
        }
    }
    std::printf("cut pixels %d (%.0f expected from %d at scale 1); of them not showing what "
                "lies behind: %d; key-coloured pixels: %d; edge pixels showing what lies "
                "behind: %d; black pixels on the corners' edge: %d\n",
                cut, 1889 * scale * scale, 1889, cutNotBehind, key, edgeBehind, blackCorner);
    return cut > 0 && cutNotBehind == 0 && key == 0 && edgeBehind == 0 && blackCorner == 0 ? 0 : 1;
}

int Match(const QStringList& args) {
    const QImage shot = Load(args.at(0));
    const QImage picture = Load(args.at(1));
    const QPoint at(args.at(2).toInt(), args.at(3).toInt());
    const int factor = picture.width() / Picture::kWidth;
    const std::vector<QPoint> pixels = FreePixels(picture, factor);
    const int mismatches = Mismatches(shot, picture, pixels, at, static_cast<int>(pixels.size()));
    std::printf("%d of %zu widget-free pixels differ from the %dx picture\n", mismatches,
                pixels.size(), factor);
    return mismatches == 0 ? 0 : 1;
}

int Luma(QRgb pixel) {
    return qGray(pixel);
}

int Edges(const QStringList& args) {
    const QImage shot = Load(args.at(0));
    const QPoint at(args.at(1).toInt(), args.at(2).toInt());
    const qreal scale = args.at(3).toDouble();
    const QRect control(args.at(4).toInt(), args.at(5).toInt(), args.at(6).toInt(),
                        args.at(7).toInt());
    // The device pixels the platform gives the control.
    const QRect pixels = QTransform::fromScale(scale, scale).map(QRegion(control)).boundingRect();
    const QPoint middle = pixels.center();
    struct TSide {
        const char* Name;
        QPoint Edge;
        QPoint Outward;
    };
    const TSide sides[] = {
        {"left", {pixels.left(), middle.y()}, {-1, 0}},
        {"right", {pixels.right(), middle.y()}, {1, 0}},
        {"top", {middle.x(), pixels.top()}, {0, -1}},
        {"bottom", {middle.x(), pixels.bottom()}, {0, 1}},
    };
    int missing = 0;
    for (const TSide& side : sides) {
        const int edge = Luma(shot.pixel(at + side.Edge));
        const int outside = Luma(shot.pixel(at + side.Edge + side.Outward));
        const int inside = Luma(shot.pixel(at + side.Edge - 3 * side.Outward));
        const bool drawn = edge + 16 < outside && edge + 16 < inside;
        std::printf("%s border: %d between %d outside and %d inside: %s\n", side.Name, edge,
                    outside, inside, drawn ? "drawn" : "MISSING");
        missing += !drawn;
    }
    return missing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The shot is the X server's own pixels, never scaled.
    qunsetenv("QT_SCALE_FACTOR");
    qputenv("QT_QPA_PLATFORM", command == QLatin1String("grab") ? "xcb" : "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QGuiApplication::arguments().mid(2);
    struct TCommand {
        const char* Name;
        int Arguments;
        int (*Run)(const QStringList&);
    };
    const TCommand commands[] = {
        {"grab", 1, Grab},   {"locate", 2, Locate}, {"cut", 6, Cut},
        {"match", 4, Match}, {"edges", 8, Edges},
    };
    for (const TCommand& c : commands) {
        if (command == QLatin1String(c.Name) && args.size() == c.Arguments) {
            return c.Run(args);
        }
    }
    std::fprintf(stderr, "usage: see the head of ScreenProbe.cpp\n");
    return 2;
}
