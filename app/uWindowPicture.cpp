#include "uWindowPicture.h"

#include "RawPicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResource>
#include <QTransform>
#include <algorithm>

namespace {

// The platform maps a window's shape to device pixels by rounding each edge of each
// rectangle, which is what the transform does to a region.
QRegion ScaledRegion(const QRegion& region, qreal ratio) {
    return QTransform::fromScale(ratio, ratio).map(region);
}

// The source picture with every pixel outside the shape made transparent.
QImage CutSource(const QImage& source, const QRegion& shape, int factor) {
    QImage cut = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRegion holes = QRegion(cut.rect()) - ScaledRegion(shape, factor);
    for (const QRect& hole : holes) {
        for (int y = hole.top(); y <= hole.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(cut.scanLine(y));
            std::fill(row + hole.left(), row + hole.right() + 1, QRgb{0});
        }
    }
    return cut;
}

} // namespace

QImage WindowPicture(const QImage& picture, const QImage& detailed, const QRegion& shape,
                     qreal ratio) {
    if (picture.isNull() || ratio <= 0) {
        return {};
    }
    const QSize size = picture.size() * ratio;
    const bool useDetailed = ratio > 1 && detailed.size() == picture.size() * 2;
    const QImage& drawing = useDetailed ? detailed : picture;
    const QImage source = CutSource(drawing, shape, useDetailed ? 2 : 1);
    if (source.size() == size && !drawing.hasAlphaChannel()) {
        // At an opaque drawing's own scale the cut source is the answer: the pixels inside the
        // shape are the drawing's own, the rest transparent.
        QImage painted = source;
        painted.setDevicePixelRatio(ratio);
        return painted;
    }
    // Smooth scaling blends the picture's edges with the transparent holes; as the source is
    // premultiplied, the holes add no colour of their own (never the key colour's).
    const QImage scaled = source.size() == size ? source
                                                : source.scaled(size, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation);
    const QImage nearest = picture.convertToFormat(QImage::Format_RGB32);

    QImage painted(size, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    const QRegion inside = ScaledRegion(shape, ratio) & QRect(QPoint(0, 0), size);
    for (const QRect& rect : inside) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
            auto* to = reinterpret_cast<QRgb*>(painted.scanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb pixel = from[x];
                if (qAlpha(pixel) == 255) {
                    to[x] = pixel;
                } else if (qAlpha(pixel) > 0) {
                    // An edge pixel that the scaling half blended with a hole: its own colour,
                    // made opaque, as the shape keeps it whole.
                    to[x] = qUnpremultiply(pixel) | 0xFF000000;
                } else {
                    // Inside the shape, yet all of it scaled from holes: the picture's pixel
                    // that the platform maps it to.
                    const int px = std::min(static_cast<int>(x / ratio), picture.width() - 1);
                    const int py = std::min(static_cast<int>(y / ratio), picture.height() - 1);
                    to[x] = nearest.pixel(px, py);
                }
            }
        }
    }
    painted.setDevicePixelRatio(ratio);
    return painted;
}

QImage ResourcePicture(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) {
        return {};
    }
    return RawPicture::Decode(resource.data(), resource.size());
}

TPictureLabel::TPictureLabel(QWidget* parent) : QLabel(parent) {
}

void TPictureLabel::SetPictures(const QImage& picture, const QString& detailedFile) {
    setPixmap(QPixmap::fromImage(picture));
    FPicture = picture;
    FDetailedFile = detailedFile;
    FDetailed = QImage();
    FPainted = QImage();
    update();
}

const QImage& TPictureLabel::Detailed() {
    if (!FDetailedFile.isEmpty()) {
        FDetailed = QImage(FDetailedFile);
        FDetailedFile.clear();
    }
    return FDetailed;
}

void TPictureLabel::paintEvent(QPaintEvent* event) {
    if (FPicture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QRegion windowShape = window()->mask();
    const QRegion shape = windowShape.isEmpty()
                              ? QRegion(FPicture.rect())
                              : windowShape.translated(-mapTo(window(), QPoint(0, 0)));
    if (FPainted.isNull() || FPainted.devicePixelRatio() != ratio || FPaintedShape != shape) {
        FPainted = WindowPicture(FPicture, ratio > 1 ? Detailed() : QImage(), shape, ratio);
        FPaintedShape = shape;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), FPainted);
}
