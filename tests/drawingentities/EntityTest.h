/*
 * Pushes one entity through the in-memory binary and group-code filers and turns what it writes
 * into text that tests can compare. dwgRoundTrip and dxfRoundTrip each write the entity, rewind
 * that same filer and read it into a fresh object of the entity's runtime class. Both throw
 * OdError when the read fails or leaves written data unread. dxfItems flattens dxfOut into
 * "code=value" strings, and dxfRead builds a filer from such strings, so expected groups can be
 * written as plain string lists. samePoint and QCOMPARE_POINT compare points axis by axis within a
 * tolerance.
 */
#pragma once

// Round trips of one entity through the binary filer (as undo and copies use it)
// and through the group-code filer.

#include "OdDbDxfMemoryFiler.h"
#include "OdDbEntity.h"
#include "OdDbFiler.h"

#include <QtTest>

namespace DrawingTest {

// A new object of the entity's class holding what the entity wrote.
template <class T>
OdSmartPtr<T> dwgRoundTrip(const T* entity, OdDbDatabase* db = nullptr)
{
    OdDbDwgMemoryFilerPtr filer = OdDbDwgMemoryFiler::createObject(db);
    entity->dwgOut(filer);
    filer->rewind();
    // isA()->create() builds the entity's runtime class even when T is a base such as OdDbEntity,
    // so the copy reads the fields with its own class's dwgIn.
    OdSmartPtr<T> copy = entity->isA()->create();
    const OdResult result = copy->dwgIn(filer);
    if (result != eOk)
        throw OdError(result);
    // If dwgIn stops before the end of what dwgOut wrote, the two disagree on the field list; that
    // is raised as eFileInternalError rather than passing silently.
    if (filer->bytesLeft() != 0)
        throw OdError(eFileInternalError);
    return copy;
}

inline QString valueText(const OdResBuf& item)
{
    // The value type is chosen from the group code alone. Types without a case here give an empty
    // string, so such an item shows as "code=" in dxfItems.
    switch (OdResBuf::valueTypeOf(item.restype())) {
    case OdResBuf::kBool: return QString::number(item.getBool());
    case OdResBuf::kInt8: return QString::number(item.getInt8());
    case OdResBuf::kInt16: return QString::number(item.getInt16());
    case OdResBuf::kInt32: return QString::number(item.getInt32());
    case OdResBuf::kInt64: return QString::number(item.getInt64());
    // Twelve significant digits: a full turn of 2π prints as 6.28318530718, which is the form the
    // expected group lists use.
    case OdResBuf::kDouble: return QString::number(item.getDouble(), 'g', 12);
    case OdResBuf::kString: return item.getString().toQString();
    case OdResBuf::kPoint3d: {
        const OdGePoint3d& p = item.getPoint3d();
        return QString("%1,%2,%3").arg(p.x, 0, 'g', 12).arg(p.y, 0, 'g', 12).arg(p.z, 0, 'g', 12);
    }
    case OdResBuf::kHandle: return item.getHandle().ascii().toQString();
    default: return QString();
    }
}

// The items the entity writes as "code=value" (points "x,y,z"), from its first
// subclass marker on (the object header is the writer's).
inline QStringList dxfItems(const OdDbEntity* entity, OdDbDatabase* db = nullptr)
{
    OdDbDxfMemoryFilerPtr filer = OdDbDxfMemoryFiler::createObject(db);
    entity->dxfOut(filer);
    QStringList lines;
    for (const OdDbDxfMemoryFiler::Item& item : filer->items()) {
        // Every item before the first code-100 subclass marker is dropped. Once one line is kept,
        // all later items are kept, including later markers.
        if (lines.isEmpty() && item.value->restype() != 100)
            continue;
        // Example: a circle centred at (1,2,3) writes code 10, which becomes "10=1,2,3".
        lines << QString("%1=%2").arg(item.value->restype()).arg(valueText(*item.value));
    }
    return lines;
}

// A new object of the entity's class read back from what the entity wrote.
template <class T>
OdSmartPtr<T> dxfRoundTrip(const T* entity, OdDbDatabase* db = nullptr)
{
    OdDbDxfMemoryFilerPtr filer = OdDbDxfMemoryFiler::createObject(db);
    entity->dxfOut(filer);
    filer->rewind();
    OdSmartPtr<T> copy = entity->isA()->create();
    const OdResult result = copy->dxfIn(filer);
    if (result != eOk)
        throw OdError(result);
    // atEOF must hold after dxfIn, so every written item was read; items left over raise
    // eFileInternalError.
    if (!filer->atEOF())
        throw OdError(eFileInternalError);
    return copy;
}

// Reads an entity of class T from "code=value" items (points "x,y,z").
template <class T>
OdResult dxfRead(T* entity, const QStringList& items, OdDbDatabase* db = nullptr)
{
    OdDbDxfMemoryFilerPtr filer = OdDbDxfMemoryFiler::createObject(db);
    for (const QString& line : items) {
        // Splits at the first '=', and mid keeps the rest, so "1=a=b" gives code 1 with the value
        // "a=b".
        const int at = line.indexOf('=');
        const int code = line.left(at).toInt();
        const QString value = line.mid(at + 1);
        OdResBufPtr rb = OdResBuf::newRb(code);
        // The value's type is chosen from the code, as a reader would choose it. Codes outside the
        // listed cases, such as 1 or 8, are stored as strings.
        switch (OdResBuf::valueTypeOf(code)) {
        case OdResBuf::kBool: rb->setBool(value.toInt() != 0); break;
        case OdResBuf::kInt16: rb->setInt16(static_cast<OdInt16>(value.toInt())); break;
        case OdResBuf::kInt32: rb->setInt32(value.toInt()); break;
        case OdResBuf::kInt64: rb->setInt64(value.toLongLong()); break;
        case OdResBuf::kDouble: rb->setDouble(value.toDouble()); break;
        case OdResBuf::kPoint3d: {
            // Missing components read as 0: "1,2" gives (1,2,0), because value() past the end
            // returns an empty string and that converts to 0.
            const QStringList xyz = value.split(',');
            rb->setPoint3d(OdGePoint3d(xyz.value(0).toDouble(), xyz.value(1).toDouble(), xyz.value(2).toDouble()));
            break;
        }
        case OdResBuf::kHandle: rb->setHandle(OdDbHandle(OdString(value))); break;
        default: rb->setString(OdString(value)); break;
        }
        filer->appendItem(rb);
    }
    // Rewinds so dxfIn starts at the first appended item. The result is returned rather than
    // thrown, so tests can expect codes such as eInvalidInput.
    filer->rewind();
    return entity->dxfIn(filer);
}

inline bool samePoint(const OdGePoint3d& a, const OdGePoint3d& b, double tol = 1e-9)
{
    // Each axis may differ by up to tol on its own. This tests a box, not a distance.
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Each argument is expanded several times (actual four times), so pass expressions without side
// effects.
#define QCOMPARE_POINT(actual, expected)                                                                               \
    QVERIFY2(DrawingTest::samePoint((actual), (expected)),                                                             \
             qPrintable(QString("%1 is (%2 %3 %4), expected (%5 %6 %7)")                                               \
                            .arg(#actual)                                                                              \
                            .arg((actual).x)                                                                           \
                            .arg((actual).y)                                                                           \
                            .arg((actual).z)                                                                           \
                            .arg((expected).x)                                                                         \
                            .arg((expected).y)                                                                         \
                            .arg((expected).z)))

} // namespace DrawingTest
