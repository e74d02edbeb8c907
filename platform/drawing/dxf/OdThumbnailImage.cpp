/*
 * Pulls the preview picture out of a drawing file without importing the drawing, and turns a PNG
 * preview into the bitmap form a DXF file stores. odDbGetPreviewBitmap picks the reader from the
 * first six bytes: a DWG version string goes to readDwgPreview through BoundedReader, and anything
 * else goes to readDxfPreview, which walks the exchange-format groups. Both readers signal a
 * damaged preview by throwing Damaged, which the entry point turns into eInvalidInput. They fill a
 * local image that is copied out only on eOk. convPngToBmp checks the PNG's own chunks with
 * readPngChunks before letting QImage decode it, then writes the DIB header, colour table and rows
 * itself.
 */
#include "OdThumbnailImage.h"

#include "DxfGroupSource.h"
#include "OdError.h"
#include "OdStreamBuf.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <cstring>

namespace {

// Caps any one part so that a damaged size field fails before a large allocation; the DXF reader
// applies the same cap to the declared and accumulated byte counts.
constexpr OdUInt64 kMaxPartBytes = 16 * 1024 * 1024;
// Largest width or height convPngToBmp turns; at 24 bits a 4096 x 4096 bitmap has about 50 MB of
// rows, well inside the 32-bit sizes used.
constexpr int kMaxPngSide = 4096;
// Opens a DWG file's preview section.
const unsigned char kPreviewSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                            0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Thrown by the readers for any preview that does not fit its own sizes; caught only in
// odDbGetPreviewBitmap.
class Damaged {};

// Reads of a stream that refuse anything beyond its end before touching it.
class BoundedReader {
public:
    // The length is taken once, at construction, so every bound is checked against the stream as
    // it was then.
    explicit BoundedReader(OdStreamBuf* stream) : m_stream(stream), m_length(stream->length()) {}
    OdUInt64 length() const { return m_length; }
    void read(OdUInt64 at, void* buffer, OdUInt64 count)
    {
        // Testing at first keeps m_length - at from wrapping: with a length of 100, at 98 and
        // count 4 fail because 4 > 2, and at 120 fails before any subtraction.
        if (at > m_length || count > m_length - at)
            throw Damaged();
        m_stream->seek(static_cast<OdInt64>(at), OdDb::kSeekFromStart);
        // A zero count still seeks, but getBytes is not called.
        if (count > 0)
            m_stream->getBytes(buffer, static_cast<OdUInt32>(count));
    }
    OdUInt32 uint32(OdUInt64 at)
    {
        unsigned char bytes[4];
        read(at, bytes, 4);
        return qFromLittleEndian<quint32>(bytes);
    }
    OdUInt8 byte(OdUInt64 at)
    {
        OdUInt8 value = 0;
        read(at, &value, 1);
        return value;
    }
    OdBinaryData part(OdUInt64 at, OdUInt64 size)
    {
        // Checked before resize, so the OdUInt32 cast never truncates and a size from a damaged
        // table allocates nothing.
        if (size > kMaxPartBytes)
            throw Damaged();
        OdBinaryData bytes;
        bytes.resize(static_cast<OdUInt32>(size));
        read(at, bytes.asArrayPtr(), size);
        return bytes;
    }

private:
    OdStreamBuf* m_stream;
    OdUInt64 m_length;
};

// "AC1012" (R13) and later keep the section; older files have no such part.
bool hasPreviewSection(const char* version)
{
    // Only six bytes are read, so only those are tested: "AC1015" gives 15 and has the section,
    // "AC1009" gives 9 and has none, and non-digits in places 5 and 6 count as no section.
    if (std::strncmp(version, "AC10", 4) != 0 || version[4] < '0' || version[4] > '9' || version[5] < '0'
        || version[5] > '9')
        return false;
    return (version[4] - '0') * 10 + (version[5] - '0') >= 12;
}

// The section: sentinel, its size, the number of parts, then per part its kind
// (1 header, 2 BMP, 3 WMF, 6 PNG), where it starts in the file and its size.
OdResult readDwgPreview(BoundedReader& in, OdThumbnailImage& image)
{
    // The section's address is a little-endian 32-bit value at offset 0x0D of the file; the
    // sentinel there must match before anything of the table is used.
    const OdUInt32 address = in.uint32(0x0D);
    unsigned char sentinel[16];
    in.read(address, sentinel, sizeof sentinel);
    if (std::memcmp(sentinel, kPreviewSentinel, sizeof sentinel) != 0)
        throw Damaged();
    // Past the 16-byte sentinel and the 4-byte size lies the count byte: for an address of 0x100
    // the count is at 0x114, and part i's nine bytes (kind, start, size) are at 0x115 + 9 * i.
    const OdUInt64 table = OdUInt64(address) + 16 + 4;
    // One byte, so at most 255 entries are walked, each read through the bounded reader.
    const int count = in.byte(table);
    for (int i = 0; i < count; ++i) {
        const OdUInt64 entry = table + 1 + OdUInt64(i) * 9;
        const OdUInt8 kind = in.byte(entry);
        const OdUInt32 start = in.uint32(entry + 1);
        const OdUInt32 size = in.uint32(entry + 5);
        OdBinaryData* target = nullptr;
        switch (kind) {
        case 1: target = &image.header; break;
        case 2: target = &image.bmp; break;
        case 3: target = &image.wmf; break;
        case 6: target = &image.png; break;
        default: break; // kinds of later versions: passed over
        }
        // Of two parts of one kind the first counts.
        if (target && target->isEmpty())
            *target = in.part(start, size);
    }
    // isEmpty ignores the header part, so a section holding only a header gives eNotApplicable.
    return image.isEmpty() ? eNotApplicable : eOk;
}

OdResult readDxfPreview(OdStreamBuf* stream, OdThumbnailImage& image)
{
    const OdUInt64 length = stream->length();
    // QByteArray sizes are int, so a stream over 2^31 - 1 bytes cannot be held and is taken as
    // damaged.
    if (length > OdUInt64(0x7FFFFFFF))
        throw Damaged();
    QByteArray data(static_cast<int>(length), Qt::Uninitialized);
    // The whole stream is read into memory from its start and parsed by DxfGroupSource; an OdError
    // it throws is caught by the caller.
    stream->rewind();
    if (length > 0)
        stream->getBytes(data.data(), static_cast<OdUInt32>(length));
    DrawingRuntime::DxfGroupSource source(data, stream->fileName().toQString());
    DrawingRuntime::DxfRawGroup group;
    // True only for the group right after a code-0 SECTION; any other group clears it, so the
    // section opens only when 2 THUMBNAILIMAGE directly follows SECTION.
    bool sectionStart = false;
    while (source.next(group)) {
        if (group.code == 0) {
            sectionStart = group.word() == "SECTION";
            continue;
        }
        if (!sectionStart || group.code != 2 || group.word() != "THUMBNAILIMAGE") {
            sectionStart = false;
            continue;
        }
        // -1 while no 90 group has given the byte count; until one does, the running total is held
        // to kMaxPartBytes instead.
        qint64 declared = -1;
        QByteArray bytes;
        // Collects groups up to the section's code-0 group; running out of groups first, or a
        // code-0 group other than ENDSEC, is damage. Group codes other than 90 and 310 are passed
        // over.
        while (true) {
            if (!source.next(group))
                throw Damaged();
            if (group.code == 0) {
                if (group.word() != "ENDSEC")
                    throw Damaged();
                break;
            }
            if (group.code == 90) {
                bool ok = false;
                declared = QByteArray(group.word().data(), int(group.word().size())).toLongLong(&ok);
                if (!ok || declared < 0 || declared > qint64(kMaxPartBytes))
                    throw Damaged();
            } else if (group.code == 310) {
                const QByteArray hex(group.word().data(), int(group.word().size()));
                // Each 310 chunk must be whole bytes of hex digits, so an odd length or any other
                // character is damage.
                if (hex.size() % 2 != 0)
                    throw Damaged();
                for (char c : hex) {
                    if (!std::isxdigit(static_cast<unsigned char>(c)))
                        throw Damaged();
                }
                bytes += QByteArray::fromHex(hex);
                // The total is checked after every chunk: with a declared 1000, a chunk taking it
                // to 1002 fails here, and a total that stops at 998 fails at the check after
                // ENDSEC.
                if (bytes.size() > (declared < 0 ? qint64(kMaxPartBytes) : declared))
                    throw Damaged();
            }
        }
        if (declared >= 0 && bytes.size() != declared)
            throw Damaged();
        OdBinaryData part;
        part.resize(static_cast<OdUInt32>(bytes.size()));
        if (!bytes.isEmpty())
            std::memcpy(part.asArrayPtr(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // Bytes that begin with the PNG signature become the PNG part and any others the BMP part;
        // an empty section leaves both empty and so gives eNotApplicable.
        const bool isPng = bytes.size() >= 8 && std::memcmp(bytes.constData(), kPngSignature, 8) == 0;
        (isPng ? image.png : image.bmp) = part;
        // Only the first THUMBNAILIMAGE section is read; the rest of the file is not looked at.
        return image.isEmpty() ? eNotApplicable : eOk;
    }
    return eNotApplicable;
}

// Fields taken from IHDR and PLTE; colorType stays -1 until an IHDR is seen.
struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;
    int colorType = -1;
    int interlace = 0;
    QByteArray palette;
};

// The header and palette chunks; false when the chunks are not sound.
bool readPngChunks(const QByteArray& png, PngHeader& header)
{
    // 33 bytes is the signature plus one chunk of 12 framing bytes and a 13-byte IHDR body, the
    // least that can carry a header.
    if (png.size() < 33 || std::memcmp(png.constData(), kPngSignature, 8) != 0)
        return false;
    bool sawHeader = false;
    // Each chunk is a big-endian length, four type bytes, the body and four trailing bytes, 12 +
    // length in all. The length check keeps body and trailer inside the data, and a first chunk of
    // length 13 at 8 moves pos to 33.
    for (qint64 pos = 8; pos + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (length > quint64(png.size() - pos - 12))
            return false;
        const QByteArray type = png.mid(static_cast<int>(pos + 4), 4);
        const char* body = png.constData() + pos + 8;
        // A shorter IHDR is passed over, so sawHeader stays false unless a full one is found; a
        // later IHDR overwrites an earlier one.
        if (type == "IHDR" && length >= 13) {
            header.width = qFromBigEndian<quint32>(body);
            header.height = qFromBigEndian<quint32>(body + 4);
            header.depth = static_cast<unsigned char>(body[8]);
            header.colorType = static_cast<unsigned char>(body[9]);
            header.interlace = static_cast<unsigned char>(body[12]);
            sawHeader = true;
        } else if (type == "PLTE") {
            header.palette = QByteArray(body, static_cast<int>(length));
        } else if (type == "IEND") {
            // Chunks after IEND are not looked at.
            break;
        }
        pos += 12 + qint64(length);
    }
    return sawHeader;
}

// Little-endian writes into the DIB at a byte offset the caller has already sized.
void putUInt16(OdBinaryData& out, OdUInt32 at, quint16 value) { qToLittleEndian<quint16>(value, out.asArrayPtr() + at); }
void putUInt32(OdBinaryData& out, OdUInt32 at, quint32 value) { qToLittleEndian<quint32>(value, out.asArrayPtr() + at); }

} // namespace

bool OdThumbnailImage::convPngToBmp()
{
    if (png.isEmpty())
        return false;
    // The bytes are copied once into a QByteArray, which both the chunk walk and QImage read.
    const QByteArray data(reinterpret_cast<const char*>(png.asArrayPtr()), static_cast<int>(png.size()));
    PngHeader info;
    // The header is checked before decoding, so only the kinds the row loop can write reach
    // QImage.
    if (!readPngChunks(data, info) || info.depth != 8 || info.interlace != 0)
        return false;
    // Grey, colour, palette, grey with alpha, colour with alpha.
    if (info.colorType != 0 && info.colorType != 2 && info.colorType != 3 && info.colorType != 4
        && info.colorType != 6)
        return false;
    // Zero or oversized sides are refused before decoding.
    if (info.width < 1 || info.height < 1 || info.width > quint32(kMaxPngSide) || info.height > quint32(kMaxPngSide))
        return false;
    QImage decoded;
    // QImage must agree with the header on the size, since the kind of bitmap comes from the
    // header and the rows from the decoded image.
    if (!decoded.loadFromData(data, "PNG") || decoded.width() != int(info.width) || decoded.height() != int(info.height))
        return false;
    const int width = decoded.width();
    const int height = decoded.height();
    const bool indexed = info.colorType == 0 || info.colorType == 3;
    // pixelIndex needs an indexed image, so a palette PNG decoded to any other format is refused.
    if (info.colorType == 3 && decoded.format() != QImage::Format_Indexed8)
        return false;
    // Grey and palette PNGs become 8-bit indexed bitmaps and all others 24-bit. Each row is padded
    // to a multiple of 4 bytes: width 10 gives 12 bytes at 8 bits and 32 at 24 bits.
    const int bitsPerPixel = indexed ? 8 : 24;
    const OdUInt32 rowBytes = (OdUInt32(width) * bitsPerPixel / 8 + 3) & ~OdUInt32(3);
    const OdUInt32 colors = indexed ? 256 : 0;
    // The pixel bits follow the 40-byte header and the colour table: 40 + 256 * 4 = 1064 for
    // indexed bitmaps and 40 for 24-bit ones.
    const OdUInt32 bitsAt = 40 + colors * 4;
    OdBinaryData dib;
    dib.resize(bitsAt + rowBytes * OdUInt32(height));
    // Zeroing leaves the unwritten fields at 0: compression (uncompressed), important colours, the
    // reserved byte of each colour entry and the row padding.
    std::memset(dib.asArrayPtr(), 0, dib.size());
    // Header size, width and a positive height, which makes the rows bottom-up, then one plane and
    // the bit count.
    putUInt32(dib, 0, 40);
    putUInt32(dib, 4, quint32(width));
    putUInt32(dib, 8, quint32(height));
    putUInt16(dib, 12, 1);
    putUInt16(dib, 14, quint16(bitsPerPixel));
    // Size of the pixel bits, both resolution fields, and the number of colour-table entries (0
    // for 24-bit).
    putUInt32(dib, 20, rowBytes * OdUInt32(height));
    putUInt32(dib, 24, 2835);
    putUInt32(dib, 28, 2835);
    putUInt32(dib, 32, colors);
    for (OdUInt32 i = 0; i < colors; ++i) {
        int red = 0;
        int green = 0;
        int blue = 0;
        // Grey images get the identity ramp, so a grey level is its own index; palette entries
        // past the end of PLTE stay black.
        if (info.colorType == 0) {
            red = green = blue = int(i);
        } else if (int(i) * 3 + 2 < info.palette.size()) {
            red = static_cast<unsigned char>(info.palette[int(i) * 3]);
            green = static_cast<unsigned char>(info.palette[int(i) * 3 + 1]);
            blue = static_cast<unsigned char>(info.palette[int(i) * 3 + 2]);
        }
        // Colour-table entries are stored blue, green, red.
        dib[40 + i * 4] = static_cast<OdUInt8>(blue);
        dib[41 + i * 4] = static_cast<OdUInt8>(green);
        dib[42 + i * 4] = static_cast<OdUInt8>(red);
    }
    // ARGB32 is not premultiplied, so the channels read in the loop are straight values for the
    // blend.
    const QImage colour = indexed ? QImage() : decoded.convertToFormat(QImage::Format_ARGB32);
    // Alpha laid over white, rounded to the nearest value.
    const auto over = [](int value, int alpha) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; };
    // With over, alpha 255 keeps the value and alpha 0 gives white 255; a value of 100 at alpha
    // 128 gives (12800 + 32385 + 127) / 255 = 177.
    for (int y = 0; y < height; ++y) {
        OdUInt8* row = dib.asArrayPtr() + bitsAt + OdUInt32(height - 1 - y) * rowBytes; // bottom-up
        for (int x = 0; x < width; ++x) {
            if (info.colorType == 3) {
                row[x] = static_cast<OdUInt8>(decoded.pixelIndex(x, y));
            } else if (info.colorType == 0) {
                // A grey pixel's red channel is its level, which with the identity ramp is also
                // its index.
                row[x] = static_cast<OdUInt8>(qRed(decoded.pixel(x, y)));
            } else {
                // Grey-with-alpha and colour PNGs land here; each pixel's bytes are written blue,
                // green, red.
                const QRgb pixel = colour.pixel(x, y);
                const int alpha = qAlpha(pixel);
                row[x * 3] = static_cast<OdUInt8>(over(qBlue(pixel), alpha));
                row[x * 3 + 1] = static_cast<OdUInt8>(over(qGreen(pixel), alpha));
                row[x * 3 + 2] = static_cast<OdUInt8>(over(qRed(pixel), alpha));
            }
        }
    }
    // The BMP part is set only here, so every earlier false leaves the parts as they were.
    bmp = dib;
    return true;
}

OdResult odDbGetPreviewBitmap(OdStreamBuf* stream, OdThumbnailImage* image)
{
    if (!stream || !image)
        return eNullObjectPointer;
    image->clear();
    OdThumbnailImage found;
    OdResult result = eNotApplicable;
    try {
        BoundedReader in(stream);
        // Zeroed, so a stream shorter than six bytes fails the "AC" test and goes to the DXF
        // reader.
        char version[6] = {};
        if (in.length() >= 6)
            in.read(0, version, 6);
        // A DWG version string selects the DWG section reader; a version too old for the section
        // gives eNotApplicable without further reading.
        if (std::strncmp(version, "AC", 2) == 0)
            result = hasPreviewSection(version) ? readDwgPreview(in, found) : eNotApplicable;
        else
            result = readDxfPreview(stream, found);
    } catch (const Damaged&) {
        return eInvalidInput;
    } catch (const OdError&) {
        // The stream or the exchange-format groups ended where the preview said
        // there was more.
        return eInvalidInput;
    }
    // found is copied out only on eOk, so every other result, thrown damage included, leaves the
    // image as it was cleared.
    if (result == eOk)
        *image = found;
    return result;
}
