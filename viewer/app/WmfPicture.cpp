/*
 * Reads a Windows metafile from bytes and paints it into a rectangle with QPainter.
 * WmfPicture::read runs WmfReader over the data once, only to check it: every read is bounded by
 * the header's size and each record's. On success it keeps the metafile bytes (without any
 * placeable header), the object-slot count, the initial window and a size. WmfPicture::play reads
 * those kept bytes again and hands each record's step to a WmfPlayer, which holds the device state
 * (window mapping, selected pen, brush and font, colours, position) and draws. Any read fault
 * throws Damaged, which read turns into a default picture.
 */
#include "WmfPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextCodec>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;
constexpr std::size_t kRecordHeaderBytes = 6;
// A font's face name field, its terminating zero included.
constexpr int kFaceBytes = 32;

// Record functions.
enum : quint16 {
    EofRecord = 0x0000,
    SetBkColor = 0x0201,
    SetBkMode = 0x0102,
    SetPolyFillMode = 0x0106,
    SetTextAlign = 0x012E,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    MoveTo = 0x0214,
    LineTo = 0x0213,
    Polyline = 0x0325,
    Polygon = 0x0324,
    PolyPolygon = 0x0538,
    Rectangle = 0x041B,
    Ellipse = 0x0418,
    TextOut = 0x0521,
    ExtTextOut = 0x0A32,
    CreatePenIndirect = 0x02FA,
    CreateBrushIndirect = 0x02FC,
    CreateFontIndirect = 0x02FB,
    CreatePalette = 0x00F7,
    CreatePatternBrush = 0x01F9,
    DibCreatePatternBrush = 0x0142,
    CreateRegion = 0x06FF,
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
};

// Options of an extended text: the rectangle is filled, the text clipped to it.
constexpr int kTextOpaque = 0x0002;
constexpr int kTextClipped = 0x0004;
// Text alignment: the current position is used and moved.
constexpr int kAlignUpdatePosition = 0x0001;

// Thrown by every read or check that would go past the data; read turns it into a default picture.
class Damaged {};

// The parameters of one record: reads refuse anything past the record's end.
class Params {
public:
    Params(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t size() const { return m_size; }
    // Every typed read below first checks that its last byte lies inside the record, so a short
    // record throws instead of reading on.
    void need(std::size_t bytes) const
    {
        if (bytes > m_size)
            throw Damaged();
    }
    qint16 i16(std::size_t at) const
    {
        need(at + 2);
        return qFromLittleEndian<qint16>(m_data + at);
    }
    quint16 u16(std::size_t at) const
    {
        need(at + 2);
        return qFromLittleEndian<quint16>(m_data + at);
    }
    quint8 u8(std::size_t at) const
    {
        need(at + 1);
        return m_data[at];
    }
    QColor colour(std::size_t at) const
    {
        need(at + 4);
        // 0x00BBGGRR; the high byte's palette forms keep their red, green and blue.
        return QColor(m_data[at], m_data[at + 1], m_data[at + 2]);
    }
    // (x, y) pairs, after checking they all lie inside the record.
    QVector<QPointF> points(std::size_t at, std::size_t count) const
    {
        // The whole run is checked first, so a too-large count throws before any point is read or
        // memory reserved.
        need(at + count * 4);
        QVector<QPointF> result;
        result.reserve(int(count));
        for (std::size_t i = 0; i < count; ++i)
            result.append(QPointF(i16(at + i * 4), i16(at + i * 4 + 2)));
        return result;
    }
    QByteArray bytes(std::size_t at, std::size_t count) const
    {
        need(at + count);
        return QByteArray(reinterpret_cast<const char*>(m_data + at), int(count));
    }
    // A rectangle stored as (bottom, right, top, left).
    QRectF edges(std::size_t at) const
    {
        const qreal bottom = i16(at);
        const qreal right = i16(at + 2);
        const qreal top = i16(at + 4);
        const qreal left = i16(at + 6);
        // The corners are taken as given, so the rectangle may be unnormalised; the player
        // normalises it before mapping.
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
};

} // namespace

// Reads the records into steps, handed one by one to the sink (none while the metafile
// is only checked), keeping the object table's slots as playing will.
class WmfReader
{
public:
    using Sink = std::function<void(const WmfPicture::Step&)>;

    WmfReader(const unsigned char* data, std::size_t size, Sink sink)
        : m_data(data), m_size(size), m_sink(std::move(sink))
    {
        // With no sink each step is dropped, which is how read only checks the data.
        if (!m_sink)
            m_sink = [](const WmfPicture::Step&) {};
    }

    void read(WmfPicture& picture)
    {
        std::size_t at = 0;
        // A placeable header is recognised by its 32-bit key at the start. It is skipped after its
        // bounds and units are taken.
        if (m_size >= 4 && qFromLittleEndian<quint32>(m_data) == WmfPicture::PlaceableKey)
            at = readPlaceable(picture);
        // The header view is cut to what is there, so a short file throws on the first read past
        // it.
        const Params header(m_data + at, std::min(m_size - at, kHeaderBytes));
        const quint16 type = header.u16(0);
        const quint16 headerWords = header.u16(2);
        // The size is a 32-bit word count split low word first: low 100 and high 0 give 100 words,
        // or 200 bytes.
        const quint32 words = quint32(header.u16(6)) | (quint32(header.u16(8)) << 16);
        const quint16 objects = header.u16(10);
        if ((type != 1 && type != 2) || headerWords != kHeaderBytes / 2)
            throw Damaged();
        // The header's size, in 16-bit words, is the metafile's: no byte beyond it is read.
        const std::uint64_t bytes = std::uint64_t(words) * 2;
        // A size below the header's own or past the data's end throws. Later reads therefore stay
        // within end even when the buffer holds more.
        if (bytes < kHeaderBytes || bytes > m_size - at)
            throw Damaged();
        const std::size_t end = at + std::size_t(bytes);
        picture.m_bytes = QByteArray(reinterpret_cast<const char*>(m_data + at), int(bytes));
        // Keeps one flag per object slot the header announces; the player gets the same count
        // through m_slots.
        m_used.assign(objects, false);
        picture.m_slots = objects;
        at += kHeaderBytes;
        while (true) {
            // Each record is its 32-bit size in words and a 16-bit function, then parameters. A
            // size under three words or past end throws, so at always advances and stays within
            // end.
            if (end - at < kRecordHeaderBytes)
                throw Damaged(); // cut short before its closing record
            const quint32 recordWords = qFromLittleEndian<quint32>(m_data + at);
            const quint16 function = qFromLittleEndian<quint16>(m_data + at + 4);
            if (recordWords < kRecordHeaderBytes / 2 || std::uint64_t(recordWords) * 2 > end - at)
                throw Damaged();
            const std::size_t recordBytes = std::size_t(recordWords) * 2;
            // The count includes the closing record.
            ++picture.m_records;
            if (function == EofRecord)
                break;
            // The parameters exclude the record header, so offsets in record() start at the first
            // parameter.
            record(picture, function, Params(m_data + at + kRecordHeaderBytes, recordBytes - kRecordHeaderBytes));
            at += recordBytes;
        }
        // A placeable header whose size came out empty, with a valid window, gets the window's
        // extent as its size.
        if (picture.m_size.isEmpty() && picture.m_initialWindow.isValid())
            picture.m_size = picture.m_initialWindow.size().toSize();
        picture.m_null = false;
    }

private:
    std::size_t readPlaceable(WmfPicture& picture)
    {
        const Params placeable(m_data, std::min(m_size, kPlaceableBytes));
        placeable.need(kPlaceableBytes);
        const qint16 left = placeable.i16(6);
        const qint16 top = placeable.i16(8);
        const qint16 right = placeable.i16(10);
        const qint16 bottom = placeable.i16(12);
        const quint16 perInch = placeable.u16(14);
        if (perInch == 0)
            throw Damaged();
        // The bounds are scaled by 254 over perInch: left 0 and right 2880 at 1440 per inch give a
        // width of 508.
        picture.m_size = QSize(int((qint64(right) - left) * 254 / perInch), int((qint64(bottom) - top) * 254 / perInch));
        picture.m_initialWindow = QRectF(left, top, qreal(right) - left, qreal(bottom) - top);
        return kPlaceableBytes;
    }

    // Takes the lowest free slot, so a create after a delete reuses the deleted slot. With 0 and 1
    // taken and 0 deleted, the next object gets 0.
    int create()
    {
        const auto free = std::find(m_used.begin(), m_used.end(), false);
        if (free == m_used.end())
            throw Damaged(); // more objects at once than the header announced
        *free = true;
        return int(free - m_used.begin());
    }

    static WmfPicture::Step step(WmfPicture::Kind kind)
    {
        WmfPicture::Step s;
        s.kind = kind;
        return s;
    }

    void record(WmfPicture& picture, quint16 function, const Params& p)
    {
        using Kind = WmfPicture::Kind;
        switch (function) {
        case SetWindowOrg:
        case SetWindowExt: {
            WmfPicture::Step s = step(function == SetWindowOrg ? Kind::WindowOrg : Kind::WindowExt);
            // The record stores y before x; MoveTo and LineTo read the same way.
            s.point = QPointF(p.i16(2), p.i16(0));
            if (s.kind == Kind::WindowExt) {
                if (s.point.x() == 0 || s.point.y() == 0)
                    return; // maps nothing anywhere: the window stays as it was
                // Without a placeable window or a size, the first non-zero extent gives the size
                // as absolute values: (-200, 100) gives 200 × 100.
                if (!picture.m_initialWindow.isValid() && picture.m_size.isEmpty())
                    picture.m_size = QSize(int(std::abs(s.point.x())), int(std::abs(s.point.y())));
            }
            m_sink(s);
            return;
        }
        case SetTextColor:
        case SetBkColor: {
            WmfPicture::Step s = step(function == SetTextColor ? Kind::TextColour : Kind::BackgroundColour);
            s.colour = p.colour(0);
            m_sink(s);
            return;
        }
        case SetBkMode:
        case SetTextAlign:
        case SetPolyFillMode: {
            WmfPicture::Step s = step(function == SetBkMode       ? Kind::BackgroundMode
                                      : function == SetTextAlign ? Kind::TextAlign
                                                                 : Kind::FillMode);
            s.a = p.u16(0);
            m_sink(s);
            return;
        }
        case CreatePenIndirect: {
            WmfPicture::Step s = step(Kind::CreatePen);
            s.a = p.u16(0);
            s.b = p.i16(2);
            // Pen parameters are the style at 0, the width at 2 and the colour at 6; offset 4 is
            // skipped.
            s.colour = p.colour(6);
            s.slot = create();
            m_sink(s);
            return;
        }
        case CreateBrushIndirect: {
            WmfPicture::Step s = step(Kind::CreateBrush);
            // Brush parameters are the style at 0, the colour at 2 and the hatch index at 6.
            s.a = p.u16(0);
            s.colour = p.colour(2);
            s.b = p.u16(6);
            s.slot = create();
            m_sink(s);
            return;
        }
        case CreateFontIndirect: {
            WmfPicture::Step s = step(Kind::CreateFont);
            s.a = p.i16(0);
            s.c = p.i16(4);
            s.b = p.i16(8);
            // Height is at 0, the angle at 4 and the weight at 8. The italic, underline and
            // strike-out bytes become bits 1, 2 and 4 of flags, and byte 13 becomes the character
            // set.
            s.flags = (p.u8(10) ? 1 : 0) | (p.u8(11) ? 2 : 0) | (p.u8(12) ? 4 : 0);
            s.d = p.u8(13);
            // Checked first so that size() - 18 below cannot wrap around. The face is at most 32
            // bytes, cut at its first zero.
            p.need(18);
            const QByteArray face = p.bytes(18, std::min<std::size_t>(p.size() - 18, kFaceBytes));
            s.face = face.left(face.indexOf('\0') < 0 ? face.size() : face.indexOf('\0'));
            s.slot = create();
            m_sink(s);
            return;
        }
        case CreatePalette:
        case CreatePatternBrush:
        case DibCreatePatternBrush:
        case CreateRegion: {
            // Not drawn, but each takes its slot: later selections count on it.
            WmfPicture::Step s = step(Kind::CreateOther);
            s.slot = create();
            m_sink(s);
            return;
        }
        case SelectObject:
        case DeleteObject: {
            WmfPicture::Step s = step(function == SelectObject ? Kind::Select : Kind::Delete);
            s.slot = p.u16(0);
            // A delete frees the reader's slot for the next create. A slot out of range is passed
            // on, and the player ignores it, as it ignores a select of one.
            if (s.kind == Kind::Delete && s.slot < int(m_used.size()))
                m_used[std::size_t(s.slot)] = false;
            m_sink(s);
            return;
        }
        case MoveTo:
        case LineTo: {
            WmfPicture::Step s = step(function == MoveTo ? Kind::MoveTo : Kind::LineTo);
            s.point = QPointF(p.i16(2), p.i16(0));
            m_sink(s);
            return;
        }
        case Polyline:
        case Polygon: {
            WmfPicture::Step s = step(function == Polyline ? Kind::Polyline : Kind::Polygon);
            // The point count is at 0 and the points follow from offset 2.
            s.points = p.points(2, p.u16(0));
            m_sink(s);
            return;
        }
        case PolyPolygon: {
            WmfPicture::Step s = step(Kind::PolyPolygon);
            const std::size_t polygons = p.u16(0);
            // The counts are checked as one block before they are read. Then all polygons' points
            // are read as one run of their summed count.
            p.need(2 + polygons * 2);
            std::size_t total = 0;
            for (std::size_t i = 0; i < polygons; ++i) {
                s.counts.append(p.u16(2 + i * 2));
                total += std::size_t(s.counts.back());
            }
            s.points = p.points(2 + polygons * 2, total);
            m_sink(s);
            return;
        }
        case Rectangle:
        case Ellipse: {
            WmfPicture::Step s = step(function == Rectangle ? Kind::Rectangle : Kind::Ellipse);
            s.rect = p.edges(0);
            m_sink(s);
            return;
        }
        case TextOut: {
            WmfPicture::Step s = step(Kind::Text);
            const std::size_t length = p.u16(0);
            const std::size_t padded = (length + 1) & ~std::size_t(1);
            s.text = p.bytes(2, length);
            // The text is padded to an even length before the position, which is stored y then x.
            // Length 5 pads to 6, so y is at offset 8 and x at 10.
            s.point = QPointF(p.i16(2 + padded + 2), p.i16(2 + padded));
            m_sink(s);
            return;
        }
        case ExtTextOut: {
            WmfPicture::Step s = step(Kind::Text);
            s.point = QPointF(p.i16(2), p.i16(0));
            const std::size_t length = std::size_t(p.u16(4));
            s.flags = p.u16(6);
            // Fields are y at 0, x at 2, the length at 4 and the options at 6. When the options
            // ask for a clip or opaque rectangle, it takes 8 more bytes before the text, stored
            // left, top, right, bottom. What follows the text is not read.
            std::size_t at = 8;
            if (s.flags & (kTextOpaque | kTextClipped)) {
                const qreal left = p.i16(8);
                const qreal top = p.i16(10);
                const qreal right = p.i16(12);
                const qreal bottom = p.i16(14);
                s.rect = QRectF(QPointF(left, top), QPointF(right, bottom));
                at += 8;
            }
            s.text = p.bytes(at, length);
            m_sink(s);
            return;
        }
        default:
            return; // not drawn in a thumbnail
        }
    }

    const unsigned char* m_data;
    std::size_t m_size;
    Sink m_sink;
    std::vector<bool> m_used;
};

WmfPicture WmfPicture::read(const unsigned char* data, std::size_t size)
{
    WmfPicture picture;
    // Null or empty data gives a default picture without reading.
    if (data == nullptr || size == 0)
        return picture;
    try {
        WmfReader(data, size, nullptr).read(picture);
    } catch (const Damaged&) {
        // A damaged metafile gives a default picture rather than the partly filled one.
        return WmfPicture();
    }
    return picture;
}

// The device state while the steps are played.
class WmfPlayer
{
public:
    WmfPlayer(QPainter& painter, const QRect& target, const WmfPicture& picture)
        : m_painter(painter), m_target(target), m_objects(std::size_t(std::max(0, picture.m_slots)))
    {
        // The mapping starts from the placeable window, else from the picture's size with origin
        // (0, 0). Otherwise it stays the identity until a window record arrives.
        if (picture.m_initialWindow.isValid()) {
            m_origin = picture.m_initialWindow.topLeft();
            m_extent = QPointF(picture.m_initialWindow.width(), picture.m_initialWindow.height());
        } else if (!picture.m_size.isEmpty()) {
            m_extent = QPointF(picture.m_size.width(), picture.m_size.height());
        }
        updateMapping();
    }

    void play(const WmfPicture::Step& s)
    {
        using Kind = WmfPicture::Kind;
        switch (s.kind) {
        case Kind::WindowOrg: m_origin = s.point; updateMapping(); return;
        case Kind::WindowExt: m_extent = s.point; updateMapping(); return;
        case Kind::TextColour: m_textColour = s.colour; return;
        case Kind::BackgroundColour: m_backgroundColour = s.colour; return;
        case Kind::BackgroundMode: m_opaque = s.a == 2; return;
        case Kind::TextAlign: m_align = s.a; return;
        case Kind::FillMode: m_fillRule = s.a == 2 ? Qt::WindingFill : Qt::OddEvenFill; return;
        case Kind::CreatePen:
        case Kind::CreateBrush:
        case Kind::CreateFont:
        // Each created object is kept as a copy of its step under the slot the reader chose; a
        // later select looks it up there.
        case Kind::CreateOther: m_objects[std::size_t(s.slot)] = std::make_shared<const WmfPicture::Step>(s); return;
        case Kind::Select: select(s.slot); return;
        case Kind::Delete:
            if (s.slot >= 0 && std::size_t(s.slot) < m_objects.size())
                m_objects[std::size_t(s.slot)] = nullptr;
            return;
        case Kind::MoveTo: m_position = s.point; return;
        case Kind::LineTo:
            m_painter.setPen(pen());
            m_painter.drawLine(map(m_position), map(s.point));
            m_position = s.point;
            return;
        case Kind::Polyline: {
            const QPolygonF line = map(s.points);
            m_painter.setPen(pen());
            m_painter.drawPolyline(line);
            return;
        }
        case Kind::Polygon: {
            m_painter.setPen(pen());
            m_painter.setBrush(m_brush);
            m_painter.drawPolygon(map(s.points), m_fillRule);
            return;
        }
        case Kind::PolyPolygon: {
            QPainterPath path;
            path.setFillRule(m_fillRule);
            int at = 0;
            for (int count : s.counts) {
                path.addPolygon(map(s.points.mid(at, count)));
                path.closeSubpath();
                at += count;
            }
            m_painter.setPen(pen());
            m_painter.setBrush(m_brush);
            m_painter.drawPath(path);
            return;
        }
        case Kind::Rectangle:
        case Kind::Ellipse: {
            // Normalised first so that stored corners in any order give a proper rectangle.
            const QRectF rect = m_mapping.mapRect(s.rect.normalized());
            m_painter.setPen(pen());
            m_painter.setBrush(m_brush);
            if (s.kind == Kind::Rectangle)
                m_painter.drawRect(rect);
            else
                m_painter.drawEllipse(rect);
            return;
        }
        case Kind::Text: text(s); return;
        }
    }

private:
    void updateMapping()
    {
        // A zero extent has no scale, so the identity stands until a usable window is set.
        if (m_extent.x() == 0 || m_extent.y() == 0) {
            m_mapping = QTransform();
            return;
        }
        const qreal sx = m_target.width() / m_extent.x();
        const qreal sy = m_target.height() / m_extent.y();
        // The window maps onto the target. With target (10, 20, 100 × 50), origin (0, 0) and
        // extent (200, -100), sx is 0.5 and sy -0.5, so (0, -100) lands at (10, 70); a negative
        // extent flips that axis.
        m_mapping = QTransform(sx, 0, 0, sy, m_target.left() - m_origin.x() * sx, m_target.top() - m_origin.y() * sy);
    }

    QPointF map(const QPointF& point) const { return m_mapping.map(point); }
    QPolygonF map(const QVector<QPointF>& points) const { return m_mapping.map(QPolygonF(points)); }
    // The mean of the two axis scales, used for lengths that have no direction.
    qreal scale() const { return (std::abs(m_mapping.m11()) + std::abs(m_mapping.m22())) / 2; }
    // Widths and text heights on the device, kept to what the target can show.
    qreal deviceLength(qreal logical) const
    {
        // For example, a logical 1000 at scale 0.5 on a 200 × 100 target gives 500, which is kept
        // to 200.
        return std::min(std::abs(logical) * scale(), qreal(std::max(m_target.width(), m_target.height())));
    }

    void select(int slot)
    {
        // An out-of-range or freed slot leaves the current selection as it is.
        if (slot < 0 || std::size_t(slot) >= m_objects.size() || m_objects[std::size_t(slot)] == nullptr)
            return;
        const std::shared_ptr<const WmfPicture::Step>& object = m_objects[std::size_t(slot)];
        switch (object->kind) {
        case WmfPicture::Kind::CreatePen: m_penObject = object; return;
        // The brush is built at selection. Pen and font keep their steps and are built at each
        // use, since their sizes follow the current mapping.
        case WmfPicture::Kind::CreateBrush: m_brush = brush(*object); return;
        case WmfPicture::Kind::CreateFont: m_font = object; return;
        default: return;
        }
    }

    // The selected pen on the device: its width follows the window's current scale.
    QPen pen() const
    {
        // With no pen selected yet, a black line of the thinnest width is drawn.
        if (m_penObject == nullptr)
            return QPen(Qt::black, 0);
        const WmfPicture::Step& object = *m_penObject;
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine,       Qt::DotLine, Qt::DashDotLine,
                                              Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
        // The style is the low four bits; 5 draws no line, and values from 7 up draw solid.
        const int style = object.a & 0x0F;
        QPen result(object.colour);
        result.setStyle(style < 7 ? styles[style] : Qt::SolidLine);
        // A width of one unit or less is the thinnest line, whatever the scale.
        result.setWidthF(object.b <= 1 ? 0 : deviceLength(object.b));
        return result;
    }

    static QBrush brush(const WmfPicture::Step& object)
    {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // Style 0 is a solid colour and 2 a hatch chosen by b, solid when b is out of range. Every
        // other style paints nothing.
        switch (object.a) {
        case 0: return QBrush(object.colour);
        case 2: return QBrush(object.colour, object.b >= 0 && object.b < 6 ? hatches[object.b] : Qt::SolidPattern);
        default: return QBrush(Qt::NoBrush);
        }
    }

    QString decode(const QByteArray& bytes) const
    {
        // Chinese thumbnails keep their texts in the GB code page; others in the Western one.
        const int charset = m_font ? m_font->d : 0;
        QTextCodec* codec = QTextCodec::codecForName(charset == 134 ? "GBK" : "Windows-1252");
        // Without that codec the bytes are read as Latin-1.
        return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
    }

    QFont font() const
    {
        QFont result;
        if (m_font == nullptr)
            return result;
        if (!m_font->face.isEmpty())
            result.setFamily(decode(m_font->face));
        // A height of 0 keeps Qt's default size. Otherwise its absolute value is scaled to pixels,
        // at least 1.
        if (m_font->a != 0)
            result.setPixelSize(std::max(1, int(std::lround(deviceLength(m_font->a)))));
        // Weights of 600 and up draw bold, all others normal.
        result.setWeight(m_font->b >= 600 ? QFont::Bold : QFont::Normal);
        result.setItalic(m_font->flags & 1);
        result.setUnderline(m_font->flags & 2);
        result.setStrikeOut(m_font->flags & 4);
        return result;
    }

    void text(const WmfPicture::Step& s)
    {
        const QString string = decode(s.text);
        const bool fromPosition = m_align & kAlignUpdatePosition;
        // With the update-position bit set, the text starts at the current position and the
        // record's own point is ignored.
        const QPointF anchor = map(fromPosition ? m_position : s.point);
        m_painter.save();
        // The box is used only when the options ask for it and the rectangle read is valid. Its
        // clipping is undone by restore below.
        if ((s.flags & (kTextOpaque | kTextClipped)) && s.rect.isValid()) {
            const QRectF box = m_mapping.mapRect(s.rect.normalized());
            if (s.flags & kTextOpaque)
                m_painter.fillRect(box, m_backgroundColour);
            if (s.flags & kTextClipped)
                m_painter.setClipRect(box, Qt::IntersectClip);
        }
        const QFont f = font();
        const QFontMetricsF metrics(f, m_painter.device());
        const qreal width = metrics.horizontalAdvance(string);
        qreal x = 0;
        // Horizontally, 0x02 ends the text at the anchor and 0x06 centres it on the anchor;
        // anything else starts it there.
        switch (m_align & 0x06) {
        case 0x02: x = -width; break;
        case 0x06: x = -width / 2; break;
        default: break;
        }
        qreal y = 0;
        // Vertically, 0 puts the top of the text at the anchor and 0x08 its bottom; other values
        // put its base line there.
        switch (m_align & 0x18) {
        case 0x00: y = metrics.ascent(); break;
        case 0x08: y = -metrics.descent(); break;
        default: break; // on the base line
        }
        m_painter.translate(anchor);
        if (m_font && m_font->c != 0)
            m_painter.rotate(-m_font->c / 10.0); // tenths of a degree, anticlockwise
        // In opaque background mode, a box of the text's full height behind it is filled with the
        // background colour, in the rotated frame.
        if (m_opaque)
            m_painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), m_backgroundColour);
        m_painter.setFont(f);
        m_painter.setPen(m_textColour);
        m_painter.drawText(QPointF(x, y), string);
        m_painter.restore();
        if (fromPosition && scale() > 0)
            m_position.rx() += (m_mapping.m11() < 0 ? -width : width) / std::abs(m_mapping.m11());
    }

    QPainter& m_painter;
    QRect m_target;
    // A selected object stays in use after its slot is freed, as on a device context.
    std::vector<std::shared_ptr<const WmfPicture::Step>> m_objects;
    QPointF m_origin;
    QPointF m_extent;
    QTransform m_mapping;
    std::shared_ptr<const WmfPicture::Step> m_penObject;
    QBrush m_brush{Qt::white};
    std::shared_ptr<const WmfPicture::Step> m_font;
    QColor m_textColour = Qt::black;
    QColor m_backgroundColour = Qt::white;
    bool m_opaque = true;
    int m_align = 0;
    Qt::FillRule m_fillRule = Qt::OddEvenFill;
    QPointF m_position;
};

void WmfPicture::play(QPainter& painter, const QRect& target) const
{
    if (m_null || target.isEmpty())
        return;
    painter.save();
    // Clipping to the target keeps drawing inside it, and save with restore leaves the caller's
    // painter state as it was.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    WmfPlayer player(painter, target, *this);
    // The bytes kept by read are read again with the player as sink. The second picture's results
    // are thrown away, since the player took the window and slot count from this one.
    WmfPicture again;
    try {
        WmfReader(reinterpret_cast<const unsigned char*>(m_bytes.constData()), std::size_t(m_bytes.size()),
                  [&player](const Step& step) { player.play(step); })
            .read(again);
    } catch (const Damaged&) {
        // Not reached: the same bytes were read whole before.
    }
    painter.restore();
}
