/*
 * Draws proxy entities from what their saved data offers. drawProxyEntity tries the options in a
 * fixed order, stopping at the first that draws: a block placed as a block reference would place
 * it, a multiline's element lines, an OLE frame's outline, and finally the saved graphics stream.
 * The stream's bytes are joined from 310 chunks after a size group. drawProxyGraphicsData then
 * walks its length-prefixed commands, each read by its own bounds-checked Reader, and turns them
 * into geometry calls and trait changes. Every model transform it pushes is popped again before it
 * returns.
 */
#include "ProxyGraphics.h"

#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbLayerTable.h"
#include "OdDbProxy.h"
#include "OdGiWorldDraw.h"
#include "OdResBuf.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads little-endian values inside one command; every read checks its bounds.
class Reader {
public:
    // The reader does not own the bytes. Any failed read sets m_ok false for good, and later reads
    // then return zeros, so callers can make a run of reads and check ok() once.
    Reader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    // Gives 0 after a failure, so size checks made against it refuse everything that follows.
    std::size_t left() const { return m_ok ? m_size - m_pos : 0; }

    OdInt32 int32()
    {
        OdInt32 value = 0;
        read(&value, 4);
        return value;
    }
    double real()
    {
        double value = 0;
        read(&value, 8);
        // A NaN or infinite value also fails the reader, so no non-finite coordinate reaches the
        // geometry.
        return m_ok && std::isfinite(value) ? value : (m_ok = false, 0.0);
    }
    OdGePoint3d point()
    {
        const double x = real(), y = real(), z = real();
        return {x, y, z};
    }
    OdGeVector3d vector()
    {
        const double x = real(), y = real(), z = real();
        return {x, y, z};
    }
    // A NUL-terminated 8-bit string padded to four bytes.
    QString text()
    {
        // Looks for the NUL only inside the command's bytes; with none before the end the reader
        // fails. Example: "AB\0" at position 0 ends at 2, and skipTo(3) moves on to 4.
        std::size_t end = m_pos;
        while (end < m_size && m_data[end] != 0)
            ++end;
        if (end >= m_size) {
            m_ok = false;
            return {};
        }
        const QString value = QString::fromLocal8Bit(reinterpret_cast<const char*>(m_data + m_pos), int(end - m_pos));
        skipTo(end + 1);
        return value;
    }
    // A NUL-terminated UTF-16 string padded to four bytes.
    QString wideText()
    {
        // Steps two bytes at a time from the current position and stops at a zero pair; both bytes
        // of the terminator must lie inside the command.
        std::size_t end = m_pos;
        while (end + 1 < m_size && (m_data[end] != 0 || m_data[end + 1] != 0))
            end += 2;
        if (end + 1 >= m_size) {
            m_ok = false;
            return {};
        }
        QString value;
        for (std::size_t i = m_pos; i < end; i += 2)
            value += QChar(ushort(m_data[i] | (m_data[i + 1] << 8)));
        skipTo(end + 2);
        return value;
    }

private:
    void read(void* out, std::size_t bytes)
    {
        // Compared as m_size - m_pos < bytes so that nothing can overflow; m_pos never passes
        // m_size.
        if (!m_ok || m_size - m_pos < bytes) {
            m_ok = false;
            return;
        }
        std::memcpy(out, m_data + m_pos, bytes);
        m_pos += bytes;
    }
    void skipTo(std::size_t position)
    {
        // Rounds up to a multiple of four (5 → 8, 8 → 8). Clamping to the size makes a string
        // padded past the end leave left() at 0 rather than go out of range.
        position = (position + 3) & ~std::size_t(3);
        if (position > m_size)
            position = m_size;
        m_pos = position;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Type numbers as the stream stores them; any type not listed here falls to the default case and
// is skipped.
enum Command {
    kCircle = 2,
    kShell = 9,
    kCircle3Points = 3,
    kArc = 4,
    kArc3Points = 5,
    kPolyline = 6,
    kPolygon = 7,
    kText = 10,
    kText2 = 11,
    kXline = 12,
    kRay = 13,
    kColor = 14,
    kLayer = 16,
    kFill = 20,
    kTrueColor = 22,
    kLineWeight = 23,
    kPushMatrix = 29,
    kPushMatrix2 = 30,
    kPopMatrix = 31,
    kPolylineWithNormal = 32,
    kUnicodeText = 36,
    kUnicodeText2 = 38
};

// A sane bound for the points of one polyline of saved graphics.
constexpr OdInt32 kMaxPoints = 1 << 20;

std::vector<OdGePoint3d> points(Reader& in)
{
    const OdInt32 count = in.int32();
    std::vector<OdGePoint3d> out;
    // Each point takes 24 bytes (three doubles), so 10 points need 240 bytes left. Checking this
    // before the loop keeps a huge count from allocating. Any failure yields an empty vector,
    // which the callers' size checks then skip.
    if (count < 0 || count > kMaxPoints || std::size_t(count) * 24 > in.left())
        return out;
    for (OdInt32 i = 0; i < count && in.ok(); ++i)
        out.push_back(in.point());
    return in.ok() ? out : std::vector<OdGePoint3d>();
}

// Saved colours carry their method in the top byte, offset by 0xC0; anything
// else leaves the traits as they are.
void setSavedColor(OdGiSubEntityTraits& traits, OdUInt32 packed)
{
    // For example, 0xC2FF8000 sets RGB 255,128,0. With 0xC3, a low byte of 0 or 0xFF returns
    // before the traits are touched.
    OdCmColor color;
    switch (packed >> 24) {
    case 0xC0: color.setColorMethod(OdCmEntityColor::kByLayer); break;
    case 0xC1: color.setColorMethod(OdCmEntityColor::kByBlock); break;
    case 0xC2: color.setRGB(OdUInt8(packed >> 16), OdUInt8(packed >> 8), OdUInt8(packed)); break;
    case 0xC3:
        if ((packed & 0xFF) == 0 || (packed & 0xFF) == 0xFF)
            return;
        color.setColorIndex(OdInt16(packed & 0xFF));
        break;
    case 0xC5: color.setColorMethod(OdCmEntityColor::kForeground); break;
    case 0xC8: color.setColorMethod(OdCmEntityColor::kNone); break;
    default: return;
    }
    traits.setTrueColor(color);
}

// Layers go by their place in the layer table.
OdDbStub* layerAt(OdGiWorldDraw* wd, OdInt32 index)
{
    // The index counts records in the table's iteration order, so each lookup walks the table. The
    // result is null with no database, with a negative index or with an index past the last layer.
    OdDbDatabase* db = wd->context() ? wd->context()->database() : nullptr;
    if (!db || index < 0)
        return nullptr;
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    OdInt32 n = 0;
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step(), ++n)
        if (n == index)
            return it->getRecordId();
    return nullptr;
}

// The fields are read in their fixed order, some only to move past them. Length -1 draws the whole
// string. The font name goes only to the style's file name. Nothing is drawn if any read failed.
void text2(OdGiWorldDraw* wd, Reader& in, bool wide)
{
    const OdGePoint3d position = in.point();
    const OdGeVector3d normal = in.vector();
    const OdGeVector3d direction = in.vector();
    const QString string = wide ? in.wideText() : in.text();
    in.int32(); // length
    const bool raw = in.int32() != 0;
    OdGiTextStyle style;
    style.setTextSize(in.real());
    style.setXScale(in.real());
    style.setObliquingAngle(in.real());
    in.real(); // tracking
    style.setBackward(in.int32() != 0);
    style.setUpsideDown(in.int32() != 0);
    in.int32(); // vertical
    style.setUnderlined(in.int32() != 0);
    style.setOverlined(in.int32() != 0);
    const QString font = wide ? in.wideText() : in.text();
    if (!in.ok())
        return;
    style.setFileName(font);
    wd->geometry().text(position, normal, direction, string, -1, raw, &style);
}

} // namespace

bool drawProxyGraphicsData(OdGiWorldDraw* wd, const unsigned char* data, unsigned size)
{
    Reader header(data, size);
    const OdInt32 total = header.int32();
    const OdInt32 count = header.int32();
    // The stated total must equal the buffer size, so a truncated or padded buffer is refused. The
    // function returns false only for a bad header; commands that stop early still give true.
    if (!header.ok() || total != OdInt32(size) || count < 0)
        return false;
    OdGiWorldGeometry& geometry = wd->geometry();
    OdGiSubEntityTraits& traits = wd->subEntityTraits();
    int pushed = 0;
    // Commands begin right after the 8-byte header of total size and count.
    std::size_t position = 8;
    // Each command starts with its length, which includes its own 8-byte head, then its type. The
    // walk stops at the stated count, when fewer than 8 bytes remain, or at a length shorter than
    // the head or running past the buffer.
    for (OdInt32 n = 0; n < count && position + 8 <= size; ++n) {
        Reader head(data + position, 8);
        const OdInt32 length = head.int32();
        const OdInt32 type = head.int32();
        if (length < 8 || std::size_t(length) > size - position)
            break;
        // The body reader sees only this command's bytes, so a malformed command fails alone.
        // Because position moves by the stated length, the next command is found however much of
        // this one was read.
        Reader in(data + position + 8, std::size_t(length) - 8);
        position += std::size_t(length);
        switch (type) {
        case kCircle: {
            const OdGePoint3d center = in.point();
            const double radius = in.real();
            const OdGeVector3d normal = in.vector();
            if (in.ok())
                geometry.circle(center, radius, normal);
            break;
        }
        case kCircle3Points: {
            const OdGePoint3d a = in.point(), b = in.point(), c = in.point();
            if (in.ok())
                geometry.circle(a, b, c);
            break;
        }
        case kArc: {
            const OdGePoint3d center = in.point();
            const double radius = in.real();
            const OdGeVector3d normal = in.vector();
            const OdGeVector3d start = in.vector();
            const double sweep = in.real();
            const OdInt32 arcType = in.int32();
            if (in.ok())
                geometry.circularArc(center, radius, normal, start, sweep,
                                     arcType >= 0 && arcType <= 2 ? OdGiArcType(arcType) : kOdGiArcSimple);
            break;
        }
        case kArc3Points: {
            const OdGePoint3d a = in.point(), b = in.point(), c = in.point();
            const OdInt32 arcType = in.int32();
            if (in.ok())
                geometry.circularArc(a, b, c, arcType >= 0 && arcType <= 2 ? OdGiArcType(arcType) : kOdGiArcSimple);
            break;
        }
        case kPolyline:
        case kPolylineWithNormal: {
            // Both polyline kinds read only the point list. A failed read gives no points, so
            // nothing is drawn; a polyline needs two points and a polygon three.
            const std::vector<OdGePoint3d> vertices = points(in);
            if (vertices.size() >= 2)
                geometry.polyline(OdInt32(vertices.size()), vertices.data(), nullptr, -1);
            break;
        }
        case kPolygon: {
            const std::vector<OdGePoint3d> vertices = points(in);
            if (vertices.size() >= 3)
                geometry.polygon(OdInt32(vertices.size()), vertices.data());
            break;
        }
        case kText:
        case kUnicodeText: {
            const OdGePoint3d position3 = in.point();
            const OdGeVector3d normal = in.vector();
            const OdGeVector3d direction = in.vector();
            const double height = in.real(), width = in.real(), oblique = in.real();
            // kText holds an 8-bit string and kUnicodeText a UTF-16 one; otherwise their layouts
            // are the same.
            const QString string = type == kText ? in.text() : in.wideText();
            if (in.ok())
                geometry.text(position3, normal, direction, height, width, oblique, string);
            break;
        }
        case kText2:
        case kUnicodeText2:
            text2(wd, in, type == kUnicodeText2);
            break;
        case kXline:
        case kRay: {
            const OdGePoint3d a = in.point(), b = in.point();
            if (in.ok()) {
                if (type == kXline)
                    geometry.xline(a, b);
                else
                    geometry.ray(a, b);
            }
            break;
        }
        case kShell: {
            const std::vector<OdGePoint3d> vertices = points(in);
            const OdInt32 listSize = in.int32();
            // The face list must fit the bytes left at four bytes an entry, checked before the
            // loop so its reads cannot fail. The indices go to shell as stored.
            if (!in.ok() || vertices.empty() || listSize <= 0 || std::size_t(listSize) * 4 > in.left())
                break;
            std::vector<OdInt32> faces;
            for (OdInt32 i = 0; i < listSize; ++i)
                faces.push_back(in.int32());
            geometry.shell(OdInt32(vertices.size()), vertices.data(), listSize, faces.data(), nullptr, nullptr,
                           nullptr);
            break;
        }
        case kLayer: {
            const OdInt32 index = in.int32();
            if (in.ok())
                if (OdDbStub* layer = layerAt(wd, index))
                    traits.setLayer(layer);
            break;
        }
        case kFill: {
            const OdInt32 fill = in.int32();
            if (in.ok())
                traits.setFillType(fill == 1 ? kOdGiFillAlways : kOdGiFillNever);
            break;
        }
        case kColor: {
            const OdInt32 index = in.int32();
            // Accepts 0..256, which covers ByBlock (0), ByLayer (256) and the palette indices.
            if (in.ok() && index >= 0 && index <= 256)
                traits.setColor(OdUInt16(index));
            break;
        }
        case kTrueColor: {
            const OdInt32 packed = in.int32();
            if (in.ok())
                setSavedColor(traits, OdUInt32(packed));
            break;
        }
        case kLineWeight: {
            const OdInt32 weight = in.int32();
            // Values outside -3..211 leave the lineweight as it is.
            if (in.ok() && weight >= -3 && weight <= 211)
                traits.setLineWeight(OdDb::LineWeight(weight));
            break;
        }
        case kPushMatrix:
        case kPushMatrix2: {
            OdGeMatrix3d matrix;
            // Sixteen doubles, row after row, into matrix[r][c].
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    matrix[r][c] = in.real();
            if (in.ok()) {
                geometry.pushModelTransform(matrix);
                // Only pushes that succeeded are counted. A pop with nothing pushed by this stream
                // is ignored, so the caller's transforms are never popped.
                ++pushed;
            }
            break;
        }
        case kPopMatrix:
            if (pushed > 0) {
                geometry.popModelTransform();
                --pushed;
            }
            break;
        default:
            // Commands this runtime does not draw (meshes, clips, materials) are skipped.
            break;
        }
    }
    // Pops what the stream left pushed, so the caller's transform stack is as it was before.
    while (pushed-- > 0)
        geometry.popModelTransform();
    return true;
}

namespace {

struct Item {
    int code;
    OdResBufPtr value;
};

// Flattens the linked result-buffer chain in order, each item keeping its group code next to its
// value.
std::vector<Item> itemsOf(const OdDbProxyData& data)
{
    std::vector<Item> out;
    for (OdResBufPtr rb = data.dxfItems; !rb.isNull(); rb = rb->next())
        out.push_back({rb->restype(), rb});
    return out;
}

// The items of one subclass (after its marker, up to the next marker).
std::vector<Item> subclassItems(const std::vector<Item>& items, const char* marker)
{
    std::vector<Item> out;
    bool inside = false;
    for (const Item& item : items) {
        // A group 100 marker switches collection on when it matches and off otherwise. Items from
        // every section with that marker are gathered, and the markers themselves are left out.
        if (item.code == 100) {
            inside = item.value->getString().toQString() == QLatin1String(marker);
            continue;
        }
        if (inside)
            out.push_back(item);
    }
    return out;
}

bool drawReferencedBlock(OdGiWorldDraw* wd, const OdDbProxyEntity* proxy, const std::vector<Item>& items)
{
    const std::vector<Item> reference = subclassItems(items, "AcDbBlockReference");
    OdString name;
    OdGePoint3d position;
    OdGeVector3d scale(1, 1, 1), normal(0, 0, 1);
    double rotation = 0;
    // Group 2 is the block name and 10 the insertion point. 41..43 are scales (default 1), 50 the
    // rotation in degrees, turned to radians, and 210 the normal (default +Z).
    for (const Item& item : reference) {
        switch (item.code) {
        case 2: name = item.value->getString(); break;
        case 10: position = item.value->getPoint3d(); break;
        case 41: scale.x = item.value->getDouble(); break;
        case 42: scale.y = item.value->getDouble(); break;
        case 43: scale.z = item.value->getDouble(); break;
        case 50: rotation = item.value->getDouble() * kPi / 180.0; break;
        case 210: normal = item.value->getPoint3d() - OdGePoint3d::kOrigin; break;
        default: break;
        }
    }
    OdDbDatabase* db = proxy->database();
    // Returning false here, as for an unknown block, lets drawProxyEntity try the next option.
    if (name.isEmpty() || !db)
        return false;
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject();
    const OdDbObjectId blockId = blocks->getAt(name);
    if (blockId.isNull())
        return false;
    OdDbObjectPtr object = blockId.openObject();
    const OdDbBlockTableRecord* block = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
    if (!block)
        return false;
    // Placement as block references place their blocks.
    const OdGeMatrix3d plane = OdGeMatrix3d::planeToWorld(normal.isZeroLength() ? OdGeVector3d(0, 0, 1) : normal);
    const OdGeVector3d x = plane * OdGeVector3d(std::cos(rotation), std::sin(rotation), 0);
    const OdGeVector3d z = plane.getCsZAxis();
    const OdGeVector3d y = z.crossProduct(x);
    OdGeMatrix3d placement;
    placement.setCoordSystem(position, x * scale.x, y * scale.y, z * scale.z);
    OdGeMatrix3d toOrigin;
    // Applied before the placement, this puts the block's base point at the insertion point.
    toOrigin.setToTranslation(OdGePoint3d::kOrigin - block->origin());
    drawBlockEntities(wd, blockId, placement * toOrigin);
    return true;
}

bool drawMultiline(OdGiWorldDraw* wd, const std::vector<Item>& items)
{
    const std::vector<Item> mline = subclassItems(items, "AcDbMline");
    int flags = 0;
    std::vector<OdGePoint3d> vertices;
    std::vector<OdGeVector3d> miters;
    // Per vertex, the offset of each element along the miter.
    std::vector<std::vector<double>> offsets;
    bool firstParameter = false;
    // Group 71 holds the flags, 11 a vertex, 13 its miter direction. Only the first 41 after each
    // 74 is kept, as the next element's offset at the latest vertex; later 41s in that run are
    // ignored.
    for (const Item& item : mline) {
        switch (item.code) {
        case 71: flags = item.value->getInt16(); break;
        case 11:
            vertices.push_back(item.value->getPoint3d());
            offsets.emplace_back();
            break;
        case 13: miters.push_back(item.value->getPoint3d() - OdGePoint3d::kOrigin); break;
        case 74: firstParameter = true; break;
        case 41:
            if (firstParameter && !offsets.empty())
                offsets.back().push_back(item.value->getDouble());
            firstParameter = false;
            break;
        default: break;
        }
    }
    // Offsets grow with the vertices, so with two or more vertices front() exists.
    if (vertices.size() < 2 || miters.size() != vertices.size())
        return false;
    // Draws only as many element lines as the vertex with the fewest offsets has, so every vertex
    // has an offset for each line drawn.
    std::size_t elements = offsets.front().size();
    for (const std::vector<double>& o : offsets)
        elements = std::min(elements, o.size());
    // Flag bit 2 closes each line by repeating its first point.
    const bool closed = (flags & 2) != 0;
    for (std::size_t e = 0; e < elements; ++e) {
        std::vector<OdGePoint3d> line;
        for (std::size_t v = 0; v < vertices.size(); ++v)
            line.push_back(vertices[v] + miters[v] * offsets[v][e]);
        if (closed)
            line.push_back(line.front());
        wd->geometry().polyline(OdInt32(line.size()), line.data(), nullptr, -1);
    }
    // False when no offsets were found, which sends the caller on to the saved graphics.
    return elements > 0;
}

bool drawFrame(OdGiWorldDraw* wd, const std::vector<Item>& items)
{
    OdGePoint3d upperLeft, lowerRight;
    bool haveFirst = false, haveSecond = false;
    for (const Item& item : subclassItems(items, "AcDbOle2Frame")) {
        if (item.code == 10) {
            upperLeft = item.value->getPoint3d();
            haveFirst = true;
        } else if (item.code == 11) {
            lowerRight = item.value->getPoint3d();
            haveSecond = true;
        }
    }
    if (!haveFirst || !haveSecond)
        return false;
    // The outline is axis-aligned in x-y: the two mixed corners take x from one given corner and y
    // from the other.
    const OdGePoint3d corners[4] = {upperLeft, OdGePoint3d(lowerRight.x, upperLeft.y, upperLeft.z), lowerRight,
                                    OdGePoint3d(upperLeft.x, lowerRight.y, lowerRight.z)};
    wd->geometry().polygon(4, corners);
    return true;
}

OdInt64 integerOf(const OdResBuf& value)
{
    // Reads an integer of any width; other value types give 0, which savedGraphics treats as no
    // size.
    switch (OdResBuf::valueTypeOf(value.restype())) {
    case OdResBuf::kInt16: return value.getInt16();
    case OdResBuf::kInt32: return value.getInt32();
    case OdResBuf::kInt64: return value.getInt64();
    default: return 0;
    }
}

std::vector<unsigned char> savedGraphics(const std::vector<Item>& items)
{
    // Group 92 (160 in newer files) gives the size; the 310 chunks that follow it
    // hold the bytes.
    constexpr OdInt64 kMaxBytes = OdInt64(1) << 30;
    std::vector<unsigned char> bytes;
    bool collecting = false;
    OdInt64 expected = 0;
    for (const Item& item : items) {
        // Only a size group met before any collecting starts counts; later size groups are
        // skipped.
        if ((item.code == 92 || item.code == 160) && bytes.empty() && !collecting) {
            expected = integerOf(*item.value);
            // The size must be positive and under 2^30 bytes, or nothing is collected.
            collecting = expected > 0 && expected < kMaxBytes;
            continue;
        }
        if (!collecting)
            continue;
        // The first item after the size that is not a 310 chunk ends the bytes.
        if (item.code != 310)
            break;
        const OdUInt8Array& chunk = item.value->getBinaryChunk();
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    // Fewer bytes than stated gives nothing; extra bytes are cut off at the stated size.
    if (!collecting || bytes.size() < std::size_t(expected))
        return {};
    bytes.resize(std::size_t(expected));
    return bytes;
}

} // namespace

bool drawProxyEntity(OdGiWorldDraw* wd, const OdDbProxyEntity* proxy)
{
    const std::vector<Item> items = itemsOf(proxy->proxyData());
    // The first option that draws wins. The block reference is tried for every proxy, and the
    // MLINE and OLE2FRAME decoders only for those original DXF names.
    if (drawReferencedBlock(wd, proxy, items))
        return true;
    const QString name = proxy->originalDxfName().toQString();
    if (name == QLatin1String("MLINE") && drawMultiline(wd, items))
        return true;
    if (name == QLatin1String("OLE2FRAME") && drawFrame(wd, items))
        return true;
    const std::vector<unsigned char> graphics = savedGraphics(items);
    // Missing saved graphics, or a stream whose header fails, leaves the proxy undrawn and returns
    // false.
    return !graphics.empty() && drawProxyGraphicsData(wd, graphics.data(), unsigned(graphics.size()));
}
