#pragma once

// A 16-bit Windows metafile, as a drawing's preview may hold one, checked whole and then
// played on a QPainter. Only what thumbnails use is drawn: window
// origin and extent, pens, brushes, fonts and their selection, lines, polylines,
// polygons, rectangles, ellipses and texts. Records of other kinds are passed over.
//
// The bytes come from files: every size and count is checked against them while
// reading, and a metafile that does not hold together (cut short, records running past
// its end, counts larger than their records, a full object table) reads as null and
// draws nothing.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QVector>
#include <QByteArray>

#include <cstddef>

class QPainter;

class WmfPicture
{
public:
    // The first bytes of a placeable metafile.
    static constexpr quint32 PlaceableKey = 0x9AC6CDD7u;

    WmfPicture() = default;

    // Reads `size` bytes; a null picture when they are not a sound metafile.
    static WmfPicture read(const unsigned char* data, std::size_t size);

    bool isNull() const { return m_null; }
    // The picture's size for fitting: tenths of a millimetre from a placeable header's
    // bounding box, else the size of the first window extent; empty for a null picture.
    QSize size() const { return m_size; }
    // Plays the records with the metafile's window mapped onto `target`; nothing is
    // drawn outside it. The painter's state is kept.
    void play(QPainter& painter, const QRect& target) const;

    // How many records the metafile holds, its closing record included.
    int recordCount() const { return m_records; }

private:
    enum class Kind {
        WindowOrg,
        WindowExt,
        TextColour,
        BackgroundColour,
        BackgroundMode,
        TextAlign,
        FillMode,
        CreatePen,
        CreateBrush,
        CreateFont,
        CreateOther,
        Select,
        Delete,
        MoveTo,
        LineTo,
        Polyline,
        Polygon,
        PolyPolygon,
        Rectangle,
        Ellipse,
        Text,
    };

    struct Step {
        Kind kind = Kind::WindowOrg;
        // The slot of a created object, or the slot selected or deleted.
        int slot = -1;
        // Styles, modes and widths; a font's height, weight, escapement and character
        // set, with italic, underline and strike-out in the flags.
        int a = 0;
        int b = 0;
        int c = 0;
        int d = 0;
        int flags = 0;
        QColor colour;
        QPointF point;
        QRectF rect;
        QVector<QPointF> points;
        QVector<int> counts;
        QByteArray text;
        QByteArray face;
    };

    // The metafile from its header on: read again, step by step, each time it is played,
    // so that no more than the bytes themselves is kept.
    QByteArray m_bytes;
    QSize m_size;
    QRectF m_initialWindow;
    int m_slots = 0;
    int m_records = 0;
    bool m_null = true;

    friend class WmfReader;
    friend class WmfPlayer;
};
