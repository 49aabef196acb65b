// RawPicture: a picture stored as its pixels and read back in place.
#include "RawPicture.h"

#include <QByteArray>
#include <QImage>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Gives each pixel its own colour and alpha, so a moved or swapped pixel breaks the comparison; at
// x = 2, y = 1 the pixel is red 80, green 60, blue 90, alpha 215.
QImage Sample(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgba(x * 40, y * 60, 90, 255 - x * 20));
        }
    }
    return image;
}

TEST(RawPicture, ReadsBackWhatItStoredAndBorrowsTheBytes) {
    const QImage samples[] = {
        Sample(5, 3, QImage::Format_RGB32), Sample(5, 3, QImage::Format_ARGB32),
        Sample(3, 2, QImage::Format_RGB888), // lines padded to four bytes
    };
    for (const QImage& sample : samples) {
        SCOPED_TRACE(sample.format());
        // The check against constBits below relies on Encode putting the THeader first, with the
        // pixel lines right after it.
        const QByteArray bytes = RawPicture::Encode(sample);
        // On four-byte boundaries, as the program's resources lie.
        std::vector<quint32> words((static_cast<std::size_t>(bytes.size()) + 3) / 4);
        std::memcpy(words.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const auto* data = reinterpret_cast<const uchar*>(words.data());
        const QImage read = RawPicture::Decode(data, bytes.size());
        EXPECT_EQ(read, sample);
        EXPECT_EQ(read.constBits(), data + sizeof(RawPicture::THeader)) << "copied, not borrowed";
    }
}

TEST(RawPicture, AnythingButAWholePictureReadsAsNone) {
    const QByteArray bytes = RawPicture::Encode(Sample(4, 2, QImage::Format_RGB32));
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // Every prefix shorter than the whole encoding, from 0 bytes upward, must read as a null
    // image, and so must a null pointer given the full size.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        EXPECT_TRUE(RawPicture::Decode(data, size).isNull()) << size << " bytes";
    }
    EXPECT_TRUE(RawPicture::Decode(nullptr, bytes.size()).isNull());

    struct TDamage {
        const char* Name;
        std::size_t Offset;
        quint32 Value;
    };
    // Each entry overwrites one 32-bit field in a copy that is otherwise good. The 4-pixel RGB32
    // sample needs 16 bytes per line, so 15 is too short. A height of 3 asks for a third line that
    // the 2-line data lacks.
    const TDamage damages[] = {
        {"magic", 0, 0x21212121},
        {"width 0", offsetof(RawPicture::THeader, Width), 0},
        {"lines shorter than the width", offsetof(RawPicture::THeader, BytesPerLine), 15},
        {"an invalid format", offsetof(RawPicture::THeader, Format), QImage::Format_Invalid},
        {"a format past the last", offsetof(RawPicture::THeader, Format), QImage::NImageFormats},
        {"more lines than bytes", offsetof(RawPicture::THeader, Height), 3},
    };
    for (const TDamage& damage : damages) {
        QByteArray damaged = bytes;
        std::memcpy(damaged.data() + damage.Offset, &damage.Value, sizeof(damage.Value));
        EXPECT_TRUE(
            RawPicture::Decode(reinterpret_cast<const uchar*>(damaged.constData()), damaged.size())
                .isNull())
            << damage.Name;
    }
}

TEST(RawPicture, LinesOffFourByteBoundariesAreCopied) {
    const QImage sample = Sample(4, 2, QImage::Format_RGB32);
    const QByteArray bytes = RawPicture::Encode(sample);
    // Four spare bytes let the copy start one to three bytes in. Any shift that puts the pixels on
    // a four-byte boundary is skipped, since Decode may then borrow the bytes instead of copying
    // them.
    std::vector<uchar> shifted(static_cast<std::size_t>(bytes.size()) + 4);
    for (std::size_t shift = 1; shift < 4; ++shift) {
        uchar* start = shifted.data() + shift;
        std::memcpy(start, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (reinterpret_cast<quintptr>(start + sizeof(RawPicture::THeader)) % 4 == 0) {
            continue;
        }
        const QImage read = RawPicture::Decode(start, bytes.size());
        EXPECT_EQ(read, sample) << shift;
        EXPECT_NE(read.constBits(), start + sizeof(RawPicture::THeader)) << shift;
    }
}

} // namespace
