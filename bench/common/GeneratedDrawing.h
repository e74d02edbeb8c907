/*
 * Builds an in-memory drawing for the drawing benchmarks. generate makes a database, adds one
 * block named "Mark" holding a unit circle and a line, then fills model space with `count`
 * entities whose kind cycles with the index modulo 6, laid out on a grid with 10 units between
 * cells. appendRectangleHatch supplies the sixth kind, a solid 4 by 3 rectangle. Nothing in it is
 * random, so two calls with the same count give drawings that match entity for entity and in the
 * same order.
 */
#pragma once

// The generated drawing the drawing benchmarks share: `count` entities in six kinds (lines,
// arcs, polylines, texts, inserts of one block, solid hatches) in a grid.

#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDatabase.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices.h"
#include "OdDbLine.h"
#include "OdDbPolyline.h"
#include "OdDbText.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace BenchDrawing {

// Adds a solid hatch whose one boundary loop is the rectangle from (x, y) to (x + 4, y + 3), given
// as four polyline vertices.
inline void appendRectangleHatch(OdDbBlockTableRecord* space, double x, double y)
{
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setPattern(OdDbHatch::kPreDefined, OD_T("SOLID"));
    OdGePoint2dArray vertices;
    vertices.push_back(OdGePoint2d(x, y));
    vertices.push_back(OdGePoint2d(x + 4.0, y));
    vertices.push_back(OdGePoint2d(x + 4.0, y + 3.0));
    vertices.push_back(OdGePoint2d(x, y + 3.0));
    const OdGeDoubleArray bulges;
    // The flags mark the loop as the outer boundary, given as a polyline; the bulge array is
    // passed empty.
    hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, vertices, bulges);
    space->appendOdDbEntity(hatch);
}

// A drawing of `count` entities in six kinds, in a grid, with one block for the inserts.
inline OdDbDatabasePtr generate(OdDbHostAppServices& services, long count)
{
    OdDbDatabasePtr db = services.createDatabase();
    // Kept outside the scope below so that the inserts of kind 4 can point at the block.
    OdDbObjectId blockId;
    {
        // The scope releases the block table and the block record before model space is opened and
        // filled.
        OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OD_T("Mark"));
        blockId = blocks->add(block);
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(1.0);
        block->appendOdDbEntity(circle);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(-1.0, 0.0, 0.0));
        line->setEndPoint(OdGePoint3d(1.0, 0.0, 0.0));
        block->appendOdDbEntity(line);
    }
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    // The column count is sqrt(count) rounded down, and at least 1: with 20000 entities there are
    // 141 columns and 142 rows. With count 0 the loop never runs and the drawing holds only the
    // block.
    const long columns = std::max(1L, long(std::sqrt(double(count))));
    for (long i = 0; i < count; ++i) {
        // Index 145 with 141 columns lands in column 4, row 1, so at (40, 10).
        const double x = double(i % columns) * 10.0;
        const double y = double(i / columns) * 10.0;
        // 20000 entities are 6 × 3333 + 2, so kinds 0 and 1 get 3334 entities each and the other
        // four kinds get 3333.
        switch (i % 6) {
        case 0: {
            OdDbLinePtr line = OdDbLine::createObject();
            line->setStartPoint(OdGePoint3d(x, y, 0.0));
            line->setEndPoint(OdGePoint3d(x + 5.0, y + 2.0, 0.0));
            space->appendOdDbEntity(line);
            break;
        }
        case 1: {
            OdDbArcPtr arc = OdDbArc::createObject();
            arc->setCenter(OdGePoint3d(x, y, 0.0));
            arc->setRadius(2.5);
            arc->setStartAngle(0.25);
            arc->setEndAngle(2.5);
            space->appendOdDbEntity(arc);
            break;
        }
        case 2: {
            OdDbPolylinePtr polyline = OdDbPolyline::createObject();
            // Five vertices zigzag between y and y + 1. Bulge 0.5 on vertex 2 curves the segment
            // from vertex 2 to vertex 3.
            for (unsigned int v = 0; v < 5; ++v)
                polyline->addVertexAt(v, OdGePoint2d(x + v, y + (v % 2)), v == 2 ? 0.5 : 0.0);
            space->appendOdDbEntity(polyline);
            break;
        }
        case 3: {
            OdDbTextPtr text = OdDbText::createObject();
            text->setPosition(OdGePoint3d(x, y, 0.0));
            text->setHeight(1.5);
            // Each text shows its own index, such as "T3" or "T9".
            text->setTextString(OdString(QStringLiteral("T%1").arg(i)));
            space->appendOdDbEntity(text);
            break;
        }
        case 4: {
            OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
            // Every insert points at the same "Mark" block, so the block's definition is shared by
            // all of them.
            insert->setBlockTableRecord(blockId);
            insert->setPosition(OdGePoint3d(x, y, 0.0));
            space->appendOdDbEntity(insert);
            break;
        }
        default:
            appendRectangleHatch(space, x, y);
            break;
        }
    }
    return db;
}

} // namespace BenchDrawing
