// The in-memory binary filer: every type round-trips, and no read goes past the
// data (a short stream, a length or count the rest cannot hold, a wrong type).

#include "TestMain.h"

#include "OdDbFiler.h"

#include <cstring>
#include <functional>

namespace {

using Writer = std::function<void(OdDbDwgFiler*)>;
using Reader = std::function<bool(OdDbDwgFiler*)>; // true when the value read back is the one written

// Pairs a writer with the reader that must take back exactly what it wrote; both get the same
// filer, so the reader runs only after the test rewinds or copies the written bytes.
struct Case {
    Writer write;
    Reader readBack;
};

// Maps an index to one value type: indexes 0 to 14 each pick a type, and any other index falls to
// the default case, an empty string.
Case filerCase(int index)
{
    switch (index) {
    // True was written, so the value rdBool returns is itself the check.
    case 0: return {[](OdDbDwgFiler* f) { f->wrBool(true); }, [](OdDbDwgFiler* f) { return f->rdBool(); }};
    case 1: return {[](OdDbDwgFiler* f) { f->wrInt8(-7); }, [](OdDbDwgFiler* f) { return f->rdInt8() == -7; }};
    case 2: return {[](OdDbDwgFiler* f) { f->wrUInt8(250); }, [](OdDbDwgFiler* f) { return f->rdUInt8() == 250; }};
    case 3:
        // -32768 is the lowest Int16 value, so a slip in sign or width in the filer shows here.
        return {[](OdDbDwgFiler* f) { f->wrInt16(-32768); }, [](OdDbDwgFiler* f) { return f->rdInt16() == -32768; }};
    case 4:
        return {[](OdDbDwgFiler* f) { f->wrInt32(-2000000000); },
                [](OdDbDwgFiler* f) { return f->rdInt32() == -2000000000; }};
    case 5:
        return {[](OdDbDwgFiler* f) { f->wrInt64(-(OdInt64(1) << 62)); },
                [](OdDbDwgFiler* f) { return f->rdInt64() == -(OdInt64(1) << 62); }};
    case 6:
        // -0.1 has no exact binary form, so == holds only if every bit of the double is kept.
        return {[](OdDbDwgFiler* f) { f->wrDouble(-0.1); }, [](OdDbDwgFiler* f) { return f->rdDouble() == -0.1; }};
    case 7:
        // Mixes plain ASCII with non-ASCII characters, so the stored form must carry more than
        // single-byte text.
        return {[](OdDbDwgFiler* f) { f->wrString(OdString("Ebene ä 图层")); },
                [](OdDbDwgFiler* f) { return f->rdString() == OdString("Ebene ä 图层"); }};
    case 8:
        return {[](OdDbDwgFiler* f) {
                    // 0 and 0xff are the two ends of a byte's range; only bytes[0] and bytes[4]
                    // are checked after the read.
                    const char bytes[5] = {0, 1, 2, 3, char(0xff)};
                    f->wrBytes(bytes, 5);
                },
                [](OdDbDwgFiler* f) {
                    char bytes[5] = {};
                    f->rdBytes(bytes, 5);
                    return bytes[0] == 0 && bytes[4] == char(0xff);
                }};
    case 9:
        // 0x1234567890 needs more than 32 bits, so a handle cut to 32 bits fails the compare.
        return {[](OdDbDwgFiler* f) { f->wrDbHandle(OdDbHandle(0x1234567890ull)); },
                [](OdDbDwgFiler* f) { return f->rdDbHandle() == OdDbHandle(0x1234567890ull); }};
    case 10:
        return {[](OdDbDwgFiler* f) { f->wrPoint2d(OdGePoint2d(1.5, -2.5)); },
                [](OdDbDwgFiler* f) {
                    const OdGePoint2d p = f->rdPoint2d();
                    return p.x == 1.5 && p.y == -2.5;
                }};
    case 11:
        // The tiny z of 3e-12 must come back bit for bit, next to the plain x and y.
        return {[](OdDbDwgFiler* f) { f->wrPoint3d(OdGePoint3d(1, 2, 3e-12)); },
                [](OdDbDwgFiler* f) {
                    const OdGePoint3d p = f->rdPoint3d();
                    return p.x == 1 && p.y == 2 && p.z == 3e-12;
                }};
    case 12:
        return {[](OdDbDwgFiler* f) { f->wrVector2d(OdGeVector2d(0, -1)); },
                [](OdDbDwgFiler* f) {
                    const OdGeVector2d v = f->rdVector2d();
                    return v.x == 0 && v.y == -1;
                }};
    case 13:
        return {[](OdDbDwgFiler* f) { f->wrVector3d(OdGeVector3d(0, 0, 1)); },
                [](OdDbDwgFiler* f) {
                    const OdGeVector3d v = f->rdVector3d();
                    return v.x == 0 && v.y == 0 && v.z == 1;
                }};
    case 14:
        return {[](OdDbDwgFiler* f) {
                    // Three linked items with different value kinds (string, double, Int16); the
                    // reader also checks that the third item has no next, so no extra item may
                    // appear.
                    OdResBufPtr chain = OdResBuf::newRb(1001, OdString("APP"));
                    chain->setNext(OdResBuf::newRb(1040, 2.5));
                    chain->next()->setNext(OdResBuf::newRb(1070, OdInt16(-3)));
                    f->wrResBuf(chain);
                },
                [](OdDbDwgFiler* f) {
                    OdResBufPtr chain = f->rdResBuf();
                    return chain->getString() == OdString("APP") && chain->next()->getDouble() == 2.5
                           && chain->next()->next()->getInt16() == -3 && chain->next()->next()->next().isNull();
                }};
    default:
        // Even an empty string must read back to zero length and leave the following Int32 where
        // the round-trip test expects it.
        return {[](OdDbDwgFiler* f) { f->wrString(OdString()); },
                [](OdDbDwgFiler* f) { return f->rdString().isEmpty(); }};
    }
}

// Rows 0 to 15 are made, so row 15 reaches the default case, the empty string.
const int kCaseCount = 16;

} // namespace

class TestDrawingFiler : public QObject {
    Q_OBJECT

private slots:
    void everyTypeRoundTrips_data();
    void everyTypeRoundTrips();
    void readsPastTheEndRaiseEndOfFile_data();
    void readsPastTheEndRaiseEndOfFile();
    void lengthsAndCountsTooLargeFailBeforeAllocating();
    void aReadOfAnotherTypeIsRefusedAndKeepsThePosition();
    void typeAndDatabaseAreTheFilers();
};

// One row per index, named by its number; readsPastTheEndRaiseEndOfFile_data reuses these rows.
void TestDrawingFiler::everyTypeRoundTrips_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < kCaseCount; ++i)
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

void TestDrawingFiler::everyTypeRoundTrips()
{
    QFETCH(int, index);
    OdDbDwgMemoryFilerPtr filer = OdDbDwgMemoryFiler::createObject();
    const Case c = filerCase(index);
    c.write(filer);
    filer->wrInt32(77); // a value after it is read from the right place
    // Rewinding to offset 0 lets the reader start at the first written byte.
    filer->rewind();
    QVERIFY(c.readBack(filer));
    QCOMPARE(filer->rdInt32(), 77);
    // Nothing left after the trailing Int32 shows that the reader took exactly the bytes its
    // writer produced.
    QCOMPARE(filer->bytesLeft(), OdUInt64(0));
}

void TestDrawingFiler::readsPastTheEndRaiseEndOfFile_data()
{
    everyTypeRoundTrips_data();
}

void TestDrawingFiler::readsPastTheEndRaiseEndOfFile()
{
    QFETCH(int, index);
    const Case c = filerCase(index);
    OdDbDwgMemoryFilerPtr full = OdDbDwgMemoryFiler::createObject();
    c.write(full);
    // Every cut of the written value, down to nothing, is refused with code 46.
    for (std::size_t cut = 0; cut < full->data().size(); ++cut) {
        // Each cut gets a fresh filer holding only the first cut bytes; for a 10-byte value, cuts
        // 0 to 9 are tried and the full length never is.
        OdDbDwgMemoryFilerPtr shortened = OdDbDwgMemoryFiler::createObject();
        shortened->setData(std::vector<OdUInt8>(full->data().begin(), full->data().begin() + cut));
        try {
            c.readBack(shortened);
            // Reaching this line means the read returned without throwing, whatever value it gave.
            QFAIL(qPrintable(QString("a value cut to %1 bytes was read").arg(cut)));
        } catch (const OdError& error) {
            // Any other code fails the compare, so a wrong-type error does not count as end of
            // file.
            QCOMPARE(error.code(), eUnexpectedEndOfFile);
        }
    }
}

void TestDrawingFiler::lengthsAndCountsTooLargeFailBeforeAllocating()
{
    // A string whose stored length claims far more than the data holds.
    OdDbDwgMemoryFilerPtr text = OdDbDwgMemoryFiler::createObject();
    text->wrString(OdString("abc"));
    std::vector<OdUInt8> data = text->data();
    const OdUInt32 huge = 0x7fffffff;
    // Overwrites the four bytes after the first one with 0x7fffffff; the test expects them to hold
    // the stored length, so the read sees about two billion characters where only three follow.
    std::memcpy(data.data() + 1, &huge, sizeof(huge));
    text->setData(data);
    try {
        text->rdString();
        QFAIL("a huge string length was accepted");
    } catch (const OdError& error) {
        // The expected code is end of file, so the length must be checked against the bytes left
        // before any space is reserved for it.
        QCOMPARE(error.code(), eUnexpectedEndOfFile);
    }

    // Counts of items: negative or more than the rest can hold.
    for (OdInt32 count : {-1, 4, 0x7fffffff}) {
        OdDbDwgMemoryFilerPtr counted = OdDbDwgMemoryFiler::createObject();
        // Each count is followed by one zeroed point of three doubles, room for a single 24-byte
        // item: -1 is negative, 4 would need 96 bytes and 0x7fffffff far more.
        counted->wrInt32(count);
        counted->wrPoint3d(OdGePoint3d());
        counted->rewind();
        try {
            counted->rdCount(24);
            QFAIL(qPrintable(QString("count %1 accepted").arg(count)));
        } catch (const OdError& error) {
            QCOMPARE(error.code(), eUnexpectedEndOfFile);
        }
    }
    OdDbDwgMemoryFilerPtr fits = OdDbDwgMemoryFiler::createObject();
    fits->wrInt32(1);
    fits->wrPoint3d(OdGePoint3d());
    fits->rewind();
    // The same layout with a count of 1 is accepted and returns 1, so the bound is the data left,
    // not a fixed cap.
    QCOMPARE(fits->rdCount(24), OdUInt32(1));

    // A result-buffer chain that claims more items than follow.
    OdDbDwgMemoryFilerPtr chain = OdDbDwgMemoryFiler::createObject();
    // Only the count is written and no items follow; any OdError is enough here, and no code is
    // checked.
    chain->wrInt32(1000000);
    chain->rewind();
    QVERIFY_EXCEPTION_THROWN(chain->rdResBuf(), OdError);
}

void TestDrawingFiler::aReadOfAnotherTypeIsRefusedAndKeepsThePosition()
{
    OdDbDwgMemoryFilerPtr filer = OdDbDwgMemoryFiler::createObject();
    filer->wrDouble(1.0);
    filer->rewind();
    try {
        // The stored value is a double, so asking for an Int32 must be refused with
        // eFileInternalError.
        filer->rdInt32();
        QFAIL("a double was read as an integer");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eFileInternalError);
    }
    // The refused read must leave the position at 0, so the next read of the right type still gets
    // the double.
    QCOMPARE(filer->tell(), OdUInt64(0));
    QCOMPARE(filer->rdDouble(), 1.0);
}

void TestDrawingFiler::typeAndDatabaseAreTheFilers()
{
    // Made with no database and the undo filer type; both are reported back unchanged.
    OdDbDwgMemoryFilerPtr filer = OdDbDwgMemoryFiler::createObject(nullptr, OdDbFiler::kUndoFiler);
    QCOMPARE(filer->filerType(), OdDbFiler::kUndoFiler);
    QVERIFY(filer->database() == nullptr);
    // Without a database an id reads back as null.
    filer->wrSoftPointerId(OdDbObjectId());
    filer->rewind();
    QVERIFY(filer->rdSoftPointerId().isNull());
}

TRV_TEST_MAIN(TestDrawingFiler)
#include "tst_drawingfiler.moc"
