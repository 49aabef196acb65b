#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGlobal>
#include <cstring>

// A picture stored as its pixels. The window reads the pictures it shows at start in place,
// from the program's resources: no image reader to look through its plug-ins (Qt does that
// the first time any image is read) and no decoding. The build writes them
// (rawpicture.cpp) from the PNG drawings, which stay the pictures' source.
//
// The bytes: the eight characters "KVRAWPIC", then the width, the height, the bytes per
// line and the QImage::Format, four bytes each in the machine's own order, then the lines.
namespace RawPicture {

struct THeader {
    char Magic[8];
    quint32 Width;
    quint32 Height;
    quint32 BytesPerLine;
    quint32 Format;
};

inline constexpr char kMagic[sizeof(THeader::Magic)] = {'K', 'V', 'R', 'A', 'W', 'P', 'I', 'C'};

inline QByteArray Encode(const QImage& image) {
    THeader header{};
    std::memcpy(header.Magic, kMagic, sizeof(kMagic));
    header.Width = static_cast<quint32>(image.width());
    header.Height = static_cast<quint32>(image.height());
    header.BytesPerLine = static_cast<quint32>(image.bytesPerLine());
    header.Format = static_cast<quint32>(image.format());
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof(header));
    bytes.append(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return bytes;
}

// The picture over `bytes`, which must outlive it and stay unchanged; a null image when they
// hold no whole picture. Lines that do not start on 4-byte boundaries, as an image's must,
// are copied.
inline QImage Decode(const uchar* bytes, qsizetype size) {
    THeader header{};
    if (bytes == nullptr || size < static_cast<qsizetype>(sizeof(header))) {
        return {};
    }
    std::memcpy(&header, bytes, sizeof(header));
    if (std::memcmp(header.Magic, kMagic, sizeof(kMagic)) != 0 || header.Width == 0 ||
        header.Height == 0 || header.Format == QImage::Format_Invalid ||
        header.Format >= QImage::NImageFormats) {
        return {};
    }
    const auto format = static_cast<QImage::Format>(header.Format);
    const qint64 lineBytes =
        (qint64{header.Width} * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
    if (header.BytesPerLine < lineBytes ||
        qint64{header.BytesPerLine} * header.Height > size - qsizetype{sizeof(header)}) {
        return {};
    }
    const uchar* lines = bytes + sizeof(header);
    const QImage picture(lines, static_cast<int>(header.Width), static_cast<int>(header.Height),
                         static_cast<qsizetype>(header.BytesPerLine), format);
    const bool aligned = reinterpret_cast<quintptr>(lines) % 4 == 0 && header.BytesPerLine % 4 == 0;
    return aligned ? picture : picture.copy();
}

} // namespace RawPicture
