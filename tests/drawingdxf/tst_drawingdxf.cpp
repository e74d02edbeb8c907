// The DXF reader and writer, the DXF filer over real files, and DWG import through
// the import process.

#include "DrawingFixture.h"
#include "OdDbAttribute.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbDictionary.h"
#include "OdDbDxfMemoryFiler.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbLine.h"
#include "OdDbMText.h"
#include "OdDbProxy.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDisplayListRecorder.h"
#include "OdDbTables.h"
#include "OdError.h"
#include "OdResBuf.h"
#include "OdRxSystemServices.h"

#include "../support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <charconv>
#include <climits>
#include <cstring>
#include <set>
#include <atomic>
#include <chrono>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace DrawingTest;

// Two classes of an application that share one DXF name, told apart by their
// subclass marker, and one that refuses every record.
class TstCustomA : public OdDbObject {
    DRX_DECLARE_MEMBERS(TstCustomA);

public:
    OdString name;
    OdResult dxfInFields(OdDbDxfFiler* filer) override
    {
        const OdResult result = OdDbObject::dxfInFields(filer);
        if (result != eOk)
            return result;
        if (!filer->atSubclassData(isA()->name()))
            return eMissingSubclassMarker;
        for (int code = filer->nextItem(); code != -1; code = filer->nextItem()) {
            if (code == 1)
                name = filer->rdString();
        }
        return eOk;
    }
    void dxfOutFields(OdDbDxfFiler* filer) const override
    {
        OdDbObject::dxfOutFields(filer);
        filer->wrSubclassMarker(isA()->name());
        filer->wrString(1, name);
    }
};
class TstCustomB : public TstCustomA {
    DRX_DECLARE_MEMBERS(TstCustomB);
};
class TstRefusing : public OdDbObject {
    DRX_DECLARE_MEMBERS(TstRefusing);

public:
    OdResult dxfInFields(OdDbDxfFiler*) override { return eMakeMeProxy; }
};

OdRxObjectPtr TstCustomA::pseudoConstructor() { return OdRxObjectPtr(new TstCustomA, kOdRxObjAttach); }
DRX_DEFINE_MEMBERS_EX(TstCustomA, OdDbObject, &TstCustomA::pseudoConstructor, 0, 0, 0, OD_T("EXCUSTOBJECT"),
                      OD_T("TstApp"))
OdRxObjectPtr TstCustomB::pseudoConstructor() { return OdRxObjectPtr(new TstCustomB, kOdRxObjAttach); }
DRX_DEFINE_MEMBERS_EX(TstCustomB, OdDbObject, &TstCustomB::pseudoConstructor, 0, 0, 0, OD_T("EXCUSTOBJECT"),
                      OD_T("TstApp"))
OdRxObjectPtr TstRefusing::pseudoConstructor() { return OdRxObjectPtr(new TstRefusing, kOdRxObjAttach); }
DRX_DEFINE_MEMBERS_EX(TstRefusing, OdDbObject, &TstRefusing::pseudoConstructor, 0, 0, 0, OD_T("TSTREFUSE"),
                      OD_T("TstApp"))

namespace {

const QByteArray kHeader2018 = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$HANDSEED\n  5\n400\n"
                               "  0\nENDSEC\n";

// Wraps a body of code and value lines in SECTION, the section's name and ENDSEC. Nothing is added
// between the body and the closing group, so the body must already end with a newline and hold
// whole pairs.
QByteArray section(const char* name, const QByteArray& body)
{
    return QByteArray("  0\nSECTION\n  2\n") + name + "\n" + body + "  0\nENDSEC\n";
}

// Reads DXF bytes from memory through the fixture's shared services. The name given becomes the
// prefix of any error text, which is how the malformed-input tests look for "bad.dxf: ".
OdDbDatabasePtr readBytes(const QByteArray& data, const char* name = "test.dxf")
{
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(data, OdString(name));
    return odDbReadDxf(&services(), stream.get());
}

// Writes a drawing into a new memory stream and hands back its bytes. The cast holds because the
// stream was made by OdMemoryStreamBuf::createObject on the line before.
QByteArray writeBytes(OdDbDatabase* db)
{
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject();
    odDbWriteDxf(db, stream.get());
    return static_cast<OdMemoryStreamBuf*>(stream.get())->data();
}

// Layer names in the table's iteration order. roundTripKeepsFieldsAndHandles compares two of these
// lists directly, so both the set of names and their order must survive a write and a read.
QStringList layerNames(OdDbDatabase* db)
{
    QStringList names;
    OdDbSymbolTablePtr layers = db->getLayerTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
        names << it->getRecord()->getName().toQString();
    return names;
}

// Opens whatever object the drawing has under a handle value, for example 0x100 for the first line
// of foreignDrawing. Callers that may miss check the result with isNull before they use it.
OdDbObjectPtr objectOf(OdDbDatabase* db, OdUInt64 handle)
{
    return db->getOdDbObjectId(OdDbHandle(handle)).openObject();
}

// The groups of one record of a written file: from its "0" line to the next.
QByteArray recordText(const QByteArray& file, const QByteArray& name)
{
    // Finds the first 0 group that names the record. When there is no such record the answer is
    // empty.
    const int start = file.indexOf("  0\n" + name + "\n");
    if (start < 0)
        return QByteArray();
    // Looks for the next 0 group from four bytes on, past the record's own "  0\n". The extra one
    // in the length keeps the newline before that group. For "  0\nX\n  5\n1\n  0\nY\n", start is
    // 0 and end is 11, so the result is "  0\nX\n  5\n1\n". That ends just as the literal records
    // the tests compare it with.
    const int end = file.indexOf("\n  0\n", start + 4);
    return file.mid(start, end - start + 1);
}

// The same groups in the binary form of the format.
// (R12 files write group codes in one byte, 255 leading a two-byte code.)
QByteArray toBinary(const QByteArray& ascii, bool oneByteCodes = false)
{
    // The binary signature is 21 bytes given with an explicit length. A NUL is appended on its own
    // after it, making 22 bytes before the first group.
    QByteArray out("\x41\x75\x74\x6f\x43\x41\x44 Binary DXF\r\n\x1a", 21);
    out.append('\0');
    // Splitting on newlines leaves an empty last element after the final value, and the i + 1 <
    // size test skips it. For example, "  0\nLINE\n" gives three elements and one pair.
    const QList<QByteArray> lines = ascii.split('\n');
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1];
        // In the one-byte form, codes 0 to 254 take a single byte, and 255 is kept as the escape.
        // Code 255 itself, negative codes and codes above it take 255 and then two little-endian
        // bytes, so 1001 becomes 0xFF, 0xE9, 0x03. The two-byte form writes every code as just
        // those last two bytes.
        if (oneByteCodes && code >= 0 && code < 255) {
            out.append(static_cast<char>(code));
        } else {
            if (oneByteCodes)
                out.append(static_cast<char>(255));
            out.append(static_cast<char>(code & 0xFF));
            out.append(static_cast<char>((code >> 8) & 0xFF));
        }
        // Appends the low bytes of v first, as many as the type's width. A negative value is cut
        // to its two's-complement low bytes, so -5 as a 16-bit value gives 0xFB, 0xFF.
        const auto little = [&out](quint64 v, int bytes) {
            for (int b = 0; b < bytes; ++b)
                out.append(static_cast<char>((v >> (8 * b)) & 0xFF));
        };
        // The type that the group code implies chooses the encoding, so the text value must parse
        // as that type. Text that does not parse becomes zero through QByteArray's conversions
        // rather than raising an error.
        switch (OdResBuf::valueTypeOf(code)) {
        case OdResBuf::kDouble:
        // In the text form every coordinate is a group of its own, so each x, y and z goes out as
        // one 8-byte double. Its bits are copied without conversion.
        case OdResBuf::kPoint3d: {
            const double d = value.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof d);
            little(bits, 8);
            break;
        }
        case OdResBuf::kBool: little(static_cast<quint64>(value.toInt()), 1); break;
        case OdResBuf::kInt16: little(static_cast<quint64>(value.toInt()), 2); break;
        case OdResBuf::kInt32: little(static_cast<quint64>(value.toLongLong()), 4); break;
        case OdResBuf::kInt64: little(static_cast<quint64>(value.toLongLong()), 8); break;
        // The hex text of a chunk becomes raw bytes after a one-byte length, so a chunk may hold
        // at most 255 bytes. The chunks these tests write are far below that.
        case OdResBuf::kBinary: {
            const QByteArray bytes = QByteArray::fromHex(value);
            out.append(static_cast<char>(bytes.size()));
            out.append(bytes);
            break;
        }
        // Strings, handles and names go out as their text followed by a NUL terminator.
        default: out.append(value).append('\0'); break;
        }
    }
    return out;
}

// A small drawing that covers each part the round-trip tests look at. It has a coloured layer, a
// linetype with a gap, a line with extended data and awkward coordinates, a circle, and a 2D
// polyline with a bulge. Tests compare it with a fresh call, so it must give the same drawing
// every time.
OdDbDatabasePtr sampleDatabase()
{
    OdDbDatabasePtr db = newDatabase();
    addLayer(db, OD_T("Walls"), 3);
    {
        OdDbSymbolTablePtr linetypes = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLinetypeTableRecordPtr dashed = OdDbLinetypeTableRecord::createObject();
        dashed->setName(OD_T("DASHDOT2"));
        dashed->setComments(OD_T("Dash dot"));
        // The pattern length is the sum of the dashes' absolute lengths: 1.0 + 0.25 + 0.0 = 1.25.
        // The negative entry is the gap.
        dashed->setPatternLength(1.25);
        dashed->setNumDashes(3);
        dashed->setDashLengthAt(0, 1.0);
        dashed->setDashLengthAt(1, -0.25);
        dashed->setDashLengthAt(2, 0.0);
        linetypes->add(dashed);
    }
    // The coordinates include a value needing many digits, a tiny one and a huge one. describe()
    // differs after a round trip unless the writer prints each double in full and the reader
    // restores it exactly.
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(0.1, 2, 3), OdGePoint3d(1.0 / 3.0, -5e-7, 1e12));
    {
        OdDbEntityPtr line = lineId.safeOpenObject(OdDb::kForWrite);
        line->setLayer(OD_T("Walls"));
        // The extended-data chain starts with the registered application's name and then its
        // values. roundTripKeepsFieldsAndHandles reads the name from the first item and "kept"
        // from the second.
        OdResBufPtr xdata = OdResBuf::newRb(OdResBufTypes::kDxfRegAppName, OdString(OD_T("TSTAPP")));
        xdata->setNext(OdResBuf::newRb(OdResBufTypes::kDxfXdAsciiString, OdString(OD_T("kept"))));
        line->setXData(xdata);
    }
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(4, 5, 0));
    circle->setRadius(2.5);
    appendToModelSpace(db, circle);
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    // The polyline joins model space first and is then given three vertices, at (0,0), (1,1) and
    // (2,4). Only the middle vertex has a bulge, 0.5.
    appendToModelSpace(db, polyline);
    for (int i = 0; i < 3; ++i) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
        vertex->setPosition(OdGePoint3d(i, i * i, 0));
        vertex->setBulge(i == 1 ? 0.5 : 0.0);
        polyline->appendVertex(vertex);
    }
    return db;
}

// A meter that only counts calls. progressMeter expects one start, one stop and between 90 and 100
// progress steps for a read. setLimit does nothing, so only the reader's calls are measured.
class CountingMeter : public OdDbHostAppProgressMeter {
public:
    void start(const OdString&) override { ++starts; }
    void stop() override { ++stops; }
    void meterProgress() override { ++steps; }
    void setLimit(int) override {}
    int starts = 0;
    int stops = 0;
    int steps = 0;
};

class MeterServices : public OdDbHostAppServices {
public:
    // Hands out its own member on every call, so the counts the reader leaves stay on the services
    // object after the read. The services object must therefore outlive the read.
    OdDbHostAppProgressMeter* newProgressMeter() override { return &meter; }
    CountingMeter meter;
};

// Keeps each warning's message in the order given and ignores the first argument. Tests compare
// the whole list, so both the number and the order of warnings count.
class WarningServices : public OdDbHostAppServices {
public:
    void warning(const char*, const OdString& message) override { warnings << message.toQString(); }
    QStringList warnings;
};

// An R14 file with markers whose model-space and paper-space block records carry
// the given names (another program names the model-space one "*U", its true name
// in extended data), each paired with its BLOCK by the BLOCK's owner: model space
// holds five lines and an insert of "*T14", paper space one line, and the
// anonymous blocks *D4 to *D13, *T14 and *X15 a line each.
QByteArray layoutRecordFile(const QByteArray& modelRecord, const QByteArray& paperRecord)
{
    // Each group is written as a code right-justified to three characters, then its value, one
    // line each. Code 5 gives "  5", 330 stays "330", and a four-digit code is not cut.
    QByteArray out;
    const auto group = [&out](int code, const QByteArray& value) {
        out += QByteArray::number(code).rightJustified(3, ' ') + '\n' + value + '\n';
    };
    // Writes a LINE owned by the given block record, from (x,0,0) to (x,1,0), with its numbers
    // written as "N.0". For paper-space lines, a 67 group of 1 goes before the layer.
    const auto line = [&](const QByteArray& handle, const QByteArray& owner, int x, bool paper) {
        group(0, "LINE");
        group(5, handle);
        group(330, owner);
        group(100, "AcDbEntity");
        if (paper)
            group(67, "1");
        group(8, "0");
        group(100, "AcDbLine");
        for (const auto& [code, value] : {std::pair{10, x}, {20, 0}, {30, 0}, {11, x}, {21, 1}, {31, 0}})
            group(code, QByteArray::number(value) + ".0");
    };
    // Upper-case hexadecimal without leading zeros, so 0x4B gives "4B", matching how this file's
    // handles are written.
    const auto hex = [](int value) { return QByteArray::number(value, 16).toUpper(); };
    // Twelve anonymous names: *D4 to *D13, then *T14 and *X15. Each name's index in this list
    // fixes its record, block and line handles below.
    QList<QByteArray> anonymous;
    for (int i = 4; i <= 13; ++i)
        anonymous << "*D" + QByteArray::number(i);
    anonymous << "*T14" << "*X15";

    // An R14 header whose $HANDSEED, hex 200, lies above every handle this file uses; the largest
    // is 120.
    out += "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1014\n  9\n$HANDSEED\n  5\n200\n  0\nENDSEC\n";
    out += "  0\nSECTION\n  2\nTABLES\n";
    out += "  0\nTABLE\n  2\nAPPID\n  5\n9\n100\nAcDbSymbolTable\n 70\n2\n";
    out += "  0\nAPPID\n  5\n12\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n  2\nACAD\n 70\n0\n";
    out += "  0\nAPPID\n  5\n13\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
           "  2\nACDBDYNAMICBLOCKTRUENAME2\n 70\n0\n  0\nENDTAB\n";
    // The table's count, 14, is the two layout records plus the twelve anonymous ones.
    out += "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n100\nAcDbSymbolTable\n 70\n14\n";
    // When the name given differs from the true name, the record carries extended data under
    // ACDBDYNAMICBLOCKTRUENAME2 holding the true name in upper case. A model-space record named
    // "*U" gets "*MODEL_SPACE". Records whose names are already true carry none.
    const auto blockRecord = [&](const QByteArray& handle, const QByteArray& name, const QByteArray& trueName) {
        out += "  0\nBLOCK_RECORD\n  5\n" + handle + "\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n"
               "  2\n" + name + "\n";
        if (name != trueName)
            out += "1001\nACDBDYNAMICBLOCKTRUENAME2\n1000\n" + trueName.toUpper() + "\n";
    };
    blockRecord("1F", modelRecord, "*Model_Space");
    blockRecord("1B", paperRecord, "*Paper_Space");
    // Anonymous record i has handle 0x40 + i, so *D4 is 40 and *X15 is 4B.
    for (int i = 0; i < anonymous.size(); ++i)
        blockRecord(hex(0x40 + i), anonymous[i], anonymous[i]);
    out += "  0\nENDTAB\n  0\nENDSEC\n";

    out += "  0\nSECTION\n  2\nBLOCKS\n";
    // Writes a BLOCK and its ENDBLK with handles h and h + 1, both owned by the given record
    // handle. That owner is what ties a block to its record. Flag 70 is 0 for names containing
    // "_Space" and 1 for all others.
    const auto block = [&](int handle, const QByteArray& owner, const QByteArray& name, bool paper,
                           const std::function<void()>& contents) {
        out += "  0\nBLOCK\n  5\n" + hex(handle) + "\n330\n" + owner + "\n100\nAcDbEntity\n" + (paper ? " 67\n1\n" : "")
               + "  8\n0\n100\nAcDbBlockBegin\n  2\n" + name + "\n 70\n" + (name.contains("_Space") ? "0" : "1")
               + "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\n" + name + "\n  1\n\n";
        contents();
        out += "  0\nENDBLK\n  5\n" + hex(handle + 1) + "\n330\n" + owner + "\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
    };
    // Model space's block pair is 20 and 21 under record 1F; paper space's is 1C and 1D under 1B.
    // The record names may be "*U" or "*U2", yet these owners still point at the right records.
    block(0x20, "1F", "*Model_Space", false, [] {});
    block(0x1C, "1B", "*Paper_Space", true, [] {});
    // Anonymous block i takes handles 0x80 + 2i and the one after, is owned by record 0x40 + i,
    // and holds one line with handle 0xC0 + i at x = i. For *X15, i is 11: block 96 and 97, record
    // 4B and line CB.
    for (int i = 0; i < anonymous.size(); ++i)
        block(0x80 + 2 * i, hex(0x40 + i), anonymous[i], false, [&] { line(hex(0xC0 + i), hex(0x40 + i), i, false); });
    out += "  0\nENDSEC\n";

    out += "  0\nSECTION\n  2\nENTITIES\n";
    // Model space gets five lines, handles 100 to 104 at x 10 to 14, then an insert of *T14 with
    // handle 110. Paper space gets one line, 120 at x 50. That makes six entities in model space
    // and one in paper space, as layoutRecordsPairedByTheirBlocks expects.
    for (int i = 0; i < 5; ++i)
        line(hex(0x100 + i), "1F", 10 + i, false);
    out += "  0\nINSERT\n  5\n110\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockReference\n  2\n*T14\n"
           " 10\n0.0\n 20\n5.0\n 30\n0.0\n";
    line("120", "1B", 50, true);
    out += "  0\nENDSEC\n  0\nEOF\n";
    return out;
}

// A drawing as other programs write it, with the groups of each row put in: its
// DIMSTYLE "Standard" and "Annotative", the LAYER "0", the first LINE of model
// space, the OBJECTS and THUMBNAILIMAGE sections, and header variables. The
// tables have the text styles "Standard" and "Notes", the linetype "DASHED", and
// the block "MYARROW" (with a line); model space has two lines and a circle.
struct ForeignParts {
    // Groups added to the header after $ACADVER and $HANDSEED.
    QByteArray header;
    // Groups added to layer 0's record after its linetype. A 62 here comes after the record's own
    // 62 of 3.
    QByteArray layer;
    // Groups added to the dimension style Standard after its 41.
    QByteArray dimStyle;
    // Groups added to the dimension style Annotative after its 40.
    QByteArray secondDimStyle;
    QByteArray line;     // after the line's handle
    QByteArray lineEnd;  // after its end point (extended data)
    // The body of an OBJECTS section, which is written only when not empty.
    QByteArray objects;
    // The body of a THUMBNAILIMAGE section, which is written only when not empty.
    QByteArray thumbnail;
};

QByteArray foreignDrawing(const ForeignParts& parts)
{
    const QByteArray record = "100\nAcDbSymbolTableRecord\n";
    QByteArray out = section("HEADER", "  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n400\n" + parts.header);
    // DASHED's pattern length, 0.75, is its two dashes' absolute lengths, 0.5 + 0.25.
    // Dimension-style rows that name a text style by name can only match Standard or Notes. Rows
    // that name an arrow block can only match MYARROW.
    out += section(
        "TABLES",
        "  0\nTABLE\n  2\nLTYPE\n  5\n5\n 70\n1\n  0\nLTYPE\n  5\n14\n" + record
            + "100\nAcDbLinetypeTableRecord\n  2\nDASHED\n 70\n0\n  3\n__ __\n 72\n65\n 73\n2\n 40\n0.75\n"
              " 49\n0.5\n 74\n0\n 49\n-0.25\n 74\n0\n  0\nENDTAB\n"
            + "  0\nTABLE\n  2\nLAYER\n  5\n2\n 70\n1\n  0\nLAYER\n  5\n10\n" + record
            + "100\nAcDbLayerTableRecord\n  2\n0\n 70\n0\n 62\n3\n  6\nCONTINUOUS\n" + parts.layer
            + "  0\nENDTAB\n"
            + "  0\nTABLE\n  2\nSTYLE\n  5\n3\n 70\n2\n  0\nSTYLE\n  5\n11\n" + record
            + "100\nAcDbTextStyleTableRecord\n  2\nStandard\n 70\n0\n 40\n0.0\n 41\n1.0\n  3\ntxt\n"
              "  0\nSTYLE\n  5\n12\n" + record
            + "100\nAcDbTextStyleTableRecord\n  2\nNotes\n 70\n0\n 40\n0.0\n 41\n1.0\n  3\nromans\n"
              "  0\nENDTAB\n"
            + "  0\nTABLE\n  2\nDIMSTYLE\n  5\nA\n 70\n2\n  0\nDIMSTYLE\n105\n27\n" + record
            + "100\nAcDbDimStyleTableRecord\n  2\nStandard\n 70\n0\n 40\n2.0\n 41\n2.5\n" + parts.dimStyle
            + "  0\nDIMSTYLE\n105\n28\n" + record
            + "100\nAcDbDimStyleTableRecord\n  2\nAnnotative\n 70\n0\n 40\n3.0\n" + parts.secondDimStyle
            + "  0\nENDTAB\n");
    out += section("BLOCKS", "  0\nBLOCK\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nMYARROW\n"
                             " 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nMYARROW\n  1\n\n"
                             "  0\nLINE\n  5\n41\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                             " 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n-1.0\n 21\n0.25\n 31\n0.0\n"
                             "  0\nENDBLK\n  5\n42\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n");
    out += section("ENTITIES", "  0\nLINE\n  5\n100\n" + parts.line
                                   + "100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                     " 11\n10.0\n 21\n0.0\n 31\n0.0\n"
                                   + parts.lineEnd
                                   + "  0\nLINE\n  5\n101\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                                     " 10\n0.0\n 20\n5.0\n 30\n0.0\n 11\n10.0\n 21\n5.0\n 31\n0.0\n"
                                     "  0\nCIRCLE\n  5\n102\n100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n"
                                     " 10\n5.0\n 20\n2.5\n 30\n0.0\n 40\n1.5\n");
    if (!parts.objects.isEmpty())
        out += section("OBJECTS", parts.objects);
    if (!parts.thumbnail.isEmpty())
        out += section("THUMBNAILIMAGE", parts.thumbnail);
    return out + "  0\nEOF\n";
}

// The line of a file (counted from 1) where the group of that code and value is.
int lineOfGroup(const QByteArray& file, int code, const QByteArray& value)
{
    const QByteArray group = QByteArray::number(code).rightJustified(3, ' ') + "\n" + value + "\n";
    const int at = file.indexOf("\n" + group);
    return at < 0 ? -1 : file.left(at + 1).count('\n') + 1;
}

// What a row of the table below asks of the drawing, by name: the name of the
// record a reference of the dimension style "Standard" (or "Annotative") leads
// to, a setting, the applications of the first line's extended data, the size
// of the preview.
QString drawingFact(OdDbDatabase* db, const QString& name)
{
    // Gives "(none)" for a null reference and "(no record)" when the object it leads to is not a
    // symbol-table record. Rows can therefore expect a dropped reference by a fixed text.
    const auto recordName = [](const OdDbObjectId& id) {
        if (id.isNull())
            return QStringLiteral("(none)");
        OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject());
        return record.isNull() ? QStringLiteral("(no record)") : record->getName().toQString();
    };
    OdDbSymbolTablePtr styles = db->getDimStyleTableId().safeOpenObject();
    // A "/Annotative" suffix reads the second dimension style instead of Standard and is cut off
    // the key. So "dimtxsty/Annotative" asks for Annotative's dimtxsty.
    const bool second = name.endsWith(QLatin1String("/Annotative"));
    OdDbDimStyleTableRecordPtr style =
        OdDbDimStyleTableRecord::cast(styles->getAt(second ? OD_T("Annotative") : OD_T("Standard")).openObject());
    const QString key = second ? name.section('/', 0, 0) : name;
    if (key == "dimtxsty")
        return recordName(style->dimtxsty());
    if (key == "dimltype")
        return recordName(style->dimltype());
    if (key == "dimblk1")
        return recordName(style->dimblk1());
    if (key == "dimscale")
        return QString::number(style->dimscale());
    if (key == "dimasz")
        return QString::number(style->dimasz());
    if (key == "ltscale")
        return QString::number(db->getLTSCALE());
    if (key == "extmin")
        return point(db->getEXTMIN());
    if (key == "layer colour") {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(db->getLayerZeroId().openObject());
        return QString::number(layer->colorIndex());
    }
    // Lists the application names of the line with handle 100 in chain order, joined with commas.
    // When APP2's values are dropped together with its name, the answer is "APP1,APP3".
    if (key == "xdata") {
        OdDbEntityPtr line = objectOf(db, 0x100);
        QStringList apps;
        for (OdResBufPtr item = line->xData(); !item.isNull(); item = item->next()) {
            if (item->restype() == OdResBufTypes::kDxfRegAppName)
                apps << item->getString().toQString();
        }
        return apps.join(',');
    }
    // The preview's size in bytes; 0 means no preview was kept.
    if (key == "preview")
        return QString::number(odDbGetPreviewBitmap(db).size());
    // For "entry SKETCH", checks the root dictionary for the key that follows the six characters
    // "entry ".
    if (key.startsWith(QLatin1String("entry "))) {
        OdDbDictionaryPtr root = db->getNamedObjectsDictionaryId().safeOpenObject();
        return root->has(OdString(key.mid(6))) ? QStringLiteral("present") : QStringLiteral("absent");
    }
    // An unknown name comes back as text instead of failing here, so the comparison that follows
    // shows which fact was asked for.
    return QStringLiteral("(unknown fact %1)").arg(name);
}

} // namespace

// QTest pairs each test slot with the slot of the same name ending in _data, wherever it sits in
// this list. It runs initTestCase before the first test and cleanupTestCase after the last.
class TestDrawingDxf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roundTripKeepsFieldsAndHandles();
    void tableRecordsKeepEveryGroup_data();
    void tableRecordsKeepEveryGroup();
    void headerVariablesKept();
    void blockAndSequenceEndsKeepHandles();
    void binaryFormReadsAsText();
    void r12SequencesAndHandles();
    void malformedInputs_data();
    void malformedInputs();
    void unusableValuesCostOnlyThemselves_data();
    void unusableValuesCostOnlyThemselves();
    void badTextQuotedWithControlsEscaped_data();
    void badTextQuotedWithControlsEscaped();
    void codePages_data();
    void codePages();
    void sharedNameResolvedByMarker();
    void refusedAndUnknownRecordsWrittenBackUnchanged_data();
    void refusedAndUnknownRecordsWrittenBackUnchanged();
    void polylineVertexCountNotTrusted_data();
    void proxyEntityKeepsItsLayerAndColour_data();
    void proxyEntityKeepsItsLayerAndColour();
    void numbersReadExactly_data();
    void numbersReadExactly();
    void polylineVertexCountNotTrusted();
    void previewBitmap();
    void progressMeter();
    void largeFileReadInPlace();
    void dwgImportFailures_data();
    void dwgImportFailures();
    void dwgImportPrivateFolderRemoved();
    void dwgImportReadsOutput();
    void dwgImportWarnsOfUndecodedKinds_data();
    void dwgImportWarnsOfUndecodedKinds();
    void layoutRecordsPairedByTheirBlocks_data();
    void layoutRecordsPairedByTheirBlocks();
    void dwgImportLimitsGrowWithSize_data();
    void dwgImportLimitsGrowWithSize();
    void dwgImportProcessMemoryBounded_data();
    void dwgImportProcessMemoryBounded();
    void dwgImportHeapBounded_data();
    void dwgImportHeapBounded();
    void dwgImportEndToldByWhatTheProcessDid_data();
    void dwgImportEndToldByWhatTheProcessDid();
    void dwgImportGoesOnAfterAStop_data();
    void dwgImportGoesOnAfterAStop();
    void dwgImportKilledAtItsLimitLeavesNoChild();
    void damagedDwgFailsCleanly_data();
    void damagedDwgFailsCleanly();
    void textValuesOutsideTheFormatKeptAndSaid_data();
    void textValuesOutsideTheFormatKeptAndSaid();

private:
    QString writeImporter(const QByteArray& body);
    // The fake DWG read by the stand-in importer with the settings as `bound` makes
    // them; what the read failed with (empty when it did not).
    QString importFailure(const QByteArray& importer, const std::function<void(OdDbDwgImportSettings&)>& bound);
    // The same under a 512 MB bound.
    QString failureUnderBound(const QByteArray& importer);
    // Holds every file the tests write, including the fake DWG and the importer folders, for the
    // life of the test object.
    QTemporaryDir m_dir;
    QString m_fakeDwg;
    // System services handed to odInitialize for the whole run.
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TestDrawingDxf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    odInitialize(&m_system);
    // Asking for each class descriptor registers the class. From the first test on, files naming
    // EXCUSTOBJECT or TSTREFUSE then resolve to these classes.
    TstCustomA::desc();
    TstCustomB::desc();
    TstRefusing::desc();
    m_fakeDwg = m_dir.filePath("fake.dwg");
    QFile file(m_fakeDwg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Six bytes of version and 64 zero bytes, 70 in all. This is the "70-byte file" the limit and
    // heap tests count with.
    file.write(QByteArray("AC1032") + QByteArray(64, '\0'));
}

void TestDrawingDxf::cleanupTestCase()
{
    odUninitialize();
}

void TestDrawingDxf::roundTripKeepsFieldsAndHandles()
{
    // Writes the sample drawing, reads it back and compares describe() output line by line, so a
    // failure shows the first differing line.
    OdDbDatabasePtr original = sampleDatabase();
    const QByteArray first = writeBytes(original);
    OdDbDatabasePtr read = readBytes(first);
    QCOMPARE(describe(read).split('\n'), describe(original).split('\n'));
    // The reader reports the version the file declared, and the writer's output declares AC1032.
    QCOMPARE(odDbOriginalFileVersion(read), OdString(OD_T("AC1032")));

    // The circle and the extended data, found by their original handles.
    OdDbBlockTableRecordPtr space = original->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
        OdDbEntityPtr before = it->entity();
        // Each model-space entity of the original must be found in the drawing read back under the
        // same handle. So the writer keeps handles and the reader takes them as given.
        OdDbEntityPtr after = objectOf(read, before->getDbHandle());
        QVERIFY2(!after.isNull(), qPrintable(before->getDbHandle().ascii().toQString()));
        QCOMPARE(after->isA(), before->isA());
        QCOMPARE(after->layer(), before->layer());
        if (OdDbCirclePtr circle = OdDbCircle::cast(before)) {
            OdDbCirclePtr readCircle = OdDbCircle::cast(after);
            QCOMPARE(point(readCircle->center()), point(circle->center()));
            QCOMPARE(readCircle->radius(), circle->radius());
        }
        const OdResBufPtr xdata = before->xData();
        if (!xdata.isNull()) {
            const OdResBufPtr readXData = after->xData();
            QVERIFY(!readXData.isNull());
            QCOMPARE(readXData->getString(), xdata->getString());
            QCOMPARE(readXData->next()->getString(), OdString(OD_T("kept")));
        }
    }
    {
        OdDbSymbolTablePtr linetypes = read->getLinetypeTableId().safeOpenObject();
        OdDbLinetypeTableRecordPtr dashed = linetypes->getAt(OD_T("DASHDOT2"), OdDb::kForRead);
        QVERIFY(!dashed.isNull());
        QCOMPARE(dashed->comments(), OdString(OD_T("Dash dot")));
        QCOMPARE(dashed->patternLength(), 1.25);
        QCOMPARE(dashed->numDashes(), 3);
        QCOMPARE(dashed->dashLengthAt(1), -0.25);
    }
    // A second round changes nothing more.
    OdDbDatabasePtr again = readBytes(writeBytes(read));
    QCOMPARE(describe(again).split('\n'), describe(original).split('\n'));
    QCOMPARE(layerNames(again), layerNames(original));
    // Default objects the file has are read into, not added again.
    QCOMPARE(readBytes(writeBytes(again))->numberOfObjects(), again->numberOfObjects());
}

// The groups of a record as a sorted list of (code, value) lines.
QList<QByteArray> groupPairs(const QByteArray& record)
{
    // Pairs each trimmed code line with its value, as in "40=48.0". Sorting makes the comparison
    // ignore group order but not duplicates or the exact text of each value, so 48.0 written back
    // as 48 fails.
    const QList<QByteArray> lines = record.split('\n');
    QList<QByteArray> pairs;
    for (int i = 0; i + 1 < lines.size(); i += 2)
        pairs << lines[i].trimmed() + "=" + lines[i + 1];
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// Each row is a whole record as a file gives it. Its 330 names the handle the test function gives
// that table: VPORT 8, VIEW 6, UCS 7, STYLE 3 and DIMSTYLE A.
void TestDrawingDxf::tableRecordsKeepEveryGroup_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("record");
    const QByteArray common = "100\nAcDbSymbolTableRecord\n";
    // In the VPORT row, centre (21.5, 9.25), height 18.5 and aspect ratio 2.0 give the width of
    // 37.0 that the test checks. Target 3, 4, 5 comes from groups 17, 27 and 37, the lens length
    // of 35 from 42, and the twist of 0.125 from 51.
    QTest::newRow("viewport") << QByteArray("VPORT")
                              << "  0\nVPORT\n  5\n94\n330\n8\n" + common
                                     + "100\nAcDbViewportTableRecord\n  2\n*Active\n 70\n0\n 10\n0.0\n 20\n0.0\n"
                                       " 11\n1.0\n 21\n1.0\n 12\n21.5\n 22\n9.25\n 13\n0.5\n 23\n0.5\n 14\n0.5\n"
                                       " 24\n0.5\n 15\n2.0\n 25\n2.0\n 16\n1.0\n 26\n-1.0\n 36\n1.0\n 17\n3.0\n"
                                       " 27\n4.0\n 37\n5.0\n 40\n18.5\n 41\n2.0\n 42\n35.0\n 43\n1.5\n 44\n-2.0\n"
                                       " 50\n0.25\n 51\n0.125\n 71\n16\n 72\n1000\n 73\n1\n 74\n3\n 75\n0\n 76\n1\n"
                                       " 77\n0\n 78\n0\n281\n0\n 65\n1\n110\n0.0\n120\n0.0\n130\n0.0\n111\n1.0\n"
                                       "121\n0.0\n131\n0.0\n112\n0.0\n122\n1.0\n132\n0.0\n 79\n0\n146\n0.0\n";
    QTest::newRow("view") << QByteArray("VIEW")
                          << "  0\nVIEW\n  5\n95\n330\n6\n" + common
                                 + "100\nAcDbViewTableRecord\n  2\nFront\n 70\n0\n 40\n12.5\n 10\n3.0\n 20\n4.0\n"
                                   " 41\n20.0\n 11\n0.0\n 21\n-1.0\n 31\n0.0\n 12\n1.0\n 22\n2.0\n 32\n3.0\n"
                                   " 42\n50.0\n 43\n0.0\n 44\n0.0\n 50\n0.5\n 71\n0\n281\n0\n 72\n0\n";
    QTest::newRow("ucs") << QByteArray("UCS")
                         << "  0\nUCS\n  5\n96\n330\n7\n" + common
                                + "100\nAcDbUCSTableRecord\n  2\nTilted\n 70\n0\n 10\n1.0\n 20\n2.0\n 30\n3.0\n"
                                  " 11\n0.0\n 21\n1.0\n 31\n0.0\n 12\n-1.0\n 22\n0.0\n 32\n0.0\n 79\n0\n146\n2.5\n";
    QTest::newRow("text style") << QByteArray("STYLE")
                                << "  0\nSTYLE\n  5\n11\n330\n3\n" + common
                                       + "100\nAcDbTextStyleTableRecord\n  2\nStandard\n 70\n4\n 40\n0.0\n 41\n0.8\n"
                                         " 50\n0.25\n 71\n0\n 42\n2.5\n  3\nromans.shx\n  4\nbigfont.shx\n";
    // The dimension style's 340 holds 11, the handle of the Standard text style the test function
    // adds, so its dimtxsty must resolve to that style.
    QTest::newRow("dimension style")
        << QByteArray("DIMSTYLE")
        << "  0\nDIMSTYLE\n105\n97\n330\nA\n" + common
               + "100\nAcDbDimStyleTableRecord\n  2\nStandard\n 70\n0\n 40\n48.0\n 41\n0.125\n 42\n0.0625\n 44\n0.25\n"
                 " 73\n0\n 74\n0\n 77\n1\n140\n0.1875\n141\n0.09\n147\n0.0625\n271\n4\n340\n11\n";
}

void TestDrawingDxf::tableRecordsKeepEveryGroup()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, record);
    // The dimension style refers to the standard text style by its handle.
    const QByteArray styles = "  0\nTABLE\n  2\nSTYLE\n  5\n3\n 70\n1\n  0\nSTYLE\n  5\n11\n100\nAcDbSymbolTableRecord\n"
                              "100\nAcDbTextStyleTableRecord\n  2\nStandard\n 70\n0\n 40\n0.0\n  3\ntxt\n  0\nENDTAB\n";
    // The STYLE row brings its own text-style table, so the shared one is left out there; a file
    // gets only one table of each kind. Each table gets the handle that its record's 330 names.
    const QByteArray tables =
        (kind == "STYLE" ? QByteArray() : styles) + "  0\nTABLE\n  2\n" + kind + "\n  5\n"
        + (kind == "VPORT" ? "8" : kind == "VIEW" ? "6" : kind == "UCS" ? "7" : kind == "STYLE" ? "3" : "A")
        + "\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n" + record + "  0\nENDTAB\n";
    OdDbDatabasePtr db = readBytes(kHeader2018 + section("TABLES", tables) + "  0\nEOF\n");
    const QByteArray written = writeBytes(db);
    // Compared after one write and again after a second read and write, so a group that survives
    // only the first round still fails.
    QCOMPARE(groupPairs(recordText(written, kind)), groupPairs(record));
    QCOMPARE(groupPairs(recordText(writeBytes(readBytes(written)), kind)), groupPairs(record));

    if (kind == "VPORT") {
        OdDbViewportTablePtr table = db->getViewportTableId().safeOpenObject();
        OdDbViewportTableRecordPtr viewport = table->getAt(OD_T("*Active"), OdDb::kForRead);
        QVERIFY(!viewport.isNull());
        QCOMPARE(viewport->centerPoint().x, 21.5);
        QCOMPARE(viewport->centerPoint().y, 9.25);
        QCOMPARE(viewport->height(), 18.5);
        QCOMPARE(viewport->width(), 37.0);
        QCOMPARE(viewport->viewDirection().y, -1.0);
        QCOMPARE(point(viewport->target()), point(OdGePoint3d(3, 4, 5)));
        QCOMPARE(viewport->lensLength(), 35.0);
        QCOMPARE(viewport->viewTwist(), 0.125);
    } else if (kind == "UCS") {
        OdDbSymbolTablePtr table = db->getUCSTableId().safeOpenObject();
        OdDbUCSTableRecordPtr ucs = table->getAt(OD_T("Tilted"), OdDb::kForRead);
        QVERIFY(!ucs.isNull());
        QCOMPARE(point(ucs->origin()), point(OdGePoint3d(1, 2, 3)));
        QCOMPARE(ucs->yAxis().x, -1.0);
    } else if (kind == "DIMSTYLE") {
        OdDbSymbolTablePtr table = db->getDimStyleTableId().safeOpenObject();
        OdDbDimStyleTableRecordPtr style = table->getAt(OD_T("Standard"), OdDb::kForRead);
        QVERIFY(!style.isNull());
        QCOMPARE(style->dimscale(), 48.0);
        QCOMPARE(style->dimtxt(), 0.1875);
        QCOMPARE(style->dimtxsty(), db->getTextStyleStandardId());
    }
}

// The header variables of a file, each with its groups.
QMap<QByteArray, QByteArray> headerVariables(const QByteArray& file)
{
    // For each $ variable, collects its groups after the 9 as "code=value;" in file order. $EXTMIN
    // with -1.5, -2.0, 0.0 gives "10=-1.5;20=-2.0;30=0.0;". The text is compared as written, so
    // "2.5" and "2.50" differ.
    const int start = file.indexOf("HEADER\n");
    const int end = file.indexOf("  0\nENDSEC\n", start);
    // Adding 7 to start skips the "HEADER\n" just found. Groups before the first 9 land under an
    // empty name.
    const QList<QByteArray> lines = file.mid(start + 7, end - start - 7).split('\n');
    QMap<QByteArray, QByteArray> variables;
    QByteArray name;
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        if (lines[i].trimmed() == "9")
            name = lines[i + 1];
        else
            variables[name] += lines[i].trimmed() + "=" + lines[i + 1] + ";";
    }
    return variables;
}

void TestDrawingDxf::headerVariablesKept()
{
    const QByteArray header = "  9\n$ACADVER\n  1\nAC1032\n  9\n$DWGCODEPAGE\n  3\nANSI_936\n"
                              "  9\n$ACADMAINTVER\n 70\n105\n  9\n$INSBASE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                              "  9\n$EXTMIN\n 10\n-1.5\n 20\n-2.0\n 30\n0.0\n  9\n$EXTMAX\n 10\n100.0\n 20\n50.0\n 30\n3.0\n"
                              "  9\n$LIMMIN\n 10\n-10.0\n 20\n-20.0\n  9\n$LIMMAX\n 10\n420.0\n 20\n297.0\n"
                              "  9\n$LIMCHECK\n 70\n1\n  9\n$TILEMODE\n 70\n0\n  9\n$CLAYER\n  8\nWalls\n"
                              "  9\n$TEXTSIZE\n 40\n2.5\n  9\n$TEXTSTYLE\n  7\nStandard\n  9\n$ANGBASE\n 50\n0.5\n"
                              "  9\n$PDMODE\n 70\n35\n  9\n$PDSIZE\n 40\n-5.0\n  9\n$LWDISPLAY\n290\n1\n"
                              "  9\n$TDCREATE\n 40\n2459580.5\n  9\n$TDUPDATE\n 40\n2459581.25\n"
                              "  9\n$SNAPUNIT\n 10\n0.5\n 20\n0.25\n  9\n$UCSORG\n 10\n1.0\n 20\n2.0\n 30\n3.0\n"
                              "  9\n$PROJECTNAME\n  1\nTower\n  9\n$HANDSEED\n  5\n400\n";
    const QByteArray layers = "  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  5\n50\n100\nAcDbSymbolTableRecord\n"
                              "100\nAcDbLayerTableRecord\n  2\nWalls\n 70\n0\n 62\n3\n  6\nContinuous\n  0\nENDTAB\n";
    OdDbDatabasePtr db = readBytes(section("HEADER", header) + section("TABLES", layers) + "  0\nEOF\n");
    QVERIFY(!db->getTILEMODE());
    OdDbSymbolTableRecordPtr layer = db->getCLAYER().safeOpenObject();
    QCOMPARE(layer->getName(), OdString(OD_T("Walls")));
    QVERIFY(db->getLIMCHECK());
    QCOMPARE(db->getANGBASE(), 0.5);
    QCOMPARE(db->getPDMODE(), OdInt16(35));
    QVERIFY(db->getLWDISPLAY());
    // $DWGCODEPAGE ANSI_936 reads as the number 936.
    QCOMPARE(db->getDWGCODEPAGE(), 936);
    QCOMPARE(db->getTDCREATE().hour(), 12); // the fraction is the time since midnight
    // 2459580.5 splits into day 2459580 and the fraction 0.5, which is twelve hours.
    QCOMPARE(db->getTDCREATE().toQDateTime().date(), QDate::fromJulianDay(2459580));

    const QMap<QByteArray, QByteArray> expected = headerVariables(section("HEADER", header));
    QByteArray written = writeBytes(db);
    for (int round = 0; round < 2; ++round) {
        const QMap<QByteArray, QByteArray> variables = headerVariables(written);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // $HANDSEED is not expected to come back as the file gave it, so it is left out of the
            // comparison.
            if (it.key() != "$HANDSEED")
                QCOMPARE(variables.value(it.key()), it.value());
        }
        written = writeBytes(readBytes(written));
    }
}

// The BLOCK, ENDBLK and SEQEND records have handles of their own in the file (70, 71 and 83).
// Those handles must come back on the same records, each exactly once, over two rounds.
void TestDrawingDxf::blockAndSequenceEndsKeepHandles()
{
    const QByteArray blocks = "  0\nBLOCK\n  5\n70\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockBegin\n  2\nDoor\n"
                              " 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nDoor\n  1\n\n"
                              "  0\nLINE\n  5\n73\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                              " 11\n1.0\n 21\n0.0\n 31\n0.0\n"
                              "  0\nENDBLK\n  5\n71\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
    const QByteArray entities = "  0\nPOLYLINE\n  5\n80\n100\nAcDbEntity\n  8\n0\n100\nAcDb2dPolyline\n 66\n1\n"
                                " 10\n0.0\n 20\n0.0\n 30\n0.0\n"
                                "  0\nVERTEX\n  5\n81\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n"
                                " 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                                "  0\nVERTEX\n  5\n82\n100\nAcDbEntity\n  8\n0\n100\nAcDbVertex\n100\nAcDb2dVertex\n"
                                " 10\n3.0\n 20\n4.0\n 30\n0.0\n"
                                "  0\nSEQEND\n  5\n83\n100\nAcDbEntity\n  8\n0\n";
    QByteArray written =
        writeBytes(readBytes(kHeader2018 + section("BLOCKS", blocks) + section("ENTITIES", entities) + "  0\nEOF\n"));
    for (int round = 0; round < 2; ++round) {
        QVERIFY2(written.contains("  0\nBLOCK\n  5\n70\n"), written.constData());
        QVERIFY(written.contains("  0\nENDBLK\n  5\n71\n"));
        QVERIFY(written.contains("  0\nSEQEND\n  5\n83\n"));
        // Exactly one group each of handle 70 and 83: the end records keep their handles and no
        // other record takes them.
        QCOMPARE(written.count("\n  5\n70\n"), 1);
        QCOMPARE(written.count("\n  5\n83\n"), 1);
        written = writeBytes(readBytes(written));
    }
}

// The text output, turned into binary, must read back to the same drawing with both code widths.
void TestDrawingDxf::binaryFormReadsAsText()
{
    OdDbDatabasePtr original = sampleDatabase();
    const QByteArray text = writeBytes(original);
    OdDbDatabasePtr fromBinary = readBytes(toBinary(text), "binary.dxf");
    QCOMPARE(describe(fromBinary).split('\n'), describe(original).split('\n'));
    OdDbDatabasePtr fromOneByteCodes = readBytes(toBinary(text, true), "binary12.dxf");
    QCOMPARE(describe(fromOneByteCodes).split('\n'), describe(original).split('\n'));
    // Cut inside a value: a clean error with the byte offset.
    const QByteArray binary = toBinary(text);
    try {
        // The message must name the file and a byte offset, since a binary file has no lines to
        // count.
        readBytes(binary.left(binary.size() / 2 + 3), "cut.dxf");
        QFAIL("a cut binary file was read");
    } catch (const OdError& error) {
        QVERIFY2(error.description().toQString().startsWith("cut.dxf: "), qPrintable(error.description().toQString()));
        QVERIFY2(error.description().toQString().contains("(byte "), qPrintable(error.description().toQString()));
    }
}

void TestDrawingDxf::r12SequencesAndHandles()
{
    // No handles, no markers: polylines and inserts with the records that follow them.
    const QByteArray data =
        section("HEADER", "  9\n$ACADVER\n  1\nAC1009\n")
        + section("TABLES", "  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\nPIPES\n 70\n0\n 62\n-5\n  6\n"
                            "CONTINUOUS\n  0\nENDTAB\n")
        + section("BLOCKS", "  0\nBLOCK\n  8\n0\n  2\nVALVE\n 70\n2\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
                            "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n"
                            "  0\nENDBLK\n  8\n0\n")
        + section("ENTITIES", "  0\nPOLYLINE\n  8\nPIPES\n 66\n1\n 70\n1\n"
                              "  0\nVERTEX\n  8\nPIPES\n 10\n0.0\n 20\n0.0\n"
                              "  0\nVERTEX\n  8\nPIPES\n 10\n4.0\n 20\n0.0\n 42\n1.0\n"
                              "  0\nVERTEX\n  8\nPIPES\n 10\n4.0\n 20\n3.0\n"
                              "  0\nSEQEND\n  8\nPIPES\n"
                              "  0\nINSERT\n  8\n0\n 66\n1\n  2\nVALVE\n 10\n5.0\n 20\n5.0\n 30\n0.0\n"
                              "  0\nATTRIB\n  8\n0\n 10\n5.0\n 20\n6.0\n 30\n0.0\n 40\n0.5\n  1\nDN50\n"
                              "  2\nSIZE\n 70\n0\n"
                              "  0\nSEQEND\n  8\n0\n")
        + "  0\nEOF\n";
    // Layer PIPES has colour -5, and the test expects that layer off with colour 5, the sign alone
    // marking it off. Flag 70 of 1 on the POLYLINE makes the polyline closed.
    OdDbDatabasePtr db = readBytes(data, "r12.dxf");
    QCOMPARE(odDbOriginalFileVersion(db), OdString(OD_T("AC1009")));
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    QCOMPARE(space->numEntities(), 2u);
    OdDbObjectIteratorPtr it = space->newIterator();
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(it->entity());
    QVERIFY(!polyline.isNull());
    QVERIFY(polyline->isClosed());
    QCOMPARE(polyline->layer(), OdString(OD_T("PIPES")));
    QStringList vertices;
    // Handles are collected as the objects are visited. The six objects (polyline, three vertices,
    // insert and attribute) must end with six distinct non-zero handles, so the reader gives one
    // to each record that had none.
    std::set<OdUInt64> handles{polyline->getDbHandle().value()};
    for (OdDbObjectIteratorPtr v = polyline->vertexIterator(); !v->done(); v->step()) {
        OdDb2dVertexPtr vertex = v->entity();
        vertices << point(vertex->position()) + " b" + number(vertex->bulge());
        handles.insert(vertex->getDbHandle().value());
    }
    QCOMPARE(vertices, QStringList({"(0 0 0) b0", "(4 0 0) b1", "(4 3 0) b0"}));
    it->step();
    OdDbBlockReferencePtr insert = OdDbBlockReference::cast(it->entity());
    QVERIFY(!insert.isNull());
    OdDbSymbolTableRecordPtr block = insert->blockTableRecord().safeOpenObject();
    QCOMPARE(block->getName(), OdString(OD_T("VALVE")));
    OdDbObjectIteratorPtr attributes = insert->attributeIterator();
    QVERIFY(!attributes->done());
    OdDbAttributePtr attribute = OdDbAttribute::cast(attributes->entity());
    QCOMPARE(attribute->tag(), OdString(OD_T("SIZE")));
    QCOMPARE(attribute->textString(), OdString(OD_T("DN50")));
    handles.insert(insert->getDbHandle().value());
    handles.insert(attribute->getDbHandle().value());
    // Every object got a handle of its own.
    QVERIFY(!handles.count(0));
    QCOMPARE(handles.size(), std::size_t(6));
    OdDbLayerTableRecordPtr pipes = OdDbSymbolTablePtr(db->getLayerTableId().safeOpenObject())->getAt(OD_T("PIPES"), OdDb::kForRead);
    QVERIFY(pipes->isOff());
    QCOMPARE(pipes->colorIndex(), OdInt16(5));

    // Written with its sequences and read back the same.
    const QByteArray written = writeBytes(db);
    QVERIFY(written.contains("  0\nATTRIB\n"));
    // Two SEQEND records in the written file: one closes the polyline's vertices, the other the
    // insert's attribute.
    QCOMPARE(written.count("  0\nSEQEND\n"), 2);
    OdDbDatabasePtr again = readBytes(written);
    QCOMPARE(describe(again).split('\n'), describe(db).split('\n'));
}

// Each row is a file the reader must refuse, plus a phrase its message must contain. Lines are
// counted from the start of the file.
void TestDrawingDxf::malformedInputs_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("reason");
    const QByteArray entities = "  0\nSECTION\n  2\nENTITIES\n";
    QTest::newRow("cut mid-group") << (kHeader2018 + entities + "  0\nLINE\n  5\n") << "ends inside a group (line 21)";
    QTest::newRow("odd line count") << (kHeader2018 + entities + "  0\nENDSEC\n  0") << "ends inside a group";
    // "abc" is not a number and so cannot be a code. The 250 in the next row is a number, but not
    // a code the format has.
    QTest::newRow("bad group code") << (kHeader2018 + entities + "abc\nLINE\n") << "bad group code";
    QTest::newRow("unknown group code") << (kHeader2018 + entities + "250\nx\n") << "bad group code";
    QTest::newRow("bad number") << (kHeader2018 + entities + "  0\nLINE\n 10\n1.0.0\n") << "bad value of group 10";
    // 99999999 cannot fit the integer type of group 70.
    QTest::newRow("integer out of range") << (kHeader2018 + entities + "  0\nLINE\n 70\n99999999\n")
                                          << "bad value of group 70";
    QTest::newRow("empty number of an entity") << (kHeader2018 + entities + "  0\nCIRCLE\n 10\n1.0\n 40\n\n")
                                               << "bad value of group 40";
    QTest::newRow("bad number of a block's entity")
        << (kHeader2018 + section("BLOCKS", "  0\nBLOCK\n  2\nB\n 10\n0.0\n  0\nLINE\n 11\nfar\n"))
        << "bad value of group 11";
    // An unknown section is allowed but must still close, and here EOF comes first.
    QTest::newRow("unknown section without end") << (kHeader2018 + "  0\nSECTION\n  2\nACDSDATA\n  0\nEOF\n")
                                                 << "section without ENDSEC";
    QTest::newRow("header ends after a point") << QByteArray("  0\nSECTION\n  2\nHEADER\n  9\n$EXTMIN\n 10\n1.0\n")
                                               << "section without ENDSEC";
    QTest::newRow("group outside a section") << QByteArray(" 10\n1.0\n") << "outside a section";
    QTest::newRow("extended data out of place")
        << (kHeader2018 + entities + "  0\nLINE\n1001\nAPP\n 10\n1.0\n") << "inside extended data";
    QTest::newRow("entity outside a block")
        << (kHeader2018 + section("BLOCKS", "  0\nLINE\n  8\n0\n")) << "entity outside a block";
    // C holds D under LOOP and D holds C under BACK, so each is the other's entry, and D names C
    // as its owner.
    QTest::newRow("owner cycle")
        << (kHeader2018
            + section("OBJECTS", "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nLOOP\n350\nD\n"
                                 "  0\nDICTIONARY\n  5\nD\n330\nC\n100\nAcDbDictionary\n  3\nBACK\n350\nC\n"))
        << "owner cycle";
}

// Besides the reason, every message must begin with the name the bytes were read under and must
// give a line position.
void TestDrawingDxf::malformedInputs()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, reason);
    try {
        readBytes(data, "bad.dxf");
        QFAIL("a malformed file was read");
    } catch (const OdError& error) {
        const QString text = error.description().toQString();
        QVERIFY2(text.startsWith(QLatin1String("bad.dxf: ")), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("(line ")), qPrintable(text));
    }
}

// Each row is a drawing from foreignDrawing with one part spoiled. It carries the warnings the
// read must give, the facts the drawing must keep, and the number of model-space lines.
void TestDrawingDxf::unusableValuesCostOnlyThemselves_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("facts"); // name=value, see drawingFact
    QTest::addColumn<int>("lines");          // of model space, besides its circle
    // The warnings are built from the finished file, because they quote line numbers that depend
    // on everything before the spoiled group.
    const auto row = [](const char* tag, const ForeignParts& parts, const std::function<QStringList(const QByteArray&)>& warnings,
                        const QStringList& facts, int lines = 2) {
        const QByteArray data = foreignDrawing(parts);
        QTest::newRow(tag) << data << warnings(data) << facts << lines;
    };
    // Gives "line N" for the first group of that code and value, as lineOfGroup counts it.
    const auto at = [](const QByteArray& data, int code, const QByteArray& value) {
        return QStringLiteral("line %1").arg(lineOfGroup(data, code, value));
    };
    ForeignParts parts;
    // A name stands where a handle belongs. Notes is a text style the file has, so the reference
    // is kept and dimtxsty becomes Notes.
    parts.dimStyle = "340\nNotes\n";
    row("text style named in group 340", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 340: 1 value(s) that are no handle (first \"Notes\", " + at(d, 340, "Notes")
                           + "): taken as the text style of that name"};
    }, {"dimtxsty=Notes"});
    parts = {};
    // 340 holds 11, the real handle of Standard. The empty 341 after it is dropped without
    // touching that reference.
    parts.dimStyle = "340\n11\n341\n\n";
    row("empty group 341", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 341: 1 value(s) that are empty (first at " + at(d, 341, "") + "): dropped"};
    }, {"dimtxsty=Standard"});
    // As the program of the files that were refused whole writes them, in two styles:
    // counted per kind, in the order first met (the names are resolved at the end).
    parts = {};
    // Both styles have an empty 341 and a 340 holding a name. The two empty 341s make one warning
    // counting 2 that points at the first; the two names do the same, and each style still
    // resolves to the style it names.
    parts.dimStyle = "289\n3\n340\nStandard\n341\n\n";
    parts.secondDimStyle = "340\nNotes\n341\n\n";
    row("style names in 340 and empty 341s of two styles", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 341: 2 value(s) that are empty (first at " + at(d, 341, "") + "): dropped",
                           "DIMSTYLE group 340: 2 value(s) that are no handle (first \"Standard\", "
                               + at(d, 340, "Standard") + "): taken as the text style of that name"};
    }, {"dimtxsty=Standard", "dimtxsty/Annotative=Notes"});
    parts = {};
    // A name the file has no text style of is dropped, leaving the style's dimtxsty at Standard.
    parts.dimStyle = "340\nLettering\n";
    row("text style the file lacks named in group 340", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 340: 1 value(s) that are no handle (first \"Lettering\", "
                           + at(d, 340, "Lettering") + "): dropped"};
    }, {"dimtxsty=Standard"});
    parts = {};
    // FF0 is a well-formed handle that no object has, so Annotative is left with no text style.
    parts.secondDimStyle = "340\nFF0\n";
    row("handle that points nowhere in group 340", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 340: 1 value(s) that point to no object (first \"FF0\", "
                           + at(d, 340, "FF0") + "): dropped"};
    }, {"dimtxsty/Annotative=(none)"});
    parts = {};
    parts.dimStyle = "345\nDASHED\n";
    row("linetype named in group 345", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 345: 1 value(s) that are no handle (first \"DASHED\", "
                           + at(d, 345, "DASHED") + "): taken as the linetype of that name"};
    }, {"dimltype=DASHED"});
    parts = {};
    parts.dimStyle = "343\nMYARROW\n";
    row("arrow block named in group 343", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 343: 1 value(s) that are no handle (first \"MYARROW\", "
                           + at(d, 343, "MYARROW") + "): taken as the block of that name"};
    }, {"dimblk1=MYARROW"});
    parts = {};
    // Annotative's empty 41 is dropped, so its arrow size reads 0.18, while its 40 of 3.0 still
    // gives a dimscale of 3.
    parts.secondDimStyle = " 41\n\n";
    row("empty setting of a style", parts, [&](const QByteArray& d) {
        return QStringList{"DIMSTYLE group 41: 1 value(s) that are empty (first at " + at(d, 41, "") + "): dropped"};
    }, {"dimasz/Annotative=0.18", "dimscale/Annotative=3"});
    parts = {};
    // Layer 0 already has a 62 of 3. The 99999 after it is dropped, so 3 stays, and the line
    // weight that is no number goes without any other cost.
    parts.layer = "370\nthin\n 62\n99999\n";
    row("layer settings that are no number or out of range", parts, [&](const QByteArray& d) {
        return QStringList{"LAYER group 370: 1 value(s) that are no number (first \"thin\", " + at(d, 370, "thin")
                               + "): dropped",
                           "LAYER group 62: 1 value(s) out of the group's range (first \"99999\", " + at(d, 62, "99999")
                               + "): dropped"};
    }, {"layer colour=3"});
    parts = {};
    parts.layer = "347\nGlobal\n";
    row("layer's material that is no handle", parts, [&](const QByteArray& d) {
        return QStringList{"LAYER group 347: 1 value(s) that are no handle (first \"Global\", " + at(d, 347, "Global")
                           + "): dropped"};
    }, {"layer colour=3"});
    parts = {};
    // The owner group sits right after the line's handle. Losing it leaves the line in model
    // space, so both lines and the circle are still counted.
    parts.line = "330\nXYZ\n";
    row("line's owner that is no handle", parts, [&](const QByteArray& d) {
        return QStringList{"LINE group 330: 1 value(s) that are no handle (first \"XYZ\", " + at(d, 330, "XYZ")
                           + "): dropped"};
    }, {});
    // A root dictionary C with ACAD_GROUP pointing at D and a SKETCH entry whose handle each row
    // supplies.
    const QByteArray root = "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n"
                            "  3\nACAD_GROUP\n350\nD\n  3\nSKETCH\n350\n";
    // Dictionary D, owned by C, and an XRECORD E whose 40 holds text where a number belongs.
    const QByteArray groups = "  0\nDICTIONARY\n  5\nD\n330\nC\n100\nAcDbDictionary\n281\n1\n"
                              "  0\nXRECORD\n  5\nE\n330\nC\n100\nAcDbXrecord\n280\n1\n 40\nabc\n";
    parts = {};
    // "Part Sketch" is not a handle, so the SKETCH entry goes while ACAD_GROUP stays. The
    // XRECORD's bad 40 gives a second, separate warning.
    parts.objects = root + "Part Sketch\n" + groups;
    row("pointer in an object that is no handle, number of an object that is none", parts, [&](const QByteArray& d) {
        return QStringList{"DICTIONARY group 350: 1 value(s) that are no handle (first \"Part Sketch\", "
                               + at(d, 350, "Part Sketch") + "): dropped",
                           "XRECORD group 40: 1 value(s) that are no number (first \"abc\", " + at(d, 40, "abc")
                               + "): dropped"};
    }, {"entry ACAD_GROUP=present", "entry SKETCH=absent"});
    parts = {};
    // Only dictionary D is kept from groups. ABC is a well-formed handle that no object has, so
    // the entry is dropped.
    parts.objects = root + "ABC\n" + groups.left(groups.indexOf("  0\nXRECORD"));
    row("dictionary entry that points nowhere", parts, [&](const QByteArray& d) {
        return QStringList{"DICTIONARY group 350: 1 value(s) that point to no object (first \"ABC\", "
                           + at(d, 350, "ABC") + "): dropped"};
    }, {"entry ACAD_GROUP=present", "entry SKETCH=absent"});
    parts = {};
    // With a value that is not a number, $LTSCALE reads as 1.
    parts.header = "  9\n$LTSCALE\n 40\nwide\n";
    row("header setting that is no number", parts, [&](const QByteArray& d) {
        return QStringList{"header variable $LTSCALE group 40: 1 value(s) that are no number (first \"wide\", "
                           + at(d, 40, "wide") + "): dropped"};
    }, {"ltscale=1"});
    parts = {};
    // The bad y of $EXTMIN costs only that group: the $LTSCALE after it still reads as 2.
    parts.header = "  9\n$EXTMIN\n 10\n1.0\n 20\nlow\n 30\n0.0\n  9\n$LTSCALE\n 40\n2.0\n";
    row("header point whose y is no number", parts, [&](const QByteArray& d) {
        return QStringList{"header variable $EXTMIN group 20: 1 value(s) that are no number (first \"low\", "
                           + at(d, 20, "low") + "): dropped"};
    }, {"ltscale=2"});
    parts = {};
    // The first line carries extended data for three applications. The bad 1020 of APP2 loses
    // APP2's whole block, its 1000 "lost" included, while APP1 before it and APP3 after it are
    // kept.
    parts.lineEnd = "1001\nAPP1\n1000\nkept\n1001\nAPP2\n1010\n1.0\n1020\nlots\n1030\n0.0\n1000\nlost\n"
                    "1001\nAPP3\n1070\n3\n";
    row("extended data value that is no number", parts, [&](const QByteArray& d) {
        return QStringList{"LINE extended data group 1020: 1 value(s) that are no number (first \"lots\", "
                           + at(d, 1020, "lots") + "): the extended data of \"APP2\" dropped"};
    }, {"xdata=APP1,APP3"});
    const struct {
        const char* tag;
        QByteArray thumbnail;
        int code;
        QByteArray value;
        const char* problem;
    } previews[] = {
        {"negative preview size", " 90\n-5\n310\n00\n", 90, "-5", "out of the group's range"},
        {"huge preview size", " 90\n2000000000\n310\n00\n", 90, "2000000000", "out of the group's range"},
        {"preview beyond its size", " 90\n1\n310\n0001\n", 310, "0001", "out of the group's range"},
        {"preview that is no hexadecimal bytes", " 90\n2\n310\n0X1Y\n", 310, "0X1Y", "that are no hexadecimal bytes"},
    };
    // Each row spoils the preview in one way, and its warning names the group and value. In
    // "preview beyond its size", 90 says one byte but 310 holds two; the "huge" row asks for two
    // billion bytes.
    for (const auto& preview : previews) {
        parts = {};
        parts.thumbnail = preview.thumbnail;
        row(preview.tag, parts, [&](const QByteArray& d) {
            return QStringList{QStringLiteral("THUMBNAILIMAGE group %1: 1 value(s) %2 (first \"%3\", %4): the preview dropped")
                                   .arg(preview.code)
                                   .arg(QString::fromLatin1(preview.problem), QString::fromLatin1(preview.value),
                                        at(d, preview.code, preview.value))};
        }, {"preview=0"});
    }
}

// A value the drawing can do without that cannot be used costs that value: the
// drawing opens with every entity, its warnings say what went, once per kind; and
// what is written of it reads back without a word.
void TestDrawingDxf::unusableValuesCostOnlyThemselves()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, facts);
    QFETCH(int, lines);
    // Records warnings in place of the fixture's services, so each one can be compared with the
    // file's name in front.
    OdStaticRxObject<WarningServices> recording;
    OdDbDatabasePtr db;
    try {
        OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(data, OdString("foreign.dxf"));
        db = odDbReadDxf(&recording, stream.get());
    } catch (const OdError& error) {
        QFAIL(qPrintable(error.description().toQString()));
    }
    QStringList expected;
    for (const QString& warning : warnings)
        expected << QStringLiteral("foreign.dxf: ") + warning;
    // Compared whole, so an extra or repeated warning fails as surely as a missing one.
    QCOMPARE(recording.warnings, expected);

    // The DXF names of model-space entities in order: LINE, LINE, CIRCLE for a row with two lines.
    const auto kinds = [](OdDbDatabase* database) {
        QStringList names;
        OdDbBlockTableRecordPtr model = database->getModelSpaceId().safeOpenObject();
        for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
            names << it->entity()->isA()->dxfName().toQString();
        return names;
    };
    QStringList entities;
    for (int i = 0; i < lines; ++i)
        entities << QStringLiteral("LINE");
    entities << QStringLiteral("CIRCLE");
    QCOMPARE(kinds(db), entities);
    // The block MYARROW must keep its one line in every row, whatever part was spoiled.
    OdDbSymbolTablePtr blocks = db->getBlockTableId().safeOpenObject();
    OdDbBlockTableRecordPtr arrow = OdDbBlockTableRecord::cast(blocks->getAt(OD_T("MYARROW")).openObject());
    QVERIFY(!arrow.isNull());
    QCOMPARE(arrow->numEntities(), 1u);
    for (const QString& fact : facts)
        QCOMPARE(fact.section('=', 0, 0) + "=" + drawingFact(db, fact.section('=', 0, 0)), fact);

    // A second read of what was written must give no warning, so none of the spoiled values is
    // written back.
    OdStaticRxObject<WarningServices> again;
    OdStreamBufPtr written = OdMemoryStreamBuf::createObject(writeBytes(db), OdString("written.dxf"));
    OdDbDatabasePtr reread = odDbReadDxf(&again, written.get());
    QVERIFY2(again.warnings.isEmpty(), qPrintable(again.warnings.join('\n')));
    QCOMPARE(kinds(reread), entities);
    for (const QString& fact : facts)
        QCOMPARE(fact.section('=', 0, 0) + "=" + drawingFact(reread, fact.section('=', 0, 0)), fact);
}

void TestDrawingDxf::badTextQuotedWithControlsEscaped_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("quoted");
    QTest::addColumn<QString>("place");
    const QByteArray entities = kHeader2018 + "  0\nSECTION\n  2\nENTITIES\n"; // 18 lines
    QTest::newRow("NUL in a group code") << (entities + QByteArray("1\0\nx\n", 5)) << R"(bad group code "1\x00")"
                                         << "(line 19)";
    // The group code holds terminal control sequences, and the message must show each escape byte
    // as \x1B.
    QTest::newRow("escape sequence in a group code")
        << (entities + "\x1b[2J\x1b[H\nx\n") << R"(bad group code "\x1B[2J\x1B[H")" << "(line 19)";
    QTest::newRow("title sequence outside a section")
        << QByteArray("  0\nSEC\x1b]0;owned\x07TION\n") << R"("SEC\x1B]0;owned\x07TION" outside a section)"
        << "(line 1)";
    QTest::newRow("C1 control outside a section")
        << QByteArray("  0\nA\x9b" "31mB\n") << R"("A\x9B31mB" outside a section)" << "(line 1)";
    QTest::newRow("NUL outside a section")
        << QByteArray("  0\nSEC\0TION\n", 13) << R"("SEC\x00TION" outside a section)" << "(line 1)";
    QTest::newRow("DEL and carriage return outside a section")
        << QByteArray("999\nnote\n  0\nSEC\x7f\rTION\n") << R"("SEC\x7F\x0DTION" outside a section)" << "(line 3)";
    QTest::newRow("escape sequence in a dictionary entry")
        << (kHeader2018
            + section("OBJECTS", "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nLO\x1b[8mOP\n350\nD\n"
                                 "  0\nDICTIONARY\n  5\nD\n330\nC\n100\nAcDbDictionary\n  3\nBA\x1b[8mCK\n350\nC\n"))
        << R"(dictionary entry "BA\x1B[8mCK")" << "(line 31)";
}

// A reader's message quotes what it could not read: shown, never obeyed by the
// terminal it reaches, and whole up to the place it names.
void TestDrawingDxf::badTextQuotedWithControlsEscaped()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, quoted);
    QFETCH(QString, place);
    // Each message must begin with the file's name, quote the bad text with its controls shown as
    // \x escapes, and end with the place.
    try {
        readBytes(data, "bad.dxf");
        QFAIL("a malformed file was read");
    } catch (const OdError& error) {
        const QString text = error.description().toQString();
        QVERIFY2(text.startsWith(QLatin1String("bad.dxf: ")), qPrintable(text));
        QVERIFY2(text.contains(quoted), qPrintable(text));
        QVERIFY2(text.endsWith(place), qPrintable(text));
        // No character below space and none from 0x7F to 0x9F may appear in the message, so
        // neither C0 nor C1 control codes can act on a terminal.
        for (QChar c : text)
            QVERIFY2(c.unicode() >= 0x20 && !(c.unicode() >= 0x7F && c.unicode() <= 0x9F),
                     qPrintable(QString::number(c.unicode(), 16)));
    }
}

void TestDrawingDxf::codePages_data()
{
    // Expected names as ezdxf gives them (its recover mode for the \U+ escapes, which
    // its plain reader leaves as they stand); ezdxf keeps \M+ escapes, which are the
    // code-page bytes of the character: D6D0 is 中 in GBK.
    QTest::addColumn<QByteArray>("version");
    // Each row gives the $ACADVER version, the $DWGCODEPAGE, the raw bytes of a layer name and the
    // name it must read as.
    QTest::addColumn<QByteArray>("codePage");
    QTest::addColumn<QByteArray>("rawName");
    QTest::addColumn<QString>("name");
    QTest::newRow("ANSI_936 text") << QByteArray("AC1015") << QByteArray("ANSI_936")
                                   << QByteArray("\xD6\xD0\xCE\xC4\xCD\xBC\xB2\xE3")
                                   << QString::fromUtf8("中文图层");
    QTest::newRow("\\M+ escape") << QByteArray("AC1015") << QByteArray("ANSI_936") << QByteArray("A\\M+5D6D0B")
                                 << QString::fromUtf8("A中B");
    QTest::newRow("\\U+ escapes") << QByteArray("AC1015") << QByteArray("ANSI_1252")
                                  << QByteArray("\\U+4E2D\\U+6587") << QString::fromUtf8("中文");
    QTest::newRow("ANSI_1252 text") << QByteArray("AC1015") << QByteArray("ANSI_1252") << QByteArray("caf\xE9")
                                    << QString::fromUtf8("café");
    // The 2018 row declares ANSI_1252 yet carries UTF-8 bytes, and the name must read as UTF-8, so
    // the code page is not applied for that version.
    QTest::newRow("2018 UTF-8") << QByteArray("AC1032") << QByteArray("ANSI_1252")
                                << QString::fromUtf8("中文 äöü €").toUtf8() << QString::fromUtf8("中文 äöü €");
}

void TestDrawingDxf::codePages()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, codePage);
    QFETCH(QByteArray, rawName);
    QFETCH(QString, name);
    const QByteArray data = section("HEADER", "  9\n$ACADVER\n  1\n" + version + "\n  9\n$DWGCODEPAGE\n  3\n" + codePage + "\n")
                            + section("TABLES", "  0\nTABLE\n  2\nLAYER\n  5\n2\n 70\n1\n  0\nLAYER\n  5\n10\n"
                                                "100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n"
                                                + rawName + "\n 70\n0\n 62\n7\n  6\nContinuous\n  0\nENDTAB\n")
                            + "  0\nEOF\n";
    // The layer has handle 10, so objectOf(db, 0x10) finds it however its name was decoded.
    OdDbDatabasePtr db = readBytes(data);
    QVERIFY2(layerNames(db).contains(name), qPrintable(layerNames(db).join(',')));
    OdDbSymbolTableRecordPtr layer = objectOf(db, 0x10);
    QCOMPARE(layer->getName().toQString(), name);
    // Written as UTF-8 and read back the same.
    OdDbDatabasePtr again = readBytes(writeBytes(db));
    QVERIFY(layerNames(again).contains(name));
}

void TestDrawingDxf::sharedNameResolvedByMarker()
{
    // Three records share the name EXCUSTOBJECT, and B's comes first, so order does not pick the
    // class. The third record's marker names no registered class.
    const QByteArray objects =
        "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n"
        "  0\nEXCUSTOBJECT\n  5\n20\n330\nC\n100\nTstCustomB\n  1\nsecond\n"
        "  0\nEXCUSTOBJECT\n  5\n21\n330\nC\n100\nTstCustomA\n  1\nfirst\n"
        "  0\nEXCUSTOBJECT\n  5\n22\n330\nC\n100\nTstNotRegistered\n  1\nthird\n";
    OdDbDatabasePtr db = readBytes(kHeader2018 + section("OBJECTS", objects) + "  0\nEOF\n");
    OdDbObjectPtr b = objectOf(db, 0x20);
    OdDbObjectPtr a = objectOf(db, 0x21);
    OdDbObjectPtr unknown = objectOf(db, 0x22);
    QCOMPARE(b->isA(), TstCustomB::desc());
    QCOMPARE(a->isA(), TstCustomA::desc());
    // The static casts rely on the isA() checks just above for both objects.
    QCOMPARE(static_cast<TstCustomA*>(b.get())->name, OdString(OD_T("second")));
    QCOMPARE(static_cast<TstCustomA*>(a.get())->name, OdString(OD_T("first")));
    QCOMPARE(unknown->isA(), OdDbProxyObject::desc());
    QCOMPARE(OdDbProxyObject::cast(unknown)->originalDxfName(), OdString(OD_T("EXCUSTOBJECT")));

    // The writer lists the application's classes and writes both back by marker.
    const QByteArray written = writeBytes(db);
    // The CLASS record pairs the DXF name with the class name TstCustomA and the application
    // TstApp.
    QVERIFY(written.contains("  0\nCLASS\n  1\nEXCUSTOBJECT\n  2\nTstCustomA\n  3\nTstApp\n"));
    OdDbDatabasePtr again = readBytes(written);
    QCOMPARE(objectOf(again, 0x20)->isA(), TstCustomB::desc());
    QCOMPARE(objectOf(again, 0x21)->isA(), TstCustomA::desc());
}

void TestDrawingDxf::refusedAndUnknownRecordsWrittenBackUnchanged_data()
{
    QTest::addColumn<bool>("binary");
    QTest::newRow("text") << false;
    // Chunks of a binary file are read out of a buffer the next group reuses.
    QTest::newRow("binary") << true;
}

void TestDrawingDxf::refusedAndUnknownRecordsWrittenBackUnchanged()
{
    QFETCH(bool, binary);
    // A refused record with a point, a real, text and extended data holding a 1004 binary chunk.
    // After a read and a write it must come out identical.
    const QByteArray refused = "  0\nTSTREFUSE\n  5\n30\n330\nC\n100\nTstRefusing\n  1\nkeep me\n 40\n1.5\n"
                               " 10\n1.0\n 20\n2.0\n 30\n3.0\n1001\nTSTAPP\n1000\nx\n1004\n0BAD\n";
    // An entity kind that no class knows, with two binary 310 chunks around a 40. It must come
    // back byte for byte, owner and layer included.
    const QByteArray unknownEntity = "  0\nMYSHAPE\n  5\n31\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nMyShape\n"
                                     " 90\n7\n310\n0A0B0C\n 40\n2.5\n310\nFF00\n";
    const QByteArray data = kHeader2018 + section("ENTITIES", unknownEntity)
                            + section("OBJECTS", "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n" + refused)
                            + "  0\nEOF\n";
    // Both rows must give two proxies: object 30 and entity 31. The entity is the only one in
    // model space.
    OdDbDatabasePtr db = readBytes(binary ? toBinary(data) : data);
    const OdDbObjectIdArray proxies = odDbLoadedProxies(db);
    QCOMPARE(proxies.size(), 2u);
    QCOMPARE(objectOf(db, 0x30)->isA(), OdDbProxyObject::desc());
    QCOMPARE(objectOf(db, 0x31)->isA(), OdDbProxyEntity::desc());
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    QCOMPARE(space->numEntities(), 1u);

    const QByteArray written = writeBytes(db);
    // recordText runs up to the next 0 group, so the whole record, every group in its order, must
    // match.
    QCOMPARE(recordText(written, "TSTREFUSE"), refused);
    QCOMPARE(recordText(written, "MYSHAPE"), unknownEntity);
    OdDbDatabasePtr again = readBytes(written);
    QCOMPARE(odDbLoadedProxies(again).size(), 2u);
    QCOMPARE(recordText(writeBytes(again), "TSTREFUSE"), refused);
}

void TestDrawingDxf::polylineVertexCountNotTrusted_data()
{
    // 3 matches the file's three vertices and 1 is fewer. The largest 32-bit int and a negative
    // number must leave the same three vertices.
    QTest::addColumn<QByteArray>("count");
    QTest::newRow("true") << QByteArray("3");
    QTest::newRow("fewer") << QByteArray("1");
    QTest::newRow("huge") << QByteArray("2147483647");
    QTest::newRow("negative") << QByteArray("-4");
}

void TestDrawingDxf::polylineVertexCountNotTrusted()
{
    // The count of group 90 only sizes the room made for the vertices: a polyline
    // has the vertices its file gives, whatever the count says.
    QFETCH(QByteArray, count);
    // Three vertices, (1,2), (3,4) and (5,6), with the 42 of 0.5 belonging to the second, whatever
    // group 90 says.
    const QByteArray polyline = "  0\nLWPOLYLINE\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbPolyline\n 90\n" + count
                                + "\n 70\n0\n 10\n1.0\n 20\n2.0\n 10\n3.0\n 20\n4.0\n 42\n0.5\n 10\n5.0\n 20\n6.0\n";
    OdDbDatabasePtr db = readBytes(kHeader2018 + section("ENTITIES", polyline) + "  0\nEOF\n");
    OdDbPolylinePtr read = objectOf(db, 0x40);
    // Each row gives three vertices, with the bulge on vertex index 1.
    QCOMPARE(read->numVerts(), 3u);
    OdGePoint2d last;
    read->getPointAt(2, last);
    QCOMPARE(last, OdGePoint2d(5.0, 6.0));
    QCOMPARE(read->getBulgeAt(1), 0.5);
    // Written back with the true count.
    QVERIFY(recordText(writeBytes(db), "LWPOLYLINE").contains(" 90\n3\n"));
}

void TestDrawingDxf::proxyEntityKeepsItsLayerAndColour_data()
{
    QTest::addColumn<QByteArray>("entityGroups");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<int>("colour"); // the palette index its elements are drawn in, 0 for none drawn
    // Cyan has palette index 4, so elements drawn by layer take 4. A 62 of 256 says "by layer"
    // outright, and a 62 of 1 overrides the layer.
    QTest::newRow("by layer on a cyan layer") << QByteArray("  8\nCyan\n") << "Cyan" << 4;
    QTest::newRow("by layer, said so") << QByteArray("  8\nCyan\n 62\n256\n") << "Cyan" << 4;
    QTest::newRow("its own colour") << QByteArray("  8\nCyan\n 62\n1\n") << "Cyan" << 1;
    // Frozen's flag 70 is 1, and a frozen layer's entity draws nothing, hence 0.
    QTest::newRow("on a frozen layer") << QByteArray("  8\nFrozen\n") << "Frozen" << 0;
    // With no 8 group the entity is on layer 0, which this file does not define, and the row
    // expects palette index 7.
    QTest::newRow("no layer named") << QByteArray() << "0" << 7;
}

void TestDrawingDxf::proxyEntityKeepsItsLayerAndColour()
{
    // A multiline (read as a proxy: its style is no class of the runtime) whose two
    // elements are by layer: the entity's own groups place it on its layer, whose
    // colour its elements take.
    QFETCH(QByteArray, entityGroups);
    QFETCH(QString, layer);
    QFETCH(int, colour);
    const QByteArray layers = "  0\nTABLE\n  2\nLAYER\n  5\n2\n 70\n2\n"
                              "  0\nLAYER\n  5\n10\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
                              "  2\nCyan\n 70\n0\n 62\n4\n  6\nContinuous\n"
                              "  0\nLAYER\n  5\n11\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n"
                              "  2\nFrozen\n 70\n1\n 62\n2\n  6\nContinuous\n  0\nENDTAB\n";
    // The entity's own groups sit between its two subclass markers. 72 of 2 vertices and 73 of 2
    // elements size the data that follows.
    QByteArray mline = "  0\nMLINE\n  5\n60\n330\n1F\n100\nAcDbEntity\n" + entityGroups
                       + "100\nAcDbMline\n  2\nSTANDARD\n 40\n1.0\n 70\n0\n 71\n1\n 72\n2\n 73\n2\n"
                         " 10\n0.0\n 20\n0.0\n 30\n0.0\n210\n0.0\n220\n0.0\n230\n1.0\n";
    // Each of the two vertices, at x 0 and x 10, has direction (1,0,0) and miter (0,1,0). Each has
    // two elements of two parameters, at offsets 0.5 and -0.5.
    for (const char* x : {"0.0", "10.0"})
        mline += QByteArray(" 11\n") + x + "\n 21\n0.0\n 31\n0.0\n 12\n1.0\n 22\n0.0\n 32\n0.0\n 13\n0.0\n 23\n1.0\n 33\n0.0\n"
                 " 74\n2\n 41\n0.5\n 41\n0.0\n 75\n0\n 74\n2\n 41\n-0.5\n 41\n0.0\n 75\n0\n";
    OdDbDatabasePtr db = readBytes(kHeader2018 + section("TABLES", layers) + section("ENTITIES", mline) + "  0\nEOF\n");
    OdDbEntityPtr entity = OdDbEntity::cast(objectOf(db, 0x60));
    QVERIFY(!entity.isNull());
    QCOMPARE(entity->isA(), OdDbProxyEntity::desc());
    QCOMPARE(entity->layer().toQString(), layer);

    OdStaticRxObject<OdGiContextForDbDatabase> context;
    // The proxy is drawn through a display-list recorder tied to this drawing, so its layer's
    // colour can be looked up.
    context.setDatabase(db, false);
    OdGiDisplayListRecorder recorder(&context);
    OdGiDisplayList list;
    recorder.record(entity.get(), list);
    if (colour == 0) {
        QVERIFY(list.primitives.empty());
    } else {
        QCOMPARE(list.primitives.size(), std::size_t(2));
        // Each element must be fully opaque with the palette entry's RGB: 0xFF000000 ORed with the
        // colour of index 4 in a Cyan row.
        for (const OdGiDisplayPrimitive& element : list.primitives)
            QCOMPARE(element.argb, 0xFF000000u | OdCmEntityColor::lookUpRGB(OdInt16(colour)));
    }
    // Written back as it was read.
    QCOMPARE(recordText(writeBytes(db), "MLINE"), mline);
}

void TestDrawingDxf::numbersReadExactly_data()
{
    // The cases include leading zeros, negative zero, an integer without a point, digits beyond
    // double precision, exponents, surrounding spaces, and a missing integer or fraction part.
    // Each must give the same double as a full parse.
    QTest::addColumn<QByteArray>("text");
    // Short decimals take a quicker way than the others: each must give the very
    // double a full parse gives.
    for (const char* text : {"0.1", "-0.0", "2.675", "40", "007.50", "0.000000000000000000001", "123456789012345",
                             "-98765.4321098765", "0.3333333333333333", "9007199254740993", "1234567.0000000000000001",
                             "1e-7", "-2.5E+10", " 12.5 ", "5.", ".5"})
        QTest::newRow(text) << QByteArray(text);
}

void TestDrawingDxf::numbersReadExactly()
{
    QFETCH(QByteArray, text);
    // The same text serves as the start point's x and as the thickness, so the value is checked
    // both inside a point and as a plain real.
    const QByteArray line = "  0\nLINE\n  5\n40\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n 10\n" + text
                            + "\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n1\n 39\n" + text + "\n";
    // Trimmed for from_chars, which accepts no leading space; the file keeps " 12.5 " with its
    // spaces.
    const QByteArray number = text.trimmed();
    double expected = 0.0;
    const auto parsed = std::from_chars(number.constData(), number.constData() + number.size(), expected);
    OdDbDatabasePtr db;
    // The reader and from_chars must agree. The reader may refuse only text that from_chars cannot
    // parse whole, and if the reader accepts, from_chars must have taken every character.
    try {
        db = readBytes(kHeader2018 + section("ENTITIES", line) + "  0\nEOF\n");
    } catch (const OdError& error) {
        QVERIFY2(parsed.ec != std::errc() || parsed.ptr != number.constData() + number.size(),
                 qPrintable(error.description().toQString()));
        return;
    }
    QVERIFY(parsed.ec == std::errc() && parsed.ptr == number.constData() + number.size());
    OdDbLinePtr read = objectOf(db, 0x40);
    const double x = read->startPoint().x;
    // Compared as bits rather than with QCOMPARE's tolerance for doubles. So -0.0 read as 0.0, or
    // a value one unit off in the last place, fails.
    QCOMPARE(std::memcmp(&x, &expected, sizeof expected), 0);
    const double thickness = read->thickness();
    QCOMPARE(std::memcmp(&thickness, &expected, sizeof expected), 0);
}

void TestDrawingDxf::previewBitmap()
{
    const QByteArray data =
        kHeader2018 + section("THUMBNAILIMAGE", " 90\n6\n310\n424D01020304\n") + "  0\nEOF\n";
    OdDbDatabasePtr db = readBytes(data);
    const OdUInt8Array preview = odDbGetPreviewBitmap(db);
    QCOMPARE(preview.size(), 6u);
    QCOMPARE(preview[0], OdUInt8('B'));
    QCOMPARE(preview[5], OdUInt8(4));
    OdDbDatabasePtr again = readBytes(writeBytes(db));
    QCOMPARE(odDbGetPreviewBitmap(again).size(), 6u);
    // A drawing never read from a file has no preview.
    QVERIFY(odDbGetPreviewBitmap(newDatabase()).isEmpty());
}

void TestDrawingDxf::progressMeter()
{
    OdDbDatabasePtr original = sampleDatabase();
    // 200 more lines give the reader many records to report progress over.
    for (int i = 0; i < 200; ++i)
        addLine(original, OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0));
    OdStaticRxObject<MeterServices> services;
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(writeBytes(original), OD_T("meter.dxf"));
    odDbReadDxf(&services, stream.get());
    QCOMPARE(services.meter.starts, 1);
    QCOMPARE(services.meter.stops, 1);
    // The step count must land between 90 and 100.
    QVERIFY(services.meter.steps >= 90 && services.meter.steps <= 100);
}

QString TestDrawingDxf::writeImporter(const QByteArray& body)
{
    // Counts across the run, so each call gets a fresh folder (importer1, importer2 and so on) and
    // no script overwrites another.
    static int count = 0;
    const QString dir = m_dir.filePath(QString("importer%1").arg(++count));
    QDir().mkpath(dir);
    QFile script(dir + "/dwgimport.mjs");
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // Every script starts with the fs and path imports, so bodies use fs without importing it
    // themselves. The file is an .mjs module, which is why it uses import.
    script.write("import fs from 'node:fs';\nimport path from 'node:path';\n" + body);
    return dir;
}

QString TestDrawingDxf::failureUnderBound(const QByteArray& importer)
{
    // A fixed 512 MB process bound that does not grow with the file.
    return importFailure(importer, [](OdDbDwgImportSettings& settings) {
        settings.processMemoryLimitMb = 512;
        settings.processMemoryLimitMbPerMb = 0;
        // Filling half a gigabyte on a machine busy with other builds can take longer
        // than an import is normally given; the memory bound is what is under test.
        settings.timeLimitSeconds = 600;
        settings.timeLimitSecondsPerMb = 0;
    });
}

QString TestDrawingDxf::importFailure(const QByteArray& importer,
                                      const std::function<void(OdDbDwgImportSettings&)>& bound)
{
    // The import settings are global, so the old ones are saved and put back after the read,
    // whether it threw or not.
    const OdDbDwgImportSettings saved = odDbDwgImportSettings();
    OdDbDwgImportSettings settings = saved;
    settings.importerDir = OdString(writeImporter(importer));
    bound(settings);
    odDbSetDwgImportSettings(settings);
    QString failure;
    try {
        services().readFile(OdString(m_fakeDwg));
    } catch (const OdError& error) {
        failure = error.description().toQString();
    }
    odDbSetDwgImportSettings(saved);
    // Empty when the read succeeded.
    return failure;
}

// A file read where it lies on disk, its pages handed back as the reading moves on: a
// file of many megabytes gives the same drawing as the same bytes from memory, up
// to its last record.
void TestDrawingDxf::largeFileReadInPlace()
{
    // Coordinates written with many digits make the file large with few records.
    const QByteArray zeros(400, '0');
    // Each coordinate carries 400 trailing zeros, so its value stays i + 0.5 or -i - 0.25. Each
    // LINE then takes about 2 KB, and 8000 of them exceed the 12 MB checked below.
    QByteArray body;
    constexpr int kLines = 8000;
    for (int i = 0; i < kLines; ++i) {
        const QByteArray x = QByteArray::number(i) + ".5" + zeros;
        const QByteArray y = "-" + QByteArray::number(i) + ".25" + zeros;
        // Handles start at hex 1000: line i has 0x1000 + i, so the last is 2F3F.
        body += "  0\nLINE\n  5\n" + QByteArray::number(0x1000 + i, 16).toUpper() + "\n  8\n0\n 10\n" + x + "\n 20\n" + y +
                "\n 30\n0.0\n 11\n" + y + "\n 21\n" + x + "\n 31\n1.0" + zeros + "\n";
    }
    const QByteArray bytes = kHeader2018 + section("ENTITIES", body) + "  0\nEOF\n";
    QVERIFY(bytes.size() > 12 * 1024 * 1024);
    const QString path = m_dir.filePath("large.dxf");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    // readFile takes the path and readBytes takes the same bytes from memory. describe() of both
    // must agree line for line.
    OdDbDatabasePtr fromFile = services().readFile(OdString(path));
    OdDbDatabasePtr fromMemory = readBytes(bytes);
    const QString all = describe(fromFile);
    QCOMPARE(all.split('\n'), describe(fromMemory).split('\n'));
    // Checks the first, middle and last line, so a read that stops early or slips as pages are
    // handed back fails.
    for (int i : {0, kLines / 2, kLines - 1}) {
        OdDbLinePtr line = OdDbLine::cast(objectOf(fromFile, OdUInt64(0x1000 + i)));
        QVERIFY2(!line.isNull(), qPrintable(QString::number(i)));
        QCOMPARE(point(line->startPoint()), point(OdGePoint3d(i + 0.5, -i - 0.25, 0.0)));
        QCOMPARE(point(line->endPoint()), point(OdGePoint3d(-i - 0.25, i + 0.5, 1.0)));
    }
}

// Each row gives a script body, a time limit in seconds and the phrase the failure must contain.
void TestDrawingDxf::dwgImportFailures_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("timeLimit");
    QTest::addColumn<QString>("reason");
    QTest::newRow("failure") << QByteArray("process.stderr.write('no drawing in this file\\n'); process.exit(4);\n")
                             << 120 << "no drawing in this file";
    // argv[2] is the DWG's path, and the importer's own message repeats it before its reason.
    QTest::newRow("reason naming the file")
        << QByteArray("process.stderr.write(process.argv[2] + ': DWG files older than R13 are not supported\\n');\n"
                      "process.exit(3);\n")
        << 120 << "DWG files older than R13 are not supported";
    QTest::newRow("crash") << QByteArray("process.kill(process.pid, 'SIGSEGV');\n") << 120 << "crashed";
    // The script keeps running for 60 s against a 1 s limit.
    QTest::newRow("time-out") << QByteArray("setTimeout(() => {}, 60000);\n") << 1 << "longer than 1 s";
    QTest::newRow("no output") << QByteArray("process.exit(0);\n") << 120 << "wrote no drawing";
    // Output that opens an ENTITIES section and never closes it fails the same way as reading such
    // a DXF does.
    QTest::newRow("output not a drawing")
        << QByteArray("process.stdout.write('  0\\nSECTION\\n  2\\nENTITIES\\n  0\\nLINE\\n');\n") << 120
        << "section without ENDSEC";
}

void TestDrawingDxf::dwgImportFailures()
{
    QFETCH(QByteArray, script);
    QFETCH(int, timeLimit);
    QFETCH(QString, reason);
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    const OdDbDwgImportSettings saved = odDbDwgImportSettings();
    OdDbDwgImportSettings settings = saved;
    settings.importerDir = OdString(writeImporter(script));
    settings.timeLimitSeconds = timeLimit;
    odDbSetDwgImportSettings(settings);
    try {
        // Settings are restored on both paths: before QFAIL when the read unexpectedly succeeds,
        // and in the handler otherwise.
        services().readFile(OdString(m_fakeDwg));
        odDbSetDwgImportSettings(saved);
        QFAIL("a failed import gave a drawing");
    } catch (const OdError& error) {
        odDbSetDwgImportSettings(saved);
        const QString text = error.description().toQString();
        QVERIFY2(text.startsWith(m_fakeDwg + ": "), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        // "fake.dwg" may appear only once, so the path the importer printed in front of its reason
        // must not survive next to the one the message starts with.
        QVERIFY2(text.count(QStringLiteral("fake.dwg")) == 1, qPrintable(text));
    }
}

void TestDrawingDxf::dwgImportPrivateFolderRemoved()
{
    const OdDbDwgImportSettings saved = odDbDwgImportSettings();
    OdDbDwgImportSettings settings = saved;
    // A Node path that does not exist must fail before anything runs, with that path quoted.
    settings.nodeProgram = OD_T("/nonexistent/node");
    odDbSetDwgImportSettings(settings);
    try {
        odDbImportDwg(&services(), OdString(m_fakeDwg));
        QFAIL("imported without Node");
    } catch (const OdError& error) {
        QVERIFY2(error.description().toQString().contains("Node.js (\"/nonexistent/node\") was not found"),
                 qPrintable(error.description().toQString()));
    }
    odDbSetDwgImportSettings(saved);

    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    const QString record = m_dir.filePath("record.json");
    settings = saved;
    settings.importerDir = OdString(writeImporter(
        "const dir = process.cwd();\n"
        "fs.writeFileSync('stray.dxf', 'partial');\n"
        "process.stdout.write('  0\\nSECTION\\n');\n"
        "fs.writeFileSync('" + record.toUtf8() + "', JSON.stringify({dir, mode: fs.statSync(dir).mode & 0o777,"
        " memory: process.execArgv.join(' '), output: process.argv[3]}));\n"
        "process.exit(5);\n"));
    settings.nodeMemoryLimitMb = 1234;
    // A MB of heap per byte: the 70-byte file gets 70 MB more.
    settings.nodeMemoryLimitMbPerMb = 1024 * 1024;
    odDbSetDwgImportSettings(settings);
    // What a failed run wrote on stdout is never read as a drawing.
    QString failure;
    try {
        odDbImportDwg(&services(), OdString(m_fakeDwg));
    } catch (const OdError& error) {
        failure = error.description().toQString();
    }
    odDbSetDwgImportSettings(saved);
    QVERIFY2(failure.contains("failed (exit code 5)"), qPrintable(failure));
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject seen = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(seen.value("mode").toInt(), 0700);
    // 1234 MB plus 70 MB for the 70-byte fake DWG gives 1304.
    QCOMPARE(seen.value("memory").toString(), QString("--max-old-space-size=1304"));
    // "-" as the output argument means the drawing comes on stdout.
    QCOMPARE(seen.value("output").toString(), QString("-"));
    QVERIFY(!seen.value("dir").toString().isEmpty());
    // The private working folder, made with mode 0700 and still holding stray.dxf, must be gone
    // after the failed run.
    QVERIFY(!QFileInfo::exists(seen.value("dir").toString()));
}

void TestDrawingDxf::dwgImportReadsOutput()
{
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    const QString dxf = m_dir.filePath("imported.dxf");
    {
        QFile file(dxf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(writeBytes(sampleDatabase()));
    }
    const OdDbDwgImportSettings saved = odDbDwgImportSettings();
    OdDbDwgImportSettings settings = saved;
    settings.importerDir =
        OdString(writeImporter("process.stdout.write(fs.readFileSync('" + dxf.toUtf8() + "'));\n"
                               "process.stderr.write('{\"entities\":{}}\\n');\n"));
    odDbSetDwgImportSettings(settings);
    OdDbDatabasePtr db;
    try {
        db = services().readFile(OdString(m_fakeDwg));
    } catch (const OdError& error) {
        odDbSetDwgImportSettings(saved);
        QFAIL(qPrintable(error.description().toQString()));
    }
    odDbSetDwgImportSettings(saved);
    // The drawing takes the DWG's path as its file name, not the path of any DXF in between.
    QCOMPARE(db->getFilename().toQString(), m_fakeDwg);
    QCOMPARE(describe(db).split('\n'), describe(sampleDatabase()).split('\n'));
}


void TestDrawingDxf::layoutRecordsPairedByTheirBlocks_data()
{
    QTest::addColumn<QByteArray>("modelRecord");
    QTest::addColumn<QByteArray>("paperRecord");
    // The names the layout records may carry: the standard ones, model space as *U, or both odd.
    // In the last case only the owners of the BLOCKs tell which record is which.
    QTest::newRow("standard names") << QByteArray("*Model_Space") << QByteArray("*Paper_Space");
    QTest::newRow("model space record named *U") << QByteArray("*U") << QByteArray("*Paper_Space");
    QTest::newRow("both records of other names") << QByteArray("*U") << QByteArray("*U2");
}

void TestDrawingDxf::layoutRecordsPairedByTheirBlocks()
{
    QFETCH(QByteArray, modelRecord);
    QFETCH(QByteArray, paperRecord);
    OdStaticRxObject<WarningServices> recording;
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(layoutRecordFile(modelRecord, paperRecord), OdString("u.dxf"));
    OdDbDatabasePtr db;
    try {
        db = odDbReadDxf(&recording, stream.get());
    } catch (const OdError& error) {
        QFAIL(qPrintable(error.description().toQString()));
    }
    // The odd names carry their true names in extended data, and reading them must give no
    // warning.
    QVERIFY2(recording.warnings.isEmpty(), qPrintable(recording.warnings.join('\n')));

    // The records the BLOCKs name are model and paper space, with the file's handles.
    QCOMPARE(db->getModelSpaceId().getHandle().value(), OdUInt64(0x1F));
    QCOMPARE(db->getPaperSpaceId().getHandle().value(), OdUInt64(0x1B));
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    QCOMPARE(model->numEntities(), 6u);
    OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject();
    QCOMPARE(paper->numEntities(), 1u);

    // Every anonymous block is there with its line; no record of the odd names stays.
    QStringList names;
    OdDbSymbolTablePtr blocks = db->getBlockTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
        OdDbBlockTableRecordPtr block = it->getRecord();
        names << block->getName().toQString();
        // Layouts are left out of this check: model space holds six entities and paper space one.
        if (!block->isLayout())
            QCOMPARE(block->numEntities(), 1u);
    }
    std::sort(names.begin(), names.end());
    QCOMPARE(names, QStringList({"*D10", "*D11", "*D12", "*D13", "*D4", "*D5", "*D6", "*D7", "*D8", "*D9",
                                 "*Model_Space", "*Paper_Space", "*T14", "*X15"}));
    OdDbObjectIteratorPtr it = model->newIterator();
    // Five steps pass the five lines, leaving the iterator on the insert.
    for (int i = 0; i < 5; ++i)
        it->step();
    OdDbBlockReferencePtr insert = OdDbBlockReference::cast(it->entity());
    QVERIFY(!insert.isNull());
    QCOMPARE(OdDbBlockTableRecordPtr(insert->blockTableRecord().safeOpenObject())->getName(), OdString(OD_T("*T14")));

    // Written and read back the same.
    OdDbDatabasePtr again = readBytes(writeBytes(db));
    QCOMPARE(describe(again).split('\n'), describe(db).split('\n'));
}

void TestDrawingDxf::dwgImportWarnsOfUndecodedKinds_data()
{
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<QStringList>("warnings");
    // When everything is decoded, no warning is expected.
    QTest::newRow("everything decoded") << QByteArray(R"({"entities":{"LINE":2},"proxies":{},"unwritten":{}})")
                                        << QStringList();
    // Proxies that carry their own graphics draw something, so no warning is expected.
    QTest::newRow("proxies that draw their graphics")
        << QByteArray(R"({"proxies":{"MULTILEADER":2},"proxyGraphics":{"MULTILEADER":2},"unwritten":{}})")
        << QStringList();
    // 3DSOLID's three proxies have no graphics. TCH_WALL has four proxies of which one draws, so 4
    // - 1 = 3 draw nothing. LAYOUTPRINTCONFIG was not written at all.
    QTest::newRow("proxies without graphics and kinds left out")
        << QByteArray(R"({"proxies":{"3DSOLID":3,"TCH_WALL":4},"proxyGraphics":{"TCH_WALL":1},)"
                      R"("unwritten":{"LAYOUTPRINTCONFIG":1}})")
        << QStringList({"3 3DSOLID: not decoded, kept as proxies that draw nothing",
                        "3 TCH_WALL: not decoded, kept as proxies that draw nothing",
                        "1 LAYOUTPRINTCONFIG: not decoded, left out"});
    // A summary that is not JSON gives no warnings and does not fail the import.
    QTest::newRow("a summary that is no JSON") << QByteArray("done") << QStringList();
}

// What the import could not decode reaches the drawing's warnings, kind and count.
void TestDrawingDxf::dwgImportWarnsOfUndecodedKinds()
{
    QFETCH(QByteArray, summary);
    QFETCH(QStringList, warnings);
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    const QString dxf = m_dir.filePath("warned.dxf");
    const QString summaryFile = m_dir.filePath("summary.txt");
    for (const auto& [path, bytes] : {std::pair{dxf, writeBytes(sampleDatabase())}, {summaryFile, summary + '\n'}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const OdDbDwgImportSettings saved = odDbDwgImportSettings();
    OdDbDwgImportSettings settings = saved;
    // stderr carries a line that is not the summary before the summary itself; only the summary
    // gives warnings.
    settings.importerDir = OdString(writeImporter("process.stdout.write(fs.readFileSync('" + dxf.toUtf8() + "'));\n"
                                                  "process.stderr.write('some word of the reader\\n');\n"
                                                  "process.stderr.write(fs.readFileSync('" + summaryFile.toUtf8() + "'));\n"));
    odDbSetDwgImportSettings(settings);
    OdStaticRxObject<WarningServices> recording;
    try {
        recording.readFile(OdString(m_fakeDwg));
    } catch (const OdError& error) {
        odDbSetDwgImportSettings(saved);
        QFAIL(qPrintable(error.description().toQString()));
    }
    odDbSetDwgImportSettings(saved);
    QStringList expected;
    for (const QString& warning : warnings)
        expected << m_fakeDwg + QStringLiteral(": ") + warning;
    QCOMPARE(recording.warnings, expected);
}

void TestDrawingDxf::dwgImportLimitsGrowWithSize_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("secondsPerMb");
    QTest::addColumn<int>("memoryMb");
    QTest::addColumn<int>("memoryMbPerMb");
    QTest::addColumn<int>("heapMb");
    QTest::addColumn<int>("heapMbPerMb");
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<int>("expectedMs");
    QTest::addColumn<int>("expectedMb");
    QTest::addColumn<int>("expectedHeapMb");
    constexpr qint64 kMb = 1024 * 1024;
    // Columns: base seconds, seconds per MB, process memory and its growth, heap and its growth,
    // file size, then the three expected limits. An empty file gives 30 s, 1536 MB and 1024 MB.
    QTest::newRow("empty file") << 30 << 10 << 1536 << 256 << 1024 << 128 << qint64(0) << 30000 << 1536 << 1024;
    // One MB adds 10 s, 256 MB and 128 MB, giving 40000 ms, 1792 and 1152.
    QTest::newRow("one MB") << 30 << 10 << 1536 << 256 << 1024 << 128 << kMb << 40000 << 1792 << 1152;
    // Half a MB adds half of each, giving 35000 ms, 1664 and 1088.
    QTest::newRow("half a MB") << 30 << 10 << 1536 << 256 << 1024 << 128 << kMb / 2 << 35000 << 1664 << 1088;
    // 70 bytes are 70 / 1048576 of a MB. The row expects each growth rounded up to the next whole
    // unit: one millisecond more for the time and one MB more for each memory limit.
    QTest::newRow("a few bytes round up") << 30 << 10 << 1536 << 256 << 1024 << 128 << qint64(70) << 30001 << 1537
                                          << 1025;
    // 100 MB adds 1000 s, 25600 MB and 12800 MB.
    QTest::newRow("100 MB") << 30 << 10 << 1536 << 256 << 1024 << 128 << 100 * kMb << 1030000 << 27136 << 13824;
    QTest::newRow("no growth") << 20 << 0 << 1000 << 0 << 800 << 0 << 50 * kMb << 20000 << 1000 << 800;
    // A base of 0 turns a limit off, shown as -1, whatever its growth says.
    QTest::newRow("no limits") << 0 << 10 << 0 << 256 << 0 << 128 << kMb << -1 << -1 << -1;
    // Growth that would overflow stops at INT_MAX milliseconds and at 1048576 MB (1 << 20).
    QTest::newRow("time capped, memory capped") << 30 << 1000000 << 1536 << 1000000 << 1024 << 1000000
                                                << 1000000 * kMb << INT_MAX << (1 << 20) << (1 << 20);
}

void TestDrawingDxf::dwgImportLimitsGrowWithSize()
{
    QFETCH(int, seconds);
    QFETCH(int, secondsPerMb);
    QFETCH(int, memoryMb);
    QFETCH(int, memoryMbPerMb);
    QFETCH(int, heapMb);
    QFETCH(int, heapMbPerMb);
    QFETCH(qint64, fileBytes);
    QFETCH(int, expectedMs);
    QFETCH(int, expectedMb);
    QFETCH(int, expectedHeapMb);
    OdDbDwgImportSettings settings;
    settings.timeLimitSeconds = seconds;
    settings.timeLimitSecondsPerMb = secondsPerMb;
    settings.processMemoryLimitMb = memoryMb;
    settings.processMemoryLimitMbPerMb = memoryMbPerMb;
    settings.nodeMemoryLimitMb = heapMb;
    settings.nodeMemoryLimitMbPerMb = heapMbPerMb;
    QCOMPARE(odDbDwgImportTimeLimitMs(settings, fileBytes), expectedMs);
    QCOMPARE(odDbDwgImportMemoryLimitMb(settings, fileBytes), expectedMb);
    QCOMPARE(odDbDwgImportHeapLimitMb(settings, fileBytes), expectedHeapMb);
}

// The bound holds for the whole import process, the reader's WebAssembly memory
// included (Node's heap option leaves that out), and a run past it is a clean
// failure that says why.
void TestDrawingDxf::dwgImportProcessMemoryBounded_data()
{
    QTest::addColumn<QByteArray>("script");
    // Each script writes a drawing when its memory was granted.
    const QByteArray drawing = "process.stdout.write('  0\\nSECTION\\n  2\\nENTITIES\\n  0\\nENDSEC\\n  0\\nEOF\\n');\n";
    // 16384 WebAssembly pages of 64 KiB are 1 GiB, twice the 512 MB bound. A refused grow exits 4
    // with the error on stderr.
    QTest::newRow("WebAssembly memory grown past the bound")
        << "const memory = new WebAssembly.Memory({initial: 1});\n"
           "try { memory.grow(16384); } catch (error) { process.stderr.write(String(error) + '\\n'); process.exit(4); }\n"
               + drawing;
    // Sixteen buffers of 64 MB make 1 GB, held outside the JavaScript heap.
    QTest::newRow("buffers past the bound")
        << "const kept = [];\n"
           "for (let i = 0; i < 16; ++i) kept.push(Buffer.alloc(64 * 1024 * 1024, 1));\n" + drawing;
    // The heap may grow to 1 GB, but the process runs out first: Node says its
    // heap is out of memory, yet the bound reached is the process's.
    QTest::newRow("objects past the bound")
        << "const kept = [];\n"
           "for (let i = 0; i < 200000; ++i) kept.push(new Array(1000).fill(i + 0.5));\n" + drawing;
}

void TestDrawingDxf::dwgImportProcessMemoryBounded()
{
    QFETCH(QByteArray, script);
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    const QString limits = m_dir.filePath("limits.txt");
    QFile::remove(limits);
    const QString failure = failureUnderBound(
        "fs.writeFileSync('" + limits.toUtf8() + "', fs.readFileSync('/proc/self/limits'));\n" + script);
    QFile record(limits);
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray table = record.readAll();
    QVERIFY2(table.contains(QByteArray("Max data size")), table.constData());
    const QByteArray line = table.mid(table.indexOf("Max data size")).split('\n').first().simplified();
    // 512 MB is 536870912 bytes, for both the soft and hard limit, so the bound is set as the
    // process's data-size limit.
    QCOMPARE(line, QByteArray("Max data size 536870912 536870912 bytes"));
    QVERIFY2(failure.startsWith(m_fakeDwg + ": the DWG file could not be imported: "), qPrintable(failure));
    QVERIFY2(failure.contains("more than its 512 MB of memory"), qPrintable(failure));
}

// The script's heap has a bound of its own, grown with the file; a run past it
// says that the heap ran out, not the process's memory. Which part of Node's
// collector finds the heap full, and so what it prints, depends on its timing.
void TestDrawingDxf::dwgImportHeapBounded_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("heapMbPerMb");
    QTest::addColumn<QString>("reason");
    const QByteArray objects = "const kept = [];\n"
                               "for (let i = 0; i < 200000; ++i) kept.push(new Array(1000).fill(i + 0.5));\n"
                               "process.stdout.write('  0\\nSECTION\\n  2\\nENTITIES\\n  0\\nENDSEC\\n  0\\nEOF\\n');\n";
    // A 32 MB heap with no growth.
    QTest::newRow("heap past its bound") << objects << 0 << "the import needed more than its 32 MB of JavaScript heap";
    // A MB per byte: the 70-byte file gets 70 MB more.
    QTest::newRow("heap past its bound grown with the file")
        << objects << 1024 * 1024 << "the import needed more than its 102 MB of JavaScript heap";
    // A stand-in that holds more than its heap's bound, as a full heap does, and says
    // so as the collector's scavenger does, with no word of the heap's limit.
    QTest::newRow("heap full, found by the scavenger")
        << QByteArray("const kept = [];\n"
                      "for (let i = 0; i < 12; ++i) kept.push(Buffer.alloc(8 * 1024 * 1024, 1));\n"
                      "process.stderr.write('FATAL ERROR: Scavenger: semi-space copy Allocation failed - '\n"
                      "    + 'JavaScript heap out of memory\\n----- Native stack trace -----\\n\\n'\n"
                      "    + ' 1: 0xb7b3e0 node::OOMErrorHandler(char const*, v8::OOMDetails const&) [node]\\n');\n"
                      "process.abort();\n")
        << 0 << "the import needed more than its 32 MB of JavaScript heap";
}

void TestDrawingDxf::dwgImportHeapBounded()
{
    QFETCH(QByteArray, script);
    QFETCH(int, heapMbPerMb);
    QFETCH(QString, reason);
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    // The 4096 MB process bound lies far above the heap's, so only the heap can run out.
    const QString failure = importFailure(script, [heapMbPerMb](OdDbDwgImportSettings& settings) {
        settings.nodeMemoryLimitMb = 32;
        settings.nodeMemoryLimitMbPerMb = heapMbPerMb;
        settings.processMemoryLimitMb = 4096;
        settings.processMemoryLimitMbPerMb = 0;
    });
    QCOMPARE(failure, m_fakeDwg + ": the DWG file could not be imported: " + reason);
}

// How a failed import ended is told by what the process did, not only by what it
// printed: a stand-in for the import that takes memory until the bound refuses it,
// then ends in each of the ways a process at its bound can end (Node aborts, a thread
// faults, something kills it, the reader gives up with a word of its own), is said to
// have needed more memory; the same ends far below the bound are what they are, a
// crash with its reason when it printed one in words, or the reason it gave.
void TestDrawingDxf::dwgImportEndToldByWhatTheProcessDid_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QString>("reason");
    const QString atBound = QStringLiteral("the import needed more than its 512 MB of memory");
    // What Node 18 printed when it died at the bound on one machine, threads' lines
    // mixed: a native stack, and no word of memory.
    const QByteArray nativeStack = "process.stderr.write('\\n----- Native stack trace -----\\n\\n"
                                   " 1: 0xb7b3e0 node::Abort() [node]\\n"
                                   "15: 0x7f56b5d23979  [/lib/x86_64-linux-gnu/libnode.so.108]\\n');\n";
    // A fatal V8 error line. Far below the bound, the row that prints it expects it as the crash's
    // reason; at the bound the memory reason replaces it.
    const QByteArray fatal = "process.stderr.write('FATAL ERROR: v8::ToLocalChecked Empty MaybeLocal\\n');\n";
    // A reason of the reader's own. Far below the bound it is the failure's text; at the bound it
    // gives way to the memory reason.
    const QByteArray word = "process.stderr.write('the reader stopped at object 1234\\n');\n";
    const QByteArray abort = "process.abort();\n";
    const QByteArray fault = "process.kill(process.pid, 'SIGSEGV');\n";
    const QByteArray kill = "process.kill(process.pid, 'SIGKILL');\n";
    const QByteArray exit = "process.exit(4);\n";
    // Rows at the bound fill memory first and then end, and each must be reported as a lack of
    // memory.
    QTest::newRow("at the bound, aborts") << true << abort << atBound;
    QTest::newRow("at the bound, faults") << true << fault << atBound;
    QTest::newRow("at the bound, killed") << true << kill << atBound;
    QTest::newRow("at the bound, exits with a word") << true << word + exit << atBound;
    QTest::newRow("at the bound, a native stack and an abort") << true << nativeStack + abort << atBound;
    QTest::newRow("at the bound, a fatal error and a fault") << true << fatal + nativeStack + fault << atBound;
    // Far below the bound, the same ends are reported as crashes.
    QTest::newRow("far below, aborts") << false << abort << "the import program crashed";
    QTest::newRow("far below, faults") << false << fault << "the import program crashed";
    QTest::newRow("far below, killed") << false << kill << "the import program crashed";
    QTest::newRow("far below, a native stack and a fault") << false << nativeStack + fault
                                                           << "the import program crashed";
    QTest::newRow("far below, a fatal error and a fault")
        << false << fatal + nativeStack + fault
        << "the import program crashed: FATAL ERROR: v8::ToLocalChecked Empty MaybeLocal";
    QTest::newRow("far below, exits with a word") << false << word + exit << "the reader stopped at object 1234";
    // Node's own report of an uncaught error: the error's line, then its stack and
    // Node's version.
    QTest::newRow("far below, an uncaught error")
        << false << QByteArray("throw new Error('the reader lost its place');\n")
        << "Error: the reader lost its place";
}

void TestDrawingDxf::dwgImportEndToldByWhatTheProcessDid()
{
    QFETCH(bool, fill);
    QFETCH(QByteArray, end);
    QFETCH(QString, reason);
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    // Filled, the stand-in keeps in this file how much it holds, written before each step:
    // at the bound the step that is refused may leave too little memory for anything
    // after it, and Node may die there on its own, before the row's end.
    const QString filled = m_dir.filePath("filled.txt");
    QFile::remove(filled);
    const QByteArray filling = "const held = fs.openSync('" + filled.toUtf8() + "', 'w');\n"
                               "const kept = [];\n"
                               "try {\n"
                               "    for (;;) {\n"
                               "        fs.writeSync(held, String(kept.length * 8).padStart(8), 0);\n"
                               "        kept.push(Buffer.alloc(8 * 1024 * 1024, 1));\n"
                               "    }\n"
                               "} catch (error) {\n"
                               "}\n";
    // The filling prefix goes first only in rows at the bound.
    const QString failure = failureUnderBound((fill ? filling : QByteArray()) + end);
    if (fill) {
        QFile record(filled);
        QVERIFY2(record.open(QIODevice::ReadOnly), qPrintable("the stand-in never started filling: " + failure));
        // The padding is trimmed before the count is read as a number.
        const QByteArray said = record.readAll().trimmed();
        // Eight MB at a time up to the bound, Node's own memory besides.
        QVERIFY2(said.toInt() >= 400, qPrintable("held " + said + " MB: " + failure));
    }
    QCOMPARE(failure, m_fakeDwg + ": the DWG file could not be imported: " + reason);
}

namespace {

// The fields of /proc/<pid>/stat after the program's name (which may hold spaces and
// parentheses): its state letter first, then its parent's id; none once it is gone.
QList<QByteArray> statFields(const QString& pid)
{
    // A process gone by the time of the open gives an empty list.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The name is in parentheses and may contain them, so the last ')' ends it. The fields start
    // two characters later, past ") ".
    const int nameEnd = line.lastIndexOf(')');
    // A line too short to hold fields after the name gives none.
    if (nameEnd < 0 || nameEnd + 2 >= line.size())
        return {};
    return line.mid(nameEnd + 2).split(' ');
}

// The state letter: 'T' or 't' while it is stopped; 0 once it is gone.
char processState(pid_t pid)
{
    const QList<QByteArray> fields = statFields(QString::number(pid));
    // The state is the first character of the first field; no fields, or an empty first field,
    // give 0.
    return fields.isEmpty() || fields.first().isEmpty() ? 0 : fields.first().at(0);
}

bool isStopped(pid_t pid)
{
    const char state = processState(pid);
    return state == 'T' || state == 't';
}

// The processes whose parent is this one, zombies among them.
QStringList childrenOfThisProcess()
{
    QStringList children;
    // The field after the state is the parent's id, compared as text with this process's id.
    const QByteArray self = QByteArray::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        // Only numeric entries in /proc are processes.
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QList<QByteArray> fields = statFields(entry);
        // Each child is listed as "pid (state)", so a zombie left behind shows up with its state
        // letter.
        if (fields.size() > 1 && fields.at(1) == self)
            children << entry + " (" + QString::fromLatin1(fields.at(0)) + ")";
    }
    return children;
}

// Waits, on a thread of its own, up to `seconds` for `done`.
bool waitFor(const std::function<bool()>& done, int seconds)
{
    // Polls every 20 ms until done is true, and gives up once the deadline on the steady clock has
    // passed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

// An import stopped mid-run (a stop signal, a terminal's Ctrl-Z) waits while stopped and
// goes on when continued; it ends with the importer's drawing, not at its time limit.
void TestDrawingDxf::dwgImportGoesOnAfterAStop_data()
{
    QTest::addColumn<int>("stopSignal");
    QTest::addColumn<int>("stops");
    QTest::newRow("SIGSTOP") << int(SIGSTOP) << 1;
    QTest::newRow("SIGSTOP twice") << int(SIGSTOP) << 2;
    QTest::newRow("SIGTSTP, as Ctrl-Z sends") << int(SIGTSTP) << 1;
}

void TestDrawingDxf::dwgImportGoesOnAfterAStop()
{
    QFETCH(int, stopSignal);
    QFETCH(int, stops);
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    // The system discards a terminal's stop signals sent to a group with no parent in
    // another group of its session; a group of this process's own has one.
    if (stopSignal != SIGSTOP && ::getpgrp() != ::getpid() && ::setpgid(0, 0) != 0)
        QSKIP("this process cannot lead a process group of its own, where a terminal's stop would take effect");
    // A folder per data tag keeps one row's pid and go files from being seen by another row.
    const QString control = m_dir.filePath(QStringLiteral("stopped%1").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(control));
    const QString dxf = control + "/drawing.dxf";
    {
        QFile file(dxf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(writeBytes(sampleDatabase()));
    }
    // The stand-in says who it is, then waits for the word to go on, which comes only
    // after it was stopped and continued.
    const QByteArray at = control.toUtf8();
    // The pid is written under a temporary name and renamed into place, so the stopper never reads
    // a half-written id.
    const QByteArray importer = "fs.writeFileSync('" + at + "/pid.part', String(process.pid));\n"
                                "fs.renameSync('" + at + "/pid.part', '" + at + "/pid');\n"
                                "const waiting = setInterval(() => {\n"
                                "    if (!fs.existsSync('" + at + "/go'))\n"
                                "        return;\n"
                                "    clearInterval(waiting);\n"
                                "    process.stdout.write(fs.readFileSync('" + dxf.toUtf8() + "'));\n"
                                "    process.stderr.write('{\"entities\":{}}\\n');\n"
                                "}, 20);\n";

    // Counted on the stopper thread and read only after that thread is joined.
    std::atomic<int> stoppedSeen{0};
    QString trouble; // written by the thread, read after it was joined
    std::thread stopper([&]() {
        const QString pidFile = control + "/pid";
        if (!waitFor([&] { return QFileInfo::exists(pidFile); }, 120)) {
            trouble = "the stand-in never started";
            return;
        }
        QFile file(pidFile);
        const pid_t pid = file.open(QIODevice::ReadOnly) ? file.readAll().toInt() : 0;
        if (pid <= 0) {
            trouble = "no process id from the stand-in";
            return;
        }
        for (int i = 0; i < stops; ++i) {
            ::kill(pid, stopSignal);
            // Sending the signal does not wait for it, so the stopper polls /proc for up to 60 s
            // until the process shows as stopped.
            if (!waitFor([&] { return isStopped(pid); }, 60)) {
                trouble = "the stand-in was never stopped";
                break;
            }
            // A few seconds stopped; still stopped at their end (a stop that was
            // discarded would have let it run on by then).
            std::this_thread::sleep_for(std::chrono::seconds(2));
            // A process still stopped after two seconds counts as one stop that held.
            if (isStopped(pid))
                ++stoppedSeen;
            ::kill(pid, SIGCONT);
            if (!waitFor([&] { return !isStopped(pid); }, 60)) {
                trouble = "the stand-in stayed stopped after it was continued";
                break;
            }
        }
        QFile go(control + "/go");
        if (!go.open(QIODevice::WriteOnly))
            trouble = "the word to go on could not be written";
    });

    QString failure;
    OdDbDatabasePtr db;
    const OdDbDwgImportSettings saved = odDbDwgImportSettings();
    OdDbDwgImportSettings settings = saved;
    settings.importerDir = OdString(writeImporter(importer));
    // Far beyond the stops: an import left stopped for good ends here.
    settings.timeLimitSeconds = 180;
    // No growth with the file, so the limit is exactly 180 s.
    settings.timeLimitSecondsPerMb = 0;
    odDbSetDwgImportSettings(settings);
    try {
        db = services().readFile(OdString(m_fakeDwg));
    } catch (const OdError& error) {
        failure = error.description().toQString();
    }
    odDbSetDwgImportSettings(saved);
    // Joined before trouble is read, since the thread writes it.
    stopper.join();
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble + (failure.isEmpty() ? QString() : ": " + failure)));
    // Every stop sent must have been seen holding.
    QCOMPARE(stoppedSeen.load(), stops);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(describe(db).split('\n'), describe(sampleDatabase()).split('\n'));
}

// A stand-in deaf to every signal it may ignore is killed at its time limit and reaped:
// no child of this process, not even a zombie, is left behind.
void TestDrawingDxf::dwgImportKilledAtItsLimitLeavesNoChild()
{
    if (QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node is not installed");
    // The children before the import are compared with those after it, so any child left behind,
    // zombie or not, shows as an extra entry.
    const QStringList before = childrenOfThisProcess();
    const QString failure = importFailure(
        "for (const name of ['SIGTERM', 'SIGINT', 'SIGHUP', 'SIGQUIT', 'SIGUSR1', 'SIGUSR2', 'SIGPIPE',\n"
        "                    'SIGALRM', 'SIGTSTP', 'SIGTTIN', 'SIGTTOU', 'SIGCONT', 'SIGWINCH'])\n"
        "    process.on(name, () => {});\n"
        "setInterval(() => {}, 1000);\n",
        [](OdDbDwgImportSettings& settings) {
            settings.timeLimitSeconds = 1;
            settings.timeLimitSecondsPerMb = 0;
        });
    // The failure must name the time limit, not a crash.
    QVERIFY2(failure.contains("the import took longer than 1 s"), qPrintable(failure));
    QCOMPARE(childrenOfThisProcess(), before);
}

// Drawings cut short or with bytes changed, made here from a sample, go through
// the real import: each is read or refused with a message, never a crash, a
// hang or a success without a drawing.
void TestDrawingDxf::damagedDwgFailsCleanly_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("keptPercent"); // of the file's length; 100: not cut
    QTest::addColumn<int>("flips");       // bytes changed after the version
    QTest::addColumn<bool>("mustFail");
    // keptPercent 1 stands for a cut after 200 bytes, not one percent; the other values are
    // percentages of the sample's length.
    QTest::newRow("cut after 200 bytes") << "2018/Line.dwg" << 1 << 0 << true;
    QTest::newRow("cut in half") << "2018/Dynblocks.dwg" << 50 << 0 << true;
    QTest::newRow("last tenth cut") << "2000/TS1.dwg" << 90 << 0 << true;
    QTest::newRow("R14 cut to a tenth") << "r14/v.dwg" << 10 << 0 << true;
    // Its drawing lies in the first quarter: the rest is not needed to read it.
    QTest::newRow("R14 cut in half") << "r14/v.dwg" << 50 << 0 << false;
    // Flipped bytes may still give a drawing, so these rows pass either way, while cuts marked
    // mustFail must fail.
    QTest::newRow("bytes flipped, small") << "2013/Line.dwg" << 100 << 40 << false;
    QTest::newRow("bytes flipped, large") << "2018/Dynblocks.dwg" << 100 << 40 << false;
    QTest::newRow("cut and flipped") << "2004/material.dwg" << 30 << 20 << true;
}

void TestDrawingDxf::damagedDwgFailsCleanly()
{
    QFETCH(QString, sample);
    QFETCH(int, keptPercent);
    QFETCH(int, flips);
    QFETCH(bool, mustFail);
    if (QStandardPaths::findExecutable("node").isEmpty() || !QFileInfo::exists(SKETVON_DWGIMPORT_DIR "/node_modules"))
        QSKIP("node or the import program's package is not installed");
    QFile source(QStringLiteral(SKETVON_SAMPLE_DIR "/") + sample);
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    QByteArray bytes = source.readAll();
    // Cut to 200 bytes or to the kept percentage; for example, 50 percent of 1000 bytes keeps 500.
    bytes.truncate(keptPercent == 1 ? 200 : bytes.size() * keptPercent / 100);
    // A fixed pattern: the same file on every run.
    quint32 state = 2166136261u;
    for (int i = 0; i < flips; ++i) {
        // One step of a linear congruential generator that wraps modulo 2^32 in quint32. The fixed
        // start gives the same flips on every run.
        state = state * 1664525u + 1013904223u;
        // A position from 6 on, so the six version bytes at the start stay as they are.
        const int at = 6 + int(state % quint32(bytes.size() - 6));
        // The top three bits of state, 0 to 7, pick which bit of that byte to flip.
        bytes[at] = char(bytes[at] ^ char(1 << (state >> 29)));
    }
    // The data tag names the file, with spaces turned to dashes: damaged-cut-in-half.dwg.
    const QString path = m_dir.filePath(QStringLiteral("damaged-%1.dwg").arg(QTest::currentDataTag()).replace(' ', '-'));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    const OdDbDwgImportSettings saved = odDbDwgImportSettings();
    OdDbDwgImportSettings settings = saved;
    settings.importerDir = OdString(QStringLiteral(SKETVON_DWGIMPORT_DIR));
    // Generous for a loaded machine; the default limits otherwise.
    settings.timeLimitSeconds = 300;
    odDbSetDwgImportSettings(settings);
    QString failure;
    OdDbDatabasePtr db;
    try {
        db = services().readFile(OdString(path));
    } catch (const OdError& error) {
        failure = error.description().toQString();
    }
    odDbSetDwgImportSettings(saved);
    // A read without failure is allowed only for rows not marked mustFail, and it must give a
    // drawing.
    if (failure.isEmpty()) {
        QVERIFY2(!mustFail, "a cut drawing was read as whole");
        QVERIFY(!db.isNull());
        return;
    }
    QVERIFY2(failure.startsWith(path + ": the DWG file could not be imported: "), qPrintable(failure));
    // A damaged file must be refused with the import's reason rather than as a crash, with no
    // control character below space in the text.
    QVERIFY2(!failure.contains("crashed"), qPrintable(failure));
    for (QChar c : failure)
        QVERIFY2(c.unicode() >= 0x20, qPrintable(failure));
}

void TestDrawingDxf::textValuesOutsideTheFormatKeptAndSaid_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("said");
    // height, width factor, oblique and rotation (radians) as kept; a paragraph
    // text has only the first and the last.
    QTest::addColumn<QList<double>>("kept");
    // A TEXT at (1, 2, 0) reading "Ag", followed by the row's groups. An ATTDEF also needs a
    // prompt, a tag and flags.
    const auto text = [](const char* kind, const QByteArray& groups) {
        return QByteArray("  0\n") + kind + "\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n  1\nAg\n" + groups
               + (QByteArray(kind) == "ATTDEF" ? "  3\nPrompt\n  2\nTAG\n 70\n0\n" : "");
    };
    // A width factor of 0 is outside the format and becomes 1.
    QTest::newRow("width factor 0") << text("TEXT", " 40\n2.5\n 41\n0.0\n")
                                    << QStringList{"TEXT width factor 0 kept as 1"} << QList<double>{2.5, 1, 0, 0};
    QTest::newRow("negative width factor") << text("TEXT", " 40\n2.5\n 41\n-2\n")
                                           << QStringList{"TEXT width factor -2 kept as 1"}
                                           << QList<double>{2.5, 1, 0, 0};
    QTest::newRow("width factor no number") << text("TEXT", " 40\n2.5\n 41\nnan\n")
                                            << QStringList{"TEXT width factor nan kept as 1"}
                                            << QList<double>{2.5, 1, 0, 0};
    // A height that is not a number becomes 0, while the width factor of 0.5 is within the format
    // and kept.
    QTest::newRow("height no number") << text("TEXT", " 40\nnan\n 41\n0.5\n")
                                      << QStringList{"TEXT height nan kept as 0"} << QList<double>{0, 0.5, 0, 0};
    QTest::newRow("infinite height and oblique angle")
        << text("TEXT", " 40\ninf\n 51\n-inf\n")
        << QStringList{"TEXT height inf kept as 0", "TEXT oblique angle -inf kept as 0"} << QList<double>{0, 1, 0, 0};
    QTest::newRow("rotation no number") << text("TEXT", " 40\n2.5\n 50\nnan\n")
                                        << QStringList{"TEXT rotation nan kept as 0"} << QList<double>{2.5, 1, 0, 0};
    QTest::newRow("attribute definition of width factor 0")
        << text("ATTDEF", " 40\n2.5\n 41\n0\n") << QStringList{"ATTDEF width factor 0 kept as 1"}
        << QList<double>{2.5, 1, 0, 0};
    // The paragraph keeps only height and rotation, and its 41 of 0.0 draws no warning.
    QTest::newRow("paragraph of infinite height") << text("MTEXT", " 40\ninf\n 41\n0.0\n")
                                                  << QStringList{"MTEXT height inf kept as 0"} << QList<double>{0, 0};
    // Within the format, however far from any text a person would draw.
    QTest::newRow("denormal width factor, huge height")
        << text("TEXT", " 40\n1e15\n 41\n5e-324\n 51\n1e300\n") << QStringList()
        << QList<double>{1e15, 5e-324, 1e300 * M_PI / 180.0, 0};
}

// Values of a text record that the format does not allow are put right and said in
// the drawing's warnings, file and line; the entity is kept as the text it is.
void TestDrawingDxf::textValuesOutsideTheFormatKeptAndSaid()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, said);
    QFETCH(QList<double>, kept);
    OdStaticRxObject<WarningServices> recording;
    const QByteArray file = kHeader2018 + section("ENTITIES", record) + "  0\nEOF\n";
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(file, OdString("texts.dxf"));
    OdDbDatabasePtr db;
    try {
        db = odDbReadDxf(&recording, stream.get());
    } catch (const OdError& error) {
        QFAIL(qPrintable(error.description().toQString()));
    }
    // The read must give as many warnings as the row lists, each beginning with the file name and
    // the row's text, then the line.
    QCOMPARE(recording.warnings.size(), said.size());
    for (int i = 0; i < said.size(); ++i) {
        const QString& warning = recording.warnings.at(i);
        QVERIFY2(warning.startsWith(QStringLiteral("texts.dxf: ") + said.at(i) + QStringLiteral(" (line ")),
                 qPrintable(warning));
    }
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    OdDbObjectIteratorPtr it = model->newIterator();
    QVERIFY(!it->done());
    OdDbEntityPtr entity = it->entity();
    // Exact equality is tried first, so zeros and infinities match. Otherwise a relative
    // difference of at most 1e-12 of the expected value is allowed.
    const auto same = [](double a, double b) { return a == b || std::fabs(a - b) <= 1e-12 * std::fabs(b); };
    // ATTDEF rows take this branch too, as their kept lists have four values; MTEXT takes the
    // other branch.
    if (OdDbTextPtr text = OdDbText::cast(entity.get()); !text.isNull()) {
        QCOMPARE(kept.size(), 4);
        QVERIFY2(same(text->height(), kept[0]), qPrintable(QString::number(text->height())));
        QVERIFY2(same(text->widthFactor(), kept[1]), qPrintable(QString::number(text->widthFactor())));
        QVERIFY2(same(text->oblique(), kept[2]), qPrintable(QString::number(text->oblique())));
        QVERIFY2(same(text->rotation(), kept[3]), qPrintable(QString::number(text->rotation())));
    } else {
        OdDbMTextPtr paragraph = OdDbMText::cast(entity.get());
        QVERIFY(!paragraph.isNull());
        QCOMPARE(kept.size(), 2);
        QVERIFY(same(paragraph->textHeight(), kept[0]));
        QVERIFY(same(paragraph->rotation(), kept[1]));
    }
    // The text must be the only entity in model space.
    it->step();
    QVERIFY(it->done());
}

TRV_TEST_MAIN(TestDrawingDxf)
#include "tst_drawingdxf.moc"
