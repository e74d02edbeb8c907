#pragma once

// The viewer's image kit: decodes a PNG, or the uncompressed BMP file a screenshot is
// built as, into an image; encodes an image as PNG; draws it stretched over a rectangle.
// Every failure is a false result and leaves no image behind.

#include <QImage>

#include <cstdint>
#include <vector>

class QPainter;
class QRect;

class CxImage {
public:
    // Image types of Decode and Encode.
    enum : std::uint32_t {
        TypeDetect = 0,   // Decode only: PNG or BMP, told by the data
        TypePng = 4,
    };

    // Images whose pixels would need more than this many bytes are refused before any
    // pixel is decoded (a header may claim any size).
    static constexpr std::int64_t kAllocationLimit = 128LL * 1024 * 1024;

    CxImage() = default;

    // Decodes size bytes. Type 4 takes PNG only; type 0 also takes an uncompressed BMP
    // of 8 (with colour table), 24 or 32 bits per pixel. False, with no image, for any
    // other type, for bytes of another format, for damaged or truncated data and for
    // images over the allocation limit.
    bool Decode(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t type);

    // The image as a PNG file (type 4 only); false for an image that did not decode.
    bool Encode(std::vector<std::uint8_t>& out, std::uint32_t type) const;

    // Stretches the image over the rectangle, smoothed when asked; draws nothing for an
    // image that did not decode.
    void Draw(QPainter& painter, const QRect& rect, bool smooth) const;

    bool IsValid() const { return !mImage.isNull(); }
    int GetWidth() const { return mImage.width(); }
    int GetHeight() const { return mImage.height(); }
    const QImage& image() const { return mImage; }

private:
    QImage mImage;
};
