// The picture a saved markup carries: the view's own pixels around the annotations,
// built as a BMP file at the screen's depth and then encoded as PNG.

#include "CxImage.h"
#include "Markup.h"
#include "SketvonDoc.h"
#include "SketvonView.h"

#include "OdDbEntity.h"
#include "OdGsDevice.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Room around the annotations' box on every side, in pixels.
const int kMargin = 20;
// The BMP file header takes 14 bytes and the BITMAPINFOHEADER takes 40. Every field written by
// offset below, from 2 up to 28, falls inside these 54 bytes, and the palette follows at once.
const std::uint32_t kFileHeaderSize = 14;
const std::uint32_t kInfoHeaderSize = 40;

// Stores the value little-endian, low byte first, as BMP fields are laid out; both bytes must
// already exist in the vector.
void put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}

// Byte i gets bits 8i to 8i+7, so 0x00010203 is stored as 03 02 01 00.
void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

// The colours of a palette screen: black and white; the sixteen standard colours; a
// 6 x 6 x 6 colour cube with forty greys.
QVector<QRgb> paletteOf(int depth)
{
    QVector<QRgb> colours;
    // The entry counts match what BitmapToBmp reserves: 2 for depth 1, 16 for depth 4, and for
    // depth 8 (the only other depth it passes) 216 cube colours plus 40 greys, 256 in all.
    if (depth == 1) {
        colours << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    } else if (depth == 4) {
        const int levels[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (const auto& level : levels)
            colours << qRgb(level[0], level[1], level[2]);
    } else {
        // Each channel steps by 51, so levels 0 to 5 give 0, 51, ..., 255.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    colours << qRgb(r * 51, g * 51, b * 51);
        for (int i = 0; i < 40; ++i) {
            // The greys run 3, 9, ... up to 3 + 39 × 6 = 237.
            const int grey = 3 + i * 6;
            colours << qRgb(grey, grey, grey);
        }
    }
    return colours;
}

// Opens the id for read and gives false when it is not an entity or reports no valid extents, so
// callers only ever add real boxes to their union.
bool entityExtents(const OdDbObjectId& id, OdGeExtents3d& extents)
{
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForRead).get());
    return !entity.isNull() && entity->getGeomExtents(extents) == eOk && extents.isValidExtents();
}

} // namespace

// One function-local static shared by every document, returned by reference so it can be set;
// while it holds a function, screenDepth asks it instead of the screen.
std::function<int()>& CSketvonDoc::screenDepthSource()
{
    static std::function<int()> source;
    return source;
}

int CSketvonDoc::screenDepth()
{
    // 24 is kept when neither a set source nor a primary screen exists.
    int depth = 24;
    if (const std::function<int()>& source = screenDepthSource())
        depth = source();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        depth = screen->depth();
    // Rounds up to a depth BMP stores: 2 becomes 4, 15 or 16 become 24, and 30 becomes 32.
    if (depth <= 1)
        return 1;
    if (depth <= 4)
        return 4;
    if (depth <= 8)
        return 8;
    if (depth <= 24)
        return 24;
    // Deeper screens hand out 32-bit pixels.
    return 32;
}

std::vector<unsigned char> CSketvonDoc::BitmapToBmp(const QImage& bitmap, int depth)
{
    std::vector<unsigned char> bytes;
    // One 0xffRRGGBB word per pixel, so both branches below read each pixel as a QRgb.
    const QImage source = bitmap.convertToFormat(QImage::Format_RGB32);
    // An empty vector is the failure result, and BitmapToPng stops on it.
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return bytes;
    // Any other depth, such as 16, is written as 32 bits.
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        depth = 32;
    const std::int64_t width = source.width();
    const std::int64_t height = source.height();
    // Palette entries exist only at 8 bits or fewer: 2, 16 or 256 of them, each four bytes in the
    // file.
    const std::int64_t entries = depth <= 8 ? (std::int64_t(1) << depth) : 0;
    const std::int64_t paletteSize = 4 * entries;
    // Rows are padded to a multiple of 4 bytes. Width 10 at depth 4 is 40 bits, and (40 + 31) / 32
    // × 4 = 8 bytes; at depth 24 it is 240 bits, giving 32 bytes where 30 are used.
    const std::int64_t stride = (width * depth + 31) / 32 * 4;
    const std::int64_t imageSize = stride * height;
    // Computed in 64 bits so the check catches a picture too large for the file's signed 32-bit
    // size field before anything is allocated.
    const std::int64_t fileSize = kFileHeaderSize + kInfoHeaderSize + paletteSize + imageSize;
    if (fileSize > std::numeric_limits<std::int32_t>::max())
        return bytes;
    // Zero-filled, so padding, compression (0, uncompressed), resolution, colour counts, each
    // palette entry's fourth byte and the bits ORed in below all start at zero.
    bytes.assign(std::size_t(fileSize), 0);

    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, std::uint32_t(fileSize));
    put32(bytes, 10, std::uint32_t(kFileHeaderSize + kInfoHeaderSize + paletteSize));
    put32(bytes, 14, kInfoHeaderSize);
    put32(bytes, 18, std::uint32_t(width));
    // A positive height marks rows stored bottom-up, which is why row y is written at height − 1 −
    // y.
    put32(bytes, 22, std::uint32_t(height));
    put16(bytes, 26, 1);
    put16(bytes, 28, std::uint16_t(depth));

    unsigned char* pixels = bytes.data() + kFileHeaderSize + kInfoHeaderSize + paletteSize;
    if (depth <= 8) {
        const QVector<QRgb> colours = paletteOf(depth);
        unsigned char* table = bytes.data() + kFileHeaderSize + kInfoHeaderSize;
        for (int i = 0; i < colours.size(); ++i) {
            table[4 * i] = static_cast<unsigned char>(qBlue(colours[i]));
            table[4 * i + 1] = static_cast<unsigned char>(qGreen(colours[i]));
            table[4 * i + 2] = static_cast<unsigned char>(qRed(colours[i]));
        }
        // Threshold dithering maps each pixel to an index into exactly this palette, so every
        // index fits in depth bits.
        const QImage indexed = source.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither);
        for (std::int64_t y = 0; y < height; ++y) {
            const uchar* line = indexed.constScanLine(int(y));
            unsigned char* row = pixels + (height - 1 - y) * stride;
            for (std::int64_t x = 0; x < width; ++x) {
                const unsigned index = line[x];
                const std::int64_t bit = x * depth;
                // Pixels fill each byte from its high bits. At depth 4, x = 2 lands in byte 1 with
                // shift 4 and x = 3 lands in byte 1 with shift 0; at depth 1, x = 0 takes bit 7.
                const int shift = 8 - depth - int(bit % 8);
                row[bit / 8] = static_cast<unsigned char>(row[bit / 8] | (index << shift));
            }
        }
    } else {
        // 3 bytes per pixel at 24 and 4 at 32; the fourth byte of a 32-bit pixel stays zero.
        const int bytesPerPixel = depth / 8;
        for (std::int64_t y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(int(y)));
            unsigned char* row = pixels + (height - 1 - y) * stride;
            for (std::int64_t x = 0; x < width; ++x) {
                unsigned char* pixel = row + x * bytesPerPixel;
                // BMP keeps each pixel as blue, green, red.
                pixel[0] = static_cast<unsigned char>(qBlue(line[x]));
                pixel[1] = static_cast<unsigned char>(qGreen(line[x]));
                pixel[2] = static_cast<unsigned char>(qRed(line[x]));
            }
        }
    }

    return bytes;
}

void CSketvonDoc::BitmapToPng(const QImage& bitmap, std::vector<unsigned char>& bytes)
{
    // Built at the screen's depth, so a palette screen's picture carries its reduced colours into
    // the PNG; an empty BMP leaves bytes empty.
    bytes = BitmapToBmp(bitmap, screenDepth());
    if (bytes.empty())
        return;
    // A picture that does not decode or encode is sent as the BMP it was built as.
    CxImage image;
    std::vector<std::uint8_t> png;
    if (image.Decode(bytes.data(), std::uint32_t(bytes.size()), CxImage::TypeDetect)
        && image.Encode(png, CxImage::TypePng))
        bytes.assign(png.begin(), png.end());
}

void CSketvonDoc::RenderScreenshot(std::vector<unsigned char>& bytes)
{
    OdGeExtents3d box;
    // The union of the extents of the current markup's annotations that have an entity; it is
    // stored in m_annotationBox even when no picture follows.
    for (const CAnnotation& annotation : m_currentMarkup.GetXData().annotationList) {
        OdGeExtents3d extents;
        if (!annotation.entity.isNull() && entityExtents(annotation.entity, extents))
            box.addExt(extents);
    }
    m_annotationBox = box;
    // Cleared before any early return, so every failure below leaves bytes empty.
    bytes.clear();

    CSketvonView* view = GetView();
    OdGsDevice* device = view ? view->device() : nullptr;
    if (!device)
        return;
    OdGsDCRect size;
    device->getSize(size);
    const qint64 viewWidth = size.width();
    const qint64 viewHeight = size.height();
    if (viewWidth <= 0 || viewHeight <= 0)
        return;

    // Without annotations on the drawing the whole view is the picture.
    qint64 left = 0, top = 0, width = viewWidth, height = viewHeight;
    if (box.isValidExtents()) {
        // The screen y of the two corners may come out in either order, hence the absolute
        // differences and the minimum corner.
        const QPoint first = view->WorldToScreen(box.minPoint());
        const QPoint second = view->WorldToScreen(box.maxPoint());
        // Example: corners at (100, 200) and (300, 50) with margin 20 give width 240, height 190,
        // left 80 and top 30. In a view 250 wide, left moves back to 10 and the width stays 240.
        width = std::abs(qint64(second.x()) - first.x()) + 2 * kMargin;
        height = std::abs(qint64(second.y()) - first.y()) + 2 * kMargin;
        left = std::max<qint64>(std::min(first.x(), second.x()) - qint64(kMargin), 0);
        top = std::max<qint64>(std::min(first.y(), second.y()) - qint64(kMargin), 0);
        // Held inside the view on every side: moved in first, cut only when larger.
        if (left + width > viewWidth)
            left = std::max<qint64>(viewWidth - width, 0);
        if (top + height > viewHeight)
            top = std::max<qint64>(viewHeight - height, 0);
        width = std::min(width, viewWidth - left);
        height = std::min(height, viewHeight - top);
    }
    // The device rectangle may give its corners either way round; the smaller one is the origin
    // the crop is offset from.
    const long originX = std::min(size.m_min.x, size.m_max.x);
    const long originY = std::min(size.m_min.y, size.m_max.y);
    // The device paints what waits for it into its image, which holds only the view.
    device->update();
    QImage picture;
    // OdGsDCRect takes x-min, x-max, y-min, y-max; when the snapshot fails, bytes stays empty.
    if (!device->getSnapShot(picture, OdGsDCRect(originX + long(left), originX + long(left + width),
                                                 originY + long(top), originY + long(top + height))))
        return;
    BitmapToPng(picture, bytes);
}
