/*
 * Decodes PNG bytes, or uncompressed BMP bytes whose header has been checked, into one held
 * QImage. Encode, Draw and the accessors all read that image. Decode clears it first, so a failed
 * decode leaves nothing for them. Both formats face the same pixel-byte limit: a BMP first by its
 * own header fields, then, like a PNG, by the size the reader reports before decoding.
 */
#include "CxImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cstring>

namespace {

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool isPng(const std::uint8_t* bytes, std::uint32_t size)
{
    return size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

bool isBmp(const std::uint8_t* bytes, std::uint32_t size)
{
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// Reads little-endian, as BMP header fields are stored: bytes 01 02 00 00 give 0x0201.
std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t u16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool withinLimit(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    // Counted at 4 bytes a pixel in 64 bits: 8192 x 4096 gives exactly 128 MiB and passes, while
    // 8192 x 4097 fails.
    return std::int64_t(size.width()) * size.height() * 4 <= CxImage::kAllocationLimit;
}

// The header of an uncompressed BMP file as a screenshot writes it: every count is checked
// against the bytes there are before the decoder sees them.
bool plausibleBmp(const std::uint8_t* b, std::uint32_t size)
{
    // 54 bytes are the 14-byte file header and the 40-byte info header that every field below is
    // read from.
    if (size < 54)
        return false;
    const std::uint32_t offset = u32(b + 10);
    const std::uint32_t headerSize = u32(b + 14);
    const std::int32_t width = static_cast<std::int32_t>(u32(b + 18));
    const std::int32_t height = static_cast<std::int32_t>(u32(b + 22));
    const std::uint16_t planes = u16(b + 26);
    const std::uint16_t depth = u16(b + 28);
    const std::uint32_t compression = u32(b + 30);
    if (headerSize != 40 || planes != 1 || compression != 0)
        return false;
    if (depth != 8 && depth != 24 && depth != 32)
        return false;
    // A negative height marks rows stored top to bottom; its magnitude is the row count.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
    if (!withinLimit(QSize(width, static_cast<int>(rows))))
        return false;
    const std::int64_t palette = depth == 8 ? 4 * 256 : 0;
    if (offset < 54 + palette)
        return false;
    // Rows are padded to whole 4-byte words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes.
    const std::int64_t stride = (std::int64_t(width) * depth + 31) / 32 * 4;
    return std::int64_t(offset) + stride * rows <= size;
}

} // namespace

bool CxImage::Decode(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t type)
{
    mImage = QImage();
    if (!bytes || size == 0)
        return false;
    QByteArray format;
    // PNG is recognised whatever the type, but BMP only under TypeDetect, so type 4 with BMP bytes
    // leaves format empty and fails.
    if (isPng(bytes, size))
        format = "png";
    else if (type == TypeDetect && isBmp(bytes, size) && plausibleBmp(bytes, size))
        format = "bmp";
    if (format.isEmpty() || (type != TypeDetect && type != TypePng))
        return false;

    // fromRawData wraps the caller's bytes without copying; they are only read while this call
    // runs.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // The header's size is read before any pixel: a claim beyond the limit ends here.
    if (!withinLimit(reader.size()))
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    mImage = image;
    return true;
}

bool CxImage::Encode(std::vector<std::uint8_t>& out, std::uint32_t type) const
{
    if (type != TypePng || mImage.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(mImage) || png.isEmpty())
        return false;
    out.assign(png.constBegin(), png.constEnd());
    return true;
}

void CxImage::Draw(QPainter& painter, const QRect& rect, bool smooth) const
{
    if (mImage.isNull() || rect.isEmpty())
        return;
    // save and restore keep the smoothing hint from staying on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(rect, mImage);
    painter.restore();
}
