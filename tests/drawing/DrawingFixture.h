/*
 * Every database here is made from one shared host services object, so a test can compare a
 * database's services with services(). The add helpers open the model space or layer table for
 * write only for the append and return the new object's id. describe prints each layer, the
 * current layer's handle, the model-space entity count and each entity with its line points or
 * polyline vertices, with doubles at full precision. Two states of one database can then be
 * compared as plain strings.
 */
#pragma once

// Helpers of the drawing tests: a database with default objects, entities appended
// to model space, and a text picture of a database's contents that undo tests
// compare before and after.

#include "OdDb2dPolyline.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLine.h"
#include "OdDbPoint.h"
#include "OdDbPolyline.h"

#include <QString>
#include <QStringList>

namespace DrawingTest {

inline OdDbHostAppServices& services()
{
    // A function-local static, made on first call and kept until the program ends, so every
    // database created here points at the same object.
    static OdStaticRxObject<OdDbHostAppServices> plain;
    return plain;
}

inline OdDbDatabasePtr newDatabase(OdDb::MeasurementValue measurement = OdDb::kEnglish)
{
    // The first argument asks for the default objects; the measurement selects English or metric
    // defaults, such as the drawing limits.
    return services().createDatabase(true, measurement);
}

inline OdDbObjectId appendToModelSpace(OdDbDatabase* db, OdDbEntity* entity)
{
    // Model space stays open for write only while this pointer lives, that is, for the one append.
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    return space->appendOdDbEntity(entity);
}

inline OdDbObjectId addLine(OdDbDatabase* db, const OdGePoint3d& start, const OdGePoint3d& end)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(start);
    line->setEndPoint(end);
    return appendToModelSpace(db, line);
}

inline OdDbObjectId addLayer(OdDbDatabase* db, const OdString& name, OdInt16 colorIndex = 7)
{
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(name);
    layer->setColorIndex(colorIndex);
    return layers->add(layer);
}

inline QString number(double value)
{
    // Seventeen significant digits tell apart any two different doubles, so a restore that is off
    // by one bit changes the text.
    return QString::number(value, 'g', 17);
}

inline QString point(const OdGePoint3d& p)
{
    return QString("(%1 %2 %3)").arg(number(p.x), number(p.y), number(p.z));
}

// Every layer and every model-space entity (erased ones marked) with its fields.
inline QString describe(OdDbDatabase* db)
{
    QStringList lines;
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    // The false argument keeps erased records in the walk, and opening with true lets them open.
    // An undo that leaves something erased, or brings back too much, therefore shows in the text.
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(true, false); !it->done(); it->step(true, false)) {
        OdDbLayerTableRecordPtr layer = it->getRecordId().safeOpenObject(OdDb::kForRead, true);
        lines << QString("layer %1 colour %2 off %3 erased %4")
                     .arg(layer->getName().toQString())
                     .arg(layer->colorIndex())
                     .arg(layer->isOff())
                     .arg(layer->isErased());
    }
    lines << QString("clayer %1").arg(db->getCLAYER().getHandle().ascii().toQString());
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    lines << QString("model space %1 entities").arg(space->numEntities());
    for (OdDbObjectIteratorPtr it = space->newIterator(true, false); !it->done(); it->step(true, false)) {
        OdDbEntityPtr entity = it->entity(OdDb::kForRead, true);
        QString text = QString("%1 %2 layer %3 colour %4 erased %5")
                           .arg(entity->isA()->name().toQString(), entity->getDbHandle().ascii().toQString(),
                                entity->layer().toQString())
                           .arg(entity->colorIndex())
                           .arg(entity->isErased());
        if (OdDbLinePtr line = OdDbLine::cast(entity))
            text += " " + point(line->startPoint()) + point(line->endPoint());
        if (OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(entity)) {
            text += QString(" closed %1").arg(polyline->isClosed());
            // Each vertex adds its position and bulge in iteration order, so reordered, added or
            // lost vertices all change the line.
            for (OdDbObjectIteratorPtr v = polyline->vertexIterator(); !v->done(); v->step()) {
                OdDb2dVertexPtr vertex = v->entity();
                text += " " + point(vertex->position()) + " b" + number(vertex->bulge());
            }
        }
        lines << text;
    }
    return lines.join('\n');
}

} // namespace DrawingTest
