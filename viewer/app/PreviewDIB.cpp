/*
 * Reads the thumbnail stored inside a drawing file, without importing the drawing, and paints it
 * scaled into a rectangle. LoadFile fills m_thumbnail and turns a PNG part into a bitmap part, so
 * Draw has only two paths to handle. For the bitmap part, bitmapImage rebuilds a complete BMP file
 * for Qt's reader and fit works out the centred target. The metafile part is used only when there
 * is no bitmap part, and Draw decodes again on every call.
 */
#include "PreviewDIB.h"

#include "WmfPicture.h"

#include "OdError.h"
#include "OdRxSystemServices.h"
#include "OdStreamBuf.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstdint>

namespace {

// Reads little-endian at byte offset at. The caller must already know that four bytes from at lie
// within data, as bitmapImage ensures with its 40-byte minimum.
quint32 readU32(const OdBinaryData& data, std::size_t at)
{
    return qFromLittleEndian<quint32>(data.getPtr() + at);
}

quint16 readU16(const OdBinaryData& data, std::size_t at)
{
    return qFromLittleEndian<quint16>(data.getPtr() + at);
}

} // namespace

void CPreviewDIB::LoadFile(const QString& path)
{
    // Cleared before any check, so every early return and a caught OdError leave no thumbnail from
    // the previous file.
    m_thumbnail.clear();
    const QString suffix = path.right(4).toLower();
    if (path.isEmpty() || (suffix != QLatin1String(".dwg") && suffix != QLatin1String(".dxf")))
        return;
    OdRxSystemServices* services = odSystemServices();
    if (services == nullptr)
        return;
    try {
        OdStreamBufPtr stream = services->createFile(OdString(path), OdSys::kFileRead, OdSys::kShareDenyNo,
                                                     OdSys::kOpenExisting);
        OdThumbnailImage image;
        if (stream.isNull() || odDbGetPreviewBitmap(stream.get(), &image) != eOk)
            return;
        // Converting here means Draw finds a PNG thumbnail in the bmp part and never has to decode
        // PNG itself.
        if (!image.png.isEmpty())
            image.convPngToBmp();
        m_thumbnail = image;
    } catch (const OdError&) {
        // No thumbnail is no error: the preview stays empty.
    }
}

// Scales along the longer side first, capped at the container, then shrinks both sides if the
// other side still overflows. Example: 200 x 100 into 150 x 120 gives width 150 and height
// 100*150/200 = 75, placed at (0, 22) by integer halving of 45.
QRect CPreviewDIB::fit(int w, int h, int cw, int ch)
{
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return QRect();
    // 64-bit products: thumbnails' sizes come from files.
    qint64 width = 0;
    qint64 height = 0;
    if (w < h) {
        height = std::min(h, ch);
        width = qint64(w) * height / h;
        if (width > cw) {
            height = qint64(cw) * height / width;
            width = cw;
        }
    } else {
        width = std::min(w, cw);
        height = qint64(h) * width / w;
        if (height > ch) {
            width = qint64(ch) * width / height;
            height = ch;
        }
    }
    if (width <= 0 || height <= 0)
        return QRect();
    return QRect(int((cw - width) / 2), int((ch - height) / 2), int(width), int(height));
}

QImage CPreviewDIB::bitmapImage(const OdBinaryData& dib)
{
    const std::size_t size = dib.size();
    if (size < 40)
        return QImage();
    const quint32 headerSize = readU32(dib, 0);
    const qint32 width = static_cast<qint32>(readU32(dib, 4));
    const qint32 height = static_cast<qint32>(readU32(dib, 8));
    const quint16 planes = readU16(dib, 12);
    const quint16 bits = readU16(dib, 14);
    const quint32 compression = readU32(dib, 16);
    // Uncompressed pictures only, of a size a thumbnail can have.
    if (headerSize < 40 || headerSize > size || planes != 1 || compression != 0)
        return QImage();
    // Width must be positive, while a negative height marks rows stored top-down. Both are capped
    // at 16384 in magnitude.
    if (width <= 0 || height == 0 || width > 16384 || height > 16384 || height < -16384)
        return QImage();
    std::uint64_t paletteEntries = 0;
    switch (bits) {
    case 1: paletteEntries = 2; break;
    case 4: paletteEntries = 16; break;
    case 8: paletteEntries = 256; break;
    case 16:
    case 24:
    case 32: break;
    default: return QImage();
    }
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -std::int64_t(height) : height);
    // Rows are padded to multiples of 4 bytes. For example, 10 pixels at 24 bits is 240 bits,
    // which rounds up to 256 bits, a stride of 32 bytes.
    const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    // Computed in 64 bits, so even the largest accepted picture cannot overflow before it is
    // compared with size.
    const std::uint64_t needed = headerSize + paletteEntries * 4 + stride * rows;
    if (needed > size)
        return QImage();
    // The image reader takes the picture once it has the file header that the part
    // leaves out.
    QByteArray file;
    const quint32 fileSize = quint32(14 + needed);
    const quint32 offset = quint32(14 + headerSize + paletteEntries * 4);
    file.resize(14);
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(fileSize, reinterpret_cast<uchar*>(file.data()) + 2);
    qToLittleEndian<quint32>(0, reinterpret_cast<uchar*>(file.data()) + 6);
    qToLittleEndian<quint32>(offset, reinterpret_cast<uchar*>(file.data()) + 10);
    file.append(reinterpret_cast<const char*>(dib.getPtr()), int(needed));
    return QImage::fromData(file, "BMP");
}

void CPreviewDIB::Draw(QPainter* painter, int x, int y, int width, int height) const
{
    if (painter == nullptr)
        return;
    // A bitmap part takes precedence. When it is present but unreadable, nothing is drawn and the
    // metafile part is not tried.
    if (!m_thumbnail.bmp.isEmpty()) {
        const QImage image = bitmapImage(m_thumbnail.bmp);
        if (image.isNull())
            return;
        const QRect target = fit(image.width(), image.height(), width, height);
        if (target.isEmpty())
            return;
        painter->drawImage(target.translated(x, y), image);
        return;
    }
    if (m_thumbnail.wmf.isEmpty())
        return;
    const WmfPicture picture = WmfPicture::read(m_thumbnail.wmf.getPtr(), m_thumbnail.wmf.size());
    const QRect target = fit(picture.size().width(), picture.size().height(), width, height);
    if (picture.isNull() || target.isEmpty())
        return;
    picture.play(*painter, target.translated(x, y));
}
