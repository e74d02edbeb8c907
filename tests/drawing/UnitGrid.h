#pragma once

// Model space full of references to one small block, the shape of a large drawing
// whose sheet shows the whole of it and details of its corners.

#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbPolyline.h"

#include <algorithm>
#include <cmath>

// Adds the block "Unit" (a closed square one unit across) and `references` references
// to it on a square grid `side` units across, row by row from the origin. Returns the
// last reference's position, the grid's far corner when the count fills it.
inline OdGePoint3d addUnitGrid(OdDbDatabase* db, int references, double side)
{
    OdDbObjectId blockId;
    {
        OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
        block->setName(OD_T("Unit"));
        blockId = blocks->add(block);
        OdDbPolylinePtr square = OdDbPolyline::createObject();
        const double corners[][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
        for (unsigned int i = 0; i < 4; ++i)
            square->addVertexAt(i, OdGePoint2d(corners[i][0], corners[i][1]));
        square->setClosed(true);
        block->appendOdDbEntity(square);
    }
    const int columns = std::max(2, int(std::ceil(std::sqrt(double(references)))));
    const double step = side / (columns - 1);
    OdGePoint3d last;
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
    for (int i = 0; i < references; ++i) {
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(blockId);
        last = OdGePoint3d((i % columns) * step, (i / columns) * step, 0.0);
        reference->setPosition(last);
        model->appendOdDbEntity(reference);
    }
    return last;
}
