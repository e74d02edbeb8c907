/*
 * Serialises a drawing database as DXF text. DxfTextOut turns values into group-code lines in one
 * growing byte array. DxfWriter walks the database section by section, from CLASSES through
 * OBJECTS and the thumbnail, into a separate buffer, and then writes the HEADER in front so that
 * $HANDSEED counts every handle handed out meanwhile. Records without objects of their own (block
 * begin and end, sequence ends) reuse the handles a read file gave them where these are still
 * free. Each table, record and object written is noted in m_written, so the OBJECTS section's
 * final sweep writes only what is left.
 */
#include "OdDbDxfWriter.h"

#include "ClassRegistry.h"
#include "DatabaseHeader.h"
#include "DatabaseImpl.h"
#include "DbStub.h"
#include "DxfText.h"
#include "OdDb2dPolyline.h"
#include "OdDbBlockReference.h"
#include "OdDb3dPolyline.h"
#include "OdDbPolyFaceMesh.h"
#include "OdDbPolygonMesh.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbDxfMemoryFiler.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbObjectIterator.h"
#include "OdDbProxy.h"
#include "OdDbTables.h"
#include "OdError.h"
#include "PlotStyleNames.h"

#include <QSaveFile>

#include <algorithm>
#include <utility>
#include <charconv>
#include <cmath>
#include <unordered_set>

namespace DrawingRuntime {
namespace {

// Writes group pairs: each value is a line holding its group code right-aligned in three columns,
// then a line holding the value, both ended by a line feed.
class DxfTextOut {
public:
    void group(int code, const QByteArray& value)
    {
        char head[8];
        // "%3d" pads short codes, so 0 gives "  0", while 1001 keeps all four digits.
        const int n = std::snprintf(head, sizeof head, "%3d\n", code);
        m_out.append(head, n);
        m_out.append(value);
        m_out.append('\n');
    }
    // Text goes out as UTF-8 with control characters in caret form, so a value never breaks its
    // line.
    void string(int code, const QString& value) { group(code, encodeDxfText(value)); }
    void integer(int code, OdInt64 value) { group(code, QByteArray::number(static_cast<qlonglong>(value))); }
    // With a negative precision, the shortest text that reads back as the same double is written;
    // otherwise fixed notation with that many decimals.
    void real(int code, double value, int precision = -1)
    {
        // NaN and infinities have no number form, so they go out as 0.0.
        if (!std::isfinite(value))
            value = 0.0;
        char buffer[64];
        std::to_chars_result r = precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value)
                                               : std::to_chars(buffer, buffer + sizeof buffer, value,
                                                               std::chars_format::fixed, precision);
        QByteArray text(buffer, static_cast<int>(r.ptr - buffer));
        // A real must look like one: 1.0 prints as "1" and becomes "1.0", while "2.5", "1e+20" and
        // a fixed "3.00" stay as they are.
        if (!text.contains('.') && !text.contains('e'))
            text += ".0";
        group(code, text);
    }
    void handle(int code, const OdDbHandle& value) { group(code, value.ascii().toQString().toLatin1()); }
    // The coordinates take the code and the codes 10 and 20 above it: code 10 writes groups 10, 20
    // and 30; with two dimensions the z group is left out.
    void point(int code, const OdGePoint3d& p, int dimensions = 3, int precision = -1)
    {
        real(code, p.x, precision);
        real(code + 10, p.y, precision);
        if (dimensions > 2)
            real(code + 20, p.z, precision);
    }
    void item(const OdResBuf& rb, int dimensions = 3, int precision = -1)
    {
        const int code = rb.restype();
        // The value type follows from the group code, so the getter matching it is used; kNone
        // writes nothing.
        switch (OdResBuf::valueTypeOf(code)) {
        case OdResBuf::kString: string(code, rb.getString().toQString()); break;
        case OdResBuf::kDouble: real(code, rb.getDouble(), precision); break;
        case OdResBuf::kPoint3d: point(code, rb.getPoint3d(), dimensions, precision); break;
        case OdResBuf::kBool: integer(code, rb.getBool() ? 1 : 0); break;
        case OdResBuf::kInt8: integer(code, rb.getInt8()); break;
        case OdResBuf::kInt16: integer(code, rb.getInt16()); break;
        case OdResBuf::kInt32: integer(code, rb.getInt32()); break;
        case OdResBuf::kInt64: integer(code, rb.getInt64()); break;
        case OdResBuf::kHandle: handle(code, rb.getHandle()); break;
        case OdResBuf::kBinary: {
            const OdUInt8Array& bytes = rb.getBinaryChunk();
            const QByteArray all(reinterpret_cast<const char*>(bytes.asArrayPtr()), static_cast<int>(bytes.size()));
            // Lines of binary data hold at most 127 bytes.
            for (int at = 0; at < all.size() || at == 0; at += 127) {
                group(code, all.mid(at, 127).toHex().toUpper());
                if (all.isEmpty())
                    break;
            }
            break;
        }
        case OdResBuf::kNone: break;
        }
    }
    // Walks a linked list of result buffers to its end, writing each with three dimensions and the
    // shortest precision.
    void chain(const OdResBuf* rb)
    {
        for (; rb; rb = rb->next().get())
            item(*rb);
    }
    QByteArray& data() { return m_out; }

private:
    QByteArray m_out;
};

class DxfWriter {
public:
    explicit DxfWriter(OdDbDatabase* database) : m_db(database), m_impl(database->impl()) {}
    QByteArray write();

private:
    void header();
    void classes();
    void tables();
    void table(const OdDbObjectId& tableId, const char* name);
    void blocks();
    OdDbObjectId entitiesPaperSpace() const;
    void entities();
    void objects();
    void thumbnail();
    void object(const OdDbObject* object);
    void viewAndStyleFields(const OdDbSymbolTableRecord* record, bool viewport);
    void layerXData(const OdDbLayerTableRecord* layer);
    void styleXData(const OdDbTextStyleTableRecord* style);
    void entityWithFollowers(const OdDbEntity* entity);
    OdDbHandle freshHandle() { return OdDbHandle(m_nextHandle++); }
    // The handle a read file gave such a record, unless an object or another record
    // has it by now; else a fresh one.
    OdDbHandle keptHandle(const std::unordered_map<const OdDbStub*, OdUInt64>& handles, const OdDbObjectId& id);

    // m_db and m_impl are the same database through its public and its implementation interfaces;
    // the writer owns neither.
    OdDbDatabase* m_db;
    DatabaseImpl& m_impl;
    DxfTextOut m_out;
    // The next fresh handle; write() sets it before any section, and header() writes its final
    // value as $HANDSEED.
    OdUInt64 m_nextHandle = 0;
    // Stubs already written by table(), object() or the dictionary and layout writers; the OBJECTS
    // sweep skips them.
    std::unordered_set<const OdDbStub*> m_written;
    // Kept handles already given out in this run, so that no two records share one.
    std::unordered_set<OdUInt64> m_keptHandlesUsed;
};

OdDbHandle DxfWriter::keptHandle(const std::unordered_map<const OdDbStub*, OdUInt64>& handles, const OdDbObjectId& id)
{
    // A kept handle is taken only when one is on record and non-zero, m_impl.stubOf finds no stub
    // for it, and it has not been taken yet; otherwise a fresh one is used.
    const auto found = handles.find(static_cast<const OdDbStub*>(id));
    if (found != handles.end() && found->second != 0 && !m_impl.stubOf(found->second)
        && m_keptHandlesUsed.insert(found->second).second)
        return OdDbHandle(found->second);
    return freshHandle();
}

QByteArray DxfWriter::write()
{
    // Fresh handles start above the seed and above every kept handle: with a seed of 0x200 and a
    // kept block begin handle of 0x250, the first fresh one is 0x251, so the two kinds never meet.
    m_nextHandle = m_db->handseed().value();
    for (const auto* handles : {&m_impl.m_blockBeginHandles, &m_impl.m_blockEndHandles, &m_impl.m_sequenceEndHandles}) {
        for (const auto& entry : *handles)
            m_nextHandle = std::max(m_nextHandle, entry.second + 1);
    }
    // Handles of the block begin and end records come after every object's.
    QByteArray body;
    {
        // keptHandle() may hand out fresh handles while the body is written, and the header in
        // front must carry the seed that follows them all. So the body is built first in an empty
        // writer, and the header after it on the restored one.
        DxfTextOut saved = m_out;
        m_out = DxfTextOut();
        classes();
        tables();
        blocks();
        entities();
        objects();
        thumbnail();
        // EOF closes the body, which is appended after the header below.
        m_out.string(0, QStringLiteral("EOF"));
        body = m_out.data();
        m_out = saved;
    }
    header();
    m_out.data().append(body);
    return m_out.data();
}

void DxfWriter::header()
{
    DatabaseHeader* h = m_impl.header();
    const auto variable = [this](const char* name) { m_out.string(9, QString::fromLatin1(name)); };
    const auto flat = [](const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); };
    // A date becomes a Julian day with the time of day as its fraction: noon adds 0.5.
    const auto julian = [](const OdDbDate& date) {
        return date.julianDay() + date.msecsPastMidnight() / 86400000.0;
    };
    // Gives the name of the symbol table record an id refers to, or an empty string when the id
    // does not open as one.
    const auto nameOf = [](const OdDbObjectId& id) {
        OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject());
        return record.isNull() ? QString() : record->getName().toQString();
    };
    m_out.string(0, QStringLiteral("SECTION"));
    m_out.string(2, QStringLiteral("HEADER"));
    variable("$ACADVER");
    m_out.string(1, QStringLiteral("AC1032"));
    variable("$DWGCODEPAGE");
    // A code page that is not above 0 is written as 1252.
    m_out.string(3, QStringLiteral("ANSI_%1").arg(h->codePage > 0 ? h->codePage : 1252));
    variable("$INSBASE");
    m_out.point(10, h->insbase);
    variable("$EXTMIN");
    m_out.point(10, h->extmin);
    variable("$EXTMAX");
    m_out.point(10, h->extmax);
    variable("$LIMMIN");
    m_out.point(10, flat(h->limmin), 2);
    variable("$LIMMAX");
    m_out.point(10, flat(h->limmax), 2);
    variable("$LIMCHECK");
    m_out.integer(70, h->limcheck ? 1 : 0);
    variable("$TEXTSIZE");
    m_out.real(40, h->textsize);
    variable("$LTSCALE");
    m_out.real(40, h->ltscale);
    variable("$TILEMODE");
    m_out.integer(70, h->tileMode ? 1 : 0);
    // $CLAYER and $TEXTSTYLE are left out when their id does not open as a named record.
    const QString layer = nameOf(h->clayer);
    if (!layer.isEmpty()) {
        variable("$CLAYER");
        m_out.string(8, layer);
    }
    const QString style = nameOf(h->textstyle);
    if (!style.isEmpty()) {
        variable("$TEXTSTYLE");
        m_out.string(7, style);
    }
    variable("$ANGBASE");
    m_out.real(50, h->angbase);
    variable("$PDMODE");
    m_out.integer(70, h->pdmode);
    variable("$PDSIZE");
    m_out.real(40, h->pdsize);
    variable("$LWDISPLAY");
    m_out.integer(290, h->lwdisplay ? 1 : 0);
    if (h->tdcreate.isValid()) {
        variable("$TDCREATE");
        m_out.real(40, julian(h->tdcreate));
    }
    if (h->tdupdate.isValid()) {
        variable("$TDUPDATE");
        m_out.real(40, julian(h->tdupdate));
    }
    if (h->tducreate.isValid()) {
        variable("$TDUCREATE");
        m_out.real(40, julian(h->tducreate));
    }
    if (h->tduupdate.isValid()) {
        variable("$TDUUPDATE");
        m_out.real(40, julian(h->tduupdate));
    }
    variable("$MEASUREMENT");
    m_out.integer(70, h->measurement == OdDb::kMetric ? 1 : 0);
    // Variables with no field of their own go out as they were kept, with their points in two
    // dimensions when marked planar.
    for (const DatabaseHeader::OtherVariable& other : h->otherVariables) {
        m_out.string(9, other.name.toQString());
        for (const OdResBuf* item = other.values.get(); item; item = item->next().get())
            m_out.item(*item, other.planar ? 2 : 3);
    }
    // Written last, after the body has taken all its fresh handles.
    variable("$HANDSEED");
    m_out.handle(5, OdDbHandle(m_nextHandle));
    m_out.string(0, QStringLiteral("ENDSEC"));
}

void DxfWriter::classes()
{
    m_out.string(0, QStringLiteral("SECTION"));
    m_out.string(2, QStringLiteral("CLASSES"));
    // Only registered database-object classes with both an application and a DXF name are listed,
    // even when they have no instance. Group 91 counts live objects of exactly that class, not of
    // classes derived from it.
    for (const auto& cls : ClassRegistry::instance().classes()) {
        if (cls->appName().isEmpty() || cls->dxfName().isEmpty() || !cls->isDerivedFrom(OdDbObject::desc()))
            continue;
        OdInt32 count = 0;
        for (const OdDbStub& stub : m_impl.m_stubs) {
            if (stub.object && !stub.erased() && stub.object->isA() == cls.get())
                ++count;
        }
        m_out.string(0, QStringLiteral("CLASS"));
        m_out.string(1, cls->dxfName().toQString());
        m_out.string(2, cls->name().toQString());
        m_out.string(3, cls->appName().toQString());
        m_out.integer(90, cls->proxyFlags());
        m_out.integer(91, count);
        m_out.integer(280, 0);
        // Group 281 is 1 for entity classes and 0 for other objects.
        m_out.integer(281, cls->isDerivedFrom(OdDbEntity::desc()) ? 1 : 0);
    }
    m_out.string(0, QStringLiteral("ENDSEC"));
}

void DxfWriter::tables()
{
    m_out.string(0, QStringLiteral("SECTION"));
    m_out.string(2, QStringLiteral("TABLES"));
    // Tables are written in this fixed order; table() leaves out any whose id is null.
    table(m_db->getViewportTableId(), "VPORT");
    table(m_db->getLinetypeTableId(), "LTYPE");
    table(m_db->getLayerTableId(), "LAYER");
    table(m_db->getTextStyleTableId(), "STYLE");
    table(m_db->getViewTableId(), "VIEW");
    table(m_db->getUCSTableId(), "UCS");
    table(m_db->getRegAppTableId(), "APPID");
    table(m_db->getDimStyleTableId(), "DIMSTYLE");
    table(m_db->getBlockTableId(), "BLOCK_RECORD");
    m_out.string(0, QStringLiteral("ENDSEC"));
}

void DxfWriter::table(const OdDbObjectId& tableId, const char* name)
{
    if (tableId.isNull())
        return;
    OdDbSymbolTablePtr table = tableId.safeOpenObject();
    // The table and each of its records are noted as written, so the OBJECTS sweep does not write
    // them again.
    m_written.insert(static_cast<OdDbStub*>(tableId));
    const QString typeName = QString::fromLatin1(name);
    m_out.string(0, QStringLiteral("TABLE"));
    m_out.string(2, typeName);
    m_out.handle(5, table->getDbHandle());
    if (!table->extensionDictionary().isNull()) {
        // The layer table's keeps the layer filters.
        m_out.string(102, QStringLiteral("{ACAD_XDICTIONARY"));
        m_out.handle(360, table->extensionDictionary().getHandle());
        m_out.string(102, QStringLiteral("}"));
    }
    m_out.handle(330, OdDbHandle());
    m_out.string(100, QStringLiteral("AcDbSymbolTable"));
    m_out.integer(70, table->numRecords());
    if (typeName == QLatin1String("DIMSTYLE"))
        m_out.string(100, QStringLiteral("AcDbDimStyleTable"));
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr record = it->getRecord();
        m_written.insert(static_cast<OdDbStub*>(it->getRecordId()));
        m_out.string(0, typeName);
        // Dimension style records carry their handle in group 105; all other records use group 5.
        m_out.handle(typeName == QLatin1String("DIMSTYLE") ? 105 : 5, record->getDbHandle());
        m_out.handle(330, table->getDbHandle());
        m_out.string(100, QStringLiteral("AcDbSymbolTableRecord"));
        if (const OdDbLayerTableRecord* layer = OdDbLayerTableRecord::cast(record).get()) {
            m_out.string(100, QStringLiteral("AcDbLayerTableRecord"));
            m_out.string(2, record->getName().toQString());
            // Flags: 1 frozen, 2 VPDFLT, 4 locked; a frozen, locked layer gives 5.
            m_out.integer(70, (layer->isFrozen() ? 1 : 0) | (layer->VPDFLT() ? 2 : 0) | (layer->isLocked() ? 4 : 0));
            const OdInt16 color = layer->colorIndex();
            // An off layer is stored as its negated colour index: index 7 when off becomes -7.
            m_out.integer(62, layer->isOff() ? -color : color);
            if (layer->color().isByColor())
                m_out.integer(420, static_cast<OdInt32>(layer->color().color() & 0xFFFFFF));
            // A layer without a linetype id is written with Continuous.
            QString linetype = QStringLiteral("Continuous");
            if (!layer->linetypeObjectId().isNull()) {
                OdDbSymbolTableRecordPtr lt = layer->linetypeObjectId().safeOpenObject();
                linetype = lt->getName().toQString();
            }
            m_out.string(6, linetype);
            m_out.integer(290, layer->isPlottable() ? 1 : 0);
            m_out.integer(370, layer->lineWeight());
            // The plot style by the handle of its entry in the drawing's named styles.
            OdDbHandle plotStyle;
            if (!layer->plotStyleName().isEmpty()) {
                // The name is matched without regard to case; with no match, group 390 gets an
                // empty handle.
                for (const auto& style : plotStyleNames(m_db)) {
                    if (style.first.iCompare(layer->plotStyleName()) == 0) {
                        plotStyle = style.second.getHandle();
                        break;
                    }
                }
            }
            m_out.handle(390, plotStyle);
            if (!layer->materialId().isNull() && !layer->materialId().isErased())
                m_out.handle(347, layer->materialId().getHandle());
            // The layer and text style branches write their extended data themselves and then
            // continue, skipping the generic chain at the end of the loop so it is not written
            // twice.
            layerXData(layer);
            continue;
        } else if (const OdDbLinetypeTableRecord* linetype = OdDbLinetypeTableRecord::cast(record).get()) {
            m_out.string(100, QStringLiteral("AcDbLinetypeTableRecord"));
            m_out.string(2, record->getName().toQString());
            m_out.integer(70, 0);
            m_out.string(3, linetype->comments().toQString());
            m_out.integer(72, 65);
            m_out.integer(73, linetype->numDashes());
            m_out.real(40, linetype->patternLength());
            for (int i = 0; i < linetype->numDashes(); ++i) {
                m_out.real(49, linetype->dashLengthAt(i));
                // Flags: 2 a text, 4 a shape, 1 its rotation absolute (else relative
                // to the line).
                const bool text = !linetype->textAt(i).isEmpty();
                // A dash with text is never a shape as well, and shape number 0 counts as no
                // shape.
                const bool shape = !text && linetype->shapeNumberAt(i) != 0;
                m_out.integer(74, (text ? 2 : 0) | (shape ? 4 : 0)
                                      | ((text || shape) && linetype->shapeIsUcsOrientedAt(i) ? 1 : 0));
                // A plain dash has only groups 49 and 74; the remaining groups follow only a text
                // or a shape.
                if (!text && !shape)
                    continue;
                m_out.integer(75, shape ? linetype->shapeNumberAt(i) : 0);
                const OdDbObjectId style = linetype->shapeStyleAt(i);
                m_out.handle(340, style.isNull() ? OdDbHandle() : style.getHandle());
                m_out.real(46, linetype->shapeScaleAt(i));
                m_out.real(50, linetype->shapeRotationAt(i));
                m_out.real(44, linetype->shapeOffsetAt(i).x);
                m_out.real(45, linetype->shapeOffsetAt(i).y);
                if (text)
                    m_out.string(9, linetype->textAt(i).toQString());
            }
        } else if (const OdDbTextStyleTableRecord* style = OdDbTextStyleTableRecord::cast(record).get()) {
            m_out.string(100, QStringLiteral("AcDbTextStyleTableRecord"));
            m_out.string(2, record->getName().toQString());
            m_out.integer(70, (style->isShapeFile() ? 1 : 0) | (style->isVertical() ? 4 : 0));
            m_out.real(40, style->textSize());
            m_out.real(41, style->xScale());
            m_out.real(50, style->obliquingAngle());
            m_out.integer(71, 0);
            m_out.real(42, style->priorSize());
            m_out.string(3, style->fileName().toQString());
            m_out.string(4, style->bigFontFileName().toQString());
            styleXData(style);
            continue;
        } else if (const OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(record).get()) {
            m_out.string(100, QStringLiteral("AcDbBlockTableRecord"));
            m_out.string(2, record->getName().toQString());
            m_out.handle(340, block->getLayoutId().isNull() ? OdDbHandle() : block->getLayoutId().getHandle());
        } else {
            // The remaining records take their subclass marker from the table name; any table not
            // named here gets the dimension style marker.
            QString marker;
            if (typeName == QLatin1String("VPORT"))
                marker = QStringLiteral("AcDbViewportTableRecord");
            else if (typeName == QLatin1String("VIEW"))
                marker = QStringLiteral("AcDbViewTableRecord");
            else if (typeName == QLatin1String("UCS"))
                marker = QStringLiteral("AcDbUCSTableRecord");
            else if (typeName == QLatin1String("APPID"))
                marker = QStringLiteral("AcDbRegAppTableRecord");
            else
                marker = QStringLiteral("AcDbDimStyleTableRecord");
            m_out.string(100, marker);
            m_out.string(2, record->getName().toQString());
            viewAndStyleFields(record.get(), typeName == QLatin1String("VPORT"));
        }
        // The record's extended data closes it, for every record but layers and text styles.
        m_out.chain(record->xData().get());
    }
    m_out.string(0, QStringLiteral("ENDTAB"));
}

// A layer's extended data: what it had, with its description and transparency in
// the applications' groups the format keeps them in.
void DxfWriter::layerXData(const OdDbLayerTableRecord* layer)
{
    const OdResBufPtr xdata = layer->xData();
    // A group runs from its 1001 to the next 1001. skip holds through the whole of a group whose
    // application is rewritten below, so stale copies of the description or transparency are
    // dropped.
    bool skip = false;
    for (const OdResBuf* item = xdata.get(); item; item = item->next().get()) {
        if (item->restype() == 1001) {
            const OdString app = item->getString();
            skip = app.iCompare(OD_T("AcAecLayerStandard")) == 0 || app.iCompare(OD_T("AcCmTransparency")) == 0;
        }
        if (!skip)
            m_out.item(*item);
    }
    if (!layer->description().isEmpty()) {
        m_out.string(1001, QStringLiteral("AcAecLayerStandard"));
        // The description is the group's second 1000 string, after an empty one.
        m_out.string(1000, QString());
        m_out.string(1000, layer->description().toQString());
    }
    const OdCmTransparency transparency = layer->transparency();
    // A transparency is written only when it is set by alpha and is not solid; otherwise the layer
    // goes out without this group.
    if (transparency.isByAlpha() && !transparency.isSolid()) {
        m_out.string(1001, QStringLiteral("AcCmTransparency"));
        m_out.integer(1071, static_cast<OdInt32>(transparency.serializeOut()));
    }
}

// A text style's extended data: what it had, with its TrueType font in the group
// of application "ACAD": the typeface, then italic (bit 24), bold (bit 25), the
// character set (bits 8-15) and the pitch and family (bits 0-7).
void DxfWriter::styleXData(const OdDbTextStyleTableRecord* style)
{
    OdString typeface;
    bool bold = false, italic = false;
    int charset = 0, pitchAndFamily = 0;
    style->font(typeface, bold, italic, charset, pitchAndFamily);
    const OdResBufPtr xdata = style->xData();
    bool skip = false;
    for (const OdResBuf* item = xdata.get(); item; item = item->next().get()) {
        if (item->restype() == 1001)
            skip = !typeface.isEmpty() && item->getString().iCompare(OD_T("ACAD")) == 0;
        if (!skip)
            m_out.item(*item);
    }
    if (typeface.isEmpty())
        return;
    m_out.string(1001, QStringLiteral("ACAD"));
    m_out.string(1000, typeface.toQString());
    // Example: bold, character set 2 and pitch and family 0x22 give 0x2000000 | 0x200 | 0x22 =
    // 0x2000222.
    m_out.integer(1071, static_cast<OdInt32>((italic ? 0x1000000 : 0) | (bold ? 0x2000000 : 0)
                                             | ((charset & 0xFF) << 8) | (pitchAndFamily & 0xFF)));
}

void DxfWriter::viewAndStyleFields(const OdDbSymbolTableRecord* record, bool viewport)
{
    // Groups kept from the file that was read for this record; they are written after the fields
    // below.
    const OdResBufPtr kept = record->keptDxfGroups();
    const OdDbDimStyleTableRecord* dimStyle = nullptr;
    bool hasFlags = false;
    for (const OdResBuf* item = kept.get(); item; item = item->next().get())
        hasFlags = hasFlags || item->restype() == 70;
    // Flags of 0 are written only when the kept groups have no group 70 of their own.
    if (!hasFlags)
        m_out.integer(70, 0);
    const auto flat = [](const OdGePoint2d& p) { return OdGePoint3d(p.x, p.y, 0.0); };
    const auto point = [](const OdGeVector3d& v) { return OdGePoint3d(v.x, v.y, v.z); };
    if (const OdDbViewportTableRecord* vp = OdDbViewportTableRecord::cast(record).get()) {
        m_out.point(10, flat(vp->lowerLeftCorner()), 2);
        m_out.point(11, flat(vp->upperRightCorner()), 2);
        m_out.point(12, flat(vp->centerPoint()), 2);
        m_out.point(16, point(vp->viewDirection()));
        m_out.point(17, vp->target());
        m_out.real(40, vp->height());
        // Group 41 is the aspect ratio, width over height, so 200 by 100 gives 2.0; a zero height
        // gives 1.0 instead of a division by zero.
        m_out.real(41, vp->height() != 0.0 ? vp->width() / vp->height() : 1.0);
        m_out.real(42, vp->lensLength());
        m_out.real(51, vp->viewTwist());
        m_out.integer(72, vp->circleSides());
        OdGePoint3d ucsOrigin;
        OdGeVector3d ucsX;
        OdGeVector3d ucsY;
        vp->getUcs(ucsOrigin, ucsX, ucsY);
        m_out.point(110, ucsOrigin);
        m_out.point(111, point(ucsX));
        m_out.point(112, point(ucsY));
    } else if (const OdDbAbstractViewTableRecord* view = OdDbAbstractViewTableRecord::cast(record).get()) {
        m_out.real(40, view->height());
        m_out.point(10, flat(view->centerPoint()), 2);
        m_out.real(41, view->width());
        m_out.point(11, point(view->viewDirection()));
        m_out.point(12, view->target());
        m_out.real(42, view->lensLength());
        m_out.real(50, view->viewTwist());
    } else if (const OdDbUCSTableRecord* ucs = OdDbUCSTableRecord::cast(record).get()) {
        m_out.point(10, ucs->origin());
        m_out.point(11, point(ucs->xAxis()));
        m_out.point(12, point(ucs->yAxis()));
    } else if (const OdDbDimStyleTableRecord* style = OdDbDimStyleTableRecord::cast(record).get()) {
        m_out.real(40, style->dimscale());
        m_out.real(41, style->dimasz());
        m_out.real(42, style->dimexo());
        m_out.real(140, style->dimtxt());
        if (style->dimsah())
            m_out.integer(173, 1);
        dimStyle = style;
        // These four only when they differ from a new style's, as the format's
        // writers leave out settings at their defaults.
        const OdDbDimStyleTableRecordPtr defaults = OdDbDimStyleTableRecord::createObject();
        if (style->dimfxl() != defaults->dimfxl())
            m_out.real(49, style->dimfxl());
        if (style->dimfxlon() != defaults->dimfxlon())
            m_out.integer(290, style->dimfxlon() ? 1 : 0);
        if (style->dimarcsym() != defaults->dimarcsym())
            m_out.integer(90, style->dimarcsym());
        if (style->dimjogang() != defaults->dimjogang())
            m_out.real(50, style->dimjogang() * 180.0 / 3.14159265358979323846);
        const auto reference = [this](int code, const OdDbObjectId& id) {
            // Null or erased references are left out, not written as empty handles.
            if (!id.isNull() && !id.isErased())
                m_out.handle(code, id.getHandle());
        };
        reference(340, style->dimtxsty());
        reference(345, style->dimltype());
        reference(346, style->dimltex1());
        reference(347, style->dimltex2());
    }
    for (const OdResBuf* item = kept.get(); item; item = item->next().get()) {
        // The arrow blocks go out from the fields (which fall back to the kept handles).
        if (dimStyle && (item->restype() == 343 || item->restype() == 344))
            continue;
        // The fields written above are not written twice.
        const int code = item->restype();
        // For dimension styles only: these codes were written above from the fields, so the kept
        // copies would duplicate them.
        if (dimStyle && (code == 49 || code == 290 || code == 90 || code == 50 || code == 340 || code == 345 ||
                         code == 346 || code == 347))
            continue;
        // The snap base, snap spacing and grid spacing of a viewport are plane points.
        const bool plane = viewport && item->restype() >= 13 && item->restype() <= 15;
        // Planar items, groups 13 to 15 of a viewport, drop their z group.
        m_out.item(*item, plane ? 2 : 3);
    }
    if (dimStyle) {
        // The arrow blocks go last, and only when they are set.
        for (const auto& arrow : {std::make_pair(343, dimStyle->dimblk1()), std::make_pair(344, dimStyle->dimblk2())})
            if (!arrow.second.isNull())
                m_out.handle(arrow.first, arrow.second.getHandle());
    }
}

void DxfWriter::object(const OdDbObject* object)
{
    // The object is marked first, so the OBJECTS sweep never writes it a second time.
    m_written.insert(static_cast<OdDbStub*>(object->objectId()));
    const OdResBuf* items = nullptr;
    QString name;
    if (const OdDbProxyEntity* proxy = OdDbProxyEntity::cast(object).get()) {
        name = proxy->originalDxfName().toQString();
        items = proxy->proxyData().dxfItems.get();
    } else if (const OdDbProxyObject* proxyObject = OdDbProxyObject::cast(object).get()) {
        name = proxyObject->originalDxfName().toQString();
        items = proxyObject->proxyData().dxfItems.get();
    }
    // A proxy keeps the DXF name and the groups it was read with; name stays empty only for an
    // object that is no proxy.
    if (!name.isEmpty()) {
        // A proxy goes back as it was read.
        m_out.string(0, name);
        OdStaticRxObject<OdDbDxfMemoryFiler> filer(m_db);
        // The kept groups pass through a memory filer, and what it holds is written with the
        // default dimensions and precision.
        for (const OdResBuf* item = items; item; item = item->next().get())
            filer.wrRb(item);
        for (const auto& item : filer.items())
            m_out.item(*item.value);
        m_out.chain(object->xData().get());
        return;
    }
    m_out.string(0, object->isA()->dxfName().toQString());
    OdStaticRxObject<OdDbDxfMemoryFiler> filer(m_db);
    // Other objects write their groups into the filer, which keeps each group's dimensions and
    // precision.
    object->dxfOut(&filer);
    for (const auto& item : filer.items())
        m_out.item(*item.value, item.dimensions, item.precision);
    // The runtime's own objects made in memory, which have no exchange-format fields,
    // still get the subclass part a reader expects.
    if (object->isA() == OdDbXrecord::desc()) {
        m_out.string(100, QStringLiteral("AcDbXrecord"));
        m_out.integer(280, 1);
    } else if (object->isA() == OdDbPlotSettings::desc()) {
        m_out.string(100, QStringLiteral("AcDbPlotSettings"));
    }
    // Extended data always comes last, after the subclass parts.
    m_out.chain(object->xData().get());
}

void DxfWriter::entityWithFollowers(const OdDbEntity* entity)
{
    // The entity goes first, then its vertices or attributes, then the SEQEND that closes them.
    object(entity);
    OdDbObjectIteratorPtr followers;
    if (const OdDb2dPolyline* polyline = OdDb2dPolyline::cast(entity).get())
        followers = polyline->vertexIterator();
    else if (const OdDb3dPolyline* polyline3d = OdDb3dPolyline::cast(entity).get())
        followers = polyline3d->vertexIterator();
    else if (const OdDbPolyFaceMesh* faces = OdDbPolyFaceMesh::cast(entity).get())
        followers = faces->vertexIterator();
    else if (const OdDbPolygonMesh* mesh = OdDbPolygonMesh::cast(entity).get())
        followers = mesh->vertexIterator();
    else if (const OdDbBlockReference* insert = OdDbBlockReference::cast(entity).get()) {
        followers = insert->attributeIterator();
        if (followers->done())
            return; // an insert without attributes has no sequence
    }
    // Entities of any other type have no followers and no SEQEND.
    if (followers.isNull())
        return;
    for (; !followers->done(); followers->step()) {
        OdDbEntityPtr follower = followers->entity();
        object(follower.get());
    }
    m_out.string(0, QStringLiteral("SEQEND"));
    // The SEQEND takes the handle the read file gave this entity's sequence, if that handle is
    // still free; its owner is the entity.
    m_out.handle(5, keptHandle(m_impl.m_sequenceEndHandles, entity->objectId()));
    m_out.handle(330, entity->getDbHandle());
    m_out.string(100, QStringLiteral("AcDbEntity"));
    m_out.string(8, entity->layer().toQString());
}

// Readers put the paper-space entities of the ENTITIES section into the block named
// *Paper_Space, whichever paper layout was made current last; the others keep theirs
// in their BLOCK.
OdDbObjectId DxfWriter::entitiesPaperSpace() const
{
    OdDbBlockTablePtr table = m_db->getBlockTableId().safeOpenObject();
    const OdDbObjectId named = table->getAt(OD_T("*Paper_Space"));
    // Falls back to the database's paper space id when no block of that name exists.
    return named.isNull() ? m_db->getPaperSpaceId() : named;
}

void DxfWriter::blocks()
{
    m_out.string(0, QStringLiteral("SECTION"));
    m_out.string(2, QStringLiteral("BLOCKS"));
    OdDbBlockTablePtr table = m_db->getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = it->getRecord();
        // The contents of model space and of the paper space chosen above go into ENTITIES, so
        // their BLOCK entries here stay empty.
        const bool space = it->getRecordId() == m_db->getModelSpaceId() || it->getRecordId() == entitiesPaperSpace();
        // Every layout block except model space is marked as paper space, with group 67 set to 1
        // on both its BLOCK and its ENDBLK.
        const bool paper = block->isLayout() && it->getRecordId() != m_db->getModelSpaceId();
        m_out.string(0, QStringLiteral("BLOCK"));
        // The begin and end records get the handles the read file gave them where these are still
        // free, else fresh ones.
        m_out.handle(5, keptHandle(m_impl.m_blockBeginHandles, it->getRecordId()));
        m_out.handle(330, block->getDbHandle());
        m_out.string(100, QStringLiteral("AcDbEntity"));
        if (paper)
            m_out.integer(67, 1);
        m_out.string(8, QStringLiteral("0"));
        m_out.string(100, QStringLiteral("AcDbBlockBegin"));
        m_out.string(2, block->getName().toQString());
        m_out.integer(70, 0);
        m_out.point(10, block->origin());
        m_out.string(3, block->getName().toQString());
        m_out.string(1, QString());
        if (!space) {
            for (OdDbObjectIteratorPtr e = block->newIterator(); !e->done(); e->step()) {
                OdDbEntityPtr entity = e->entity();
                entityWithFollowers(entity.get());
            }
        }
        m_out.string(0, QStringLiteral("ENDBLK"));
        m_out.handle(5, keptHandle(m_impl.m_blockEndHandles, it->getRecordId()));
        m_out.handle(330, block->getDbHandle());
        m_out.string(100, QStringLiteral("AcDbEntity"));
        if (paper)
            m_out.integer(67, 1);
        m_out.string(8, QStringLiteral("0"));
        m_out.string(100, QStringLiteral("AcDbBlockEnd"));
    }
    m_out.string(0, QStringLiteral("ENDSEC"));
}

void DxfWriter::entities()
{
    m_out.string(0, QStringLiteral("SECTION"));
    m_out.string(2, QStringLiteral("ENTITIES"));
    // Model space comes first, then the one paper space whose entities belong in this section; a
    // null id is skipped.
    for (const OdDbObjectId& spaceId : {m_db->getModelSpaceId(), entitiesPaperSpace()}) {
        if (spaceId.isNull())
            continue;
        OdDbBlockTableRecordPtr block = spaceId.safeOpenObject();
        for (OdDbObjectIteratorPtr e = block->newIterator(); !e->done(); e->step()) {
            OdDbEntityPtr entity = e->entity();
            entityWithFollowers(entity.get());
        }
    }
    m_out.string(0, QStringLiteral("ENDSEC"));
}

void DxfWriter::objects()
{
    m_out.string(0, QStringLiteral("SECTION"));
    m_out.string(2, QStringLiteral("OBJECTS"));
    // A dictionary is written from its entries in sorted order, with group 281 set to 1, and its
    // extended data last.
    const auto writeDictionary = [this](const OdDbDictionary* dictionary) {
        m_written.insert(static_cast<OdDbStub*>(dictionary->objectId()));
        m_out.string(0, QStringLiteral("DICTIONARY"));
        m_out.handle(5, dictionary->getDbHandle());
        m_out.handle(330, dictionary->ownerId().isNull() ? OdDbHandle() : dictionary->ownerId().getHandle());
        m_out.string(100, QStringLiteral("AcDbDictionary"));
        m_out.integer(281, 1);
        for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(OdRx::kDictSorted); !it->done(); it->next()) {
            m_out.string(3, it->name().toQString());
            m_out.handle(350, it->objectId().getHandle());
        }
        m_out.chain(dictionary->xData().get());
    };
    // A layout is written from its own fields. Its plot settings part carries only the media name,
    // and the other groups hold fixed values.
    const auto writeLayout = [this](const OdDbLayout* layout) {
        m_written.insert(static_cast<OdDbStub*>(layout->objectId()));
        m_out.string(0, QStringLiteral("LAYOUT"));
        m_out.handle(5, layout->getDbHandle());
        m_out.handle(330, layout->ownerId().isNull() ? OdDbHandle() : layout->ownerId().getHandle());
        m_out.string(100, QStringLiteral("AcDbPlotSettings"));
        m_out.string(1, QString());
        m_out.string(4, layout->getCanonicalMediaName().toQString());
        m_out.integer(70, 0);
        m_out.string(100, QStringLiteral("AcDbLayout"));
        m_out.string(1, layout->getLayoutName().toQString());
        m_out.integer(70, (layout->getPSLTSCALE() ? 1 : 0) | (layout->getLIMCHECK() ? 2 : 0));
        m_out.integer(71, layout->getTabOrder());
        m_out.point(10, OdGePoint3d(layout->getLIMMIN().x, layout->getLIMMIN().y, 0.0), 2);
        m_out.point(11, OdGePoint3d(layout->getLIMMAX().x, layout->getLIMMAX().y, 0.0), 2);
        m_out.point(12, layout->getINSBASE());
        m_out.point(14, layout->getEXTMIN());
        m_out.point(15, layout->getEXTMAX());
        m_out.real(146, 0.0);
        m_out.point(13, OdGePoint3d());
        m_out.point(16, OdGePoint3d(1.0, 0.0, 0.0));
        m_out.point(17, OdGePoint3d(0.0, 1.0, 0.0));
        m_out.integer(76, 0);
        // This second group 330 refers to the layout's block, or holds an empty handle when there
        // is none.
        m_out.handle(330, layout->getBlockTableRecordId().isNull() ? OdDbHandle()
                                                                   : layout->getBlockTableRecordId().getHandle());
        m_out.chain(layout->xData().get());
    };
    // The root dictionary is written first, before the sweep.
    const OdDbObjectId rootId = m_db->getNamedObjectsDictionaryId();
    if (!rootId.isNull()) {
        OdDbDictionaryPtr root = rootId.safeOpenObject();
        writeDictionary(root.get());
    }
    // The sweep visits every stub in storage order, passing over stubs with no object, erased ones
    // and those already written.
    for (const OdDbStub& stub : m_impl.m_stubs) {
        if (!stub.object || stub.erased() || m_written.count(&stub))
            continue;
        const OdDbObjectId id(const_cast<OdDbStub*>(&stub));
        OdDbObjectPtr object = id.safeOpenObject();
        // Entities come from blocks() and entities(), tables and records from tables(), and the
        // header from header(), so the sweep writes none of these.
        if (object->isKindOf(OdDbEntity::desc()) || object->isKindOf(OdDbSymbolTable::desc())
            || object->isKindOf(OdDbSymbolTableRecord::desc()) || object->isKindOf(DatabaseHeader::desc()))
            continue;
        if (const OdDbDictionary* dictionary = OdDbDictionary::cast(object).get())
            writeDictionary(dictionary);
        else if (const OdDbLayout* layout = OdDbLayout::cast(object).get())
            writeLayout(layout);
        else if (!object->isA()->dxfName().isEmpty())
            this->object(object.get());
    }
    m_out.string(0, QStringLiteral("ENDSEC"));
}

void DxfWriter::thumbnail()
{
    const OdUInt8Array& preview = m_impl.header()->preview;
    // Without a preview, the section is left out.
    if (preview.isEmpty())
        return;
    m_out.string(0, QStringLiteral("SECTION"));
    m_out.string(2, QStringLiteral("THUMBNAILIMAGE"));
    // Group 90 holds the length in bytes; item() splits the image into lines of group 310 of at
    // most 127 bytes.
    m_out.integer(90, preview.size());
    OdResBufPtr chunk = OdResBuf::newRb(310);
    chunk->setBinaryChunk(preview);
    m_out.item(*chunk);
    m_out.string(0, QStringLiteral("ENDSEC"));
}

} // namespace
} // namespace DrawingRuntime

void odDbWriteDxf(OdDbDatabase* database, OdStreamBuf* stream)
{
    if (!database || !stream)
        throw OdError(eNullObjectPointer);
    // The text is built whole in memory, then put to the stream in one call.
    DrawingRuntime::DxfWriter writer(database);
    const QByteArray data = writer.write();
    stream->putBytes(data.constData(), static_cast<OdUInt32>(data.size()));
}

void odDbWriteDxf(OdDbDatabase* database, const OdString& fileName)
{
    if (!database)
        throw OdError(eNullObjectPointer);
    DrawingRuntime::DxfWriter writer(database);
    const QByteArray data = writer.write();
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit therefore leaves any old file as it was, and raises a file
    // error.
    QSaveFile file(fileName.toQString());
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw OdError_FileException(eFileWriteError, fileName);
}
