#pragma once

// The copy steps of a comparison run on bare databases, and an engine whose
// categories and translation a test can set.

#include "CompareEngine.h"
#include "DrawingFixture.h"

#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"

namespace CompareTest {

class TestEngine : public CCompareEngine {
public:
    void setCategory(const OdDbObjectId& id, int category) { m_categoryMap[id] = category; }
    void setTranslation(const OdGeVector3d& offset)
    {
        m_forwardMatrix = OdGeMatrix3d::translation(offset);
        m_inverseMatrix = OdGeMatrix3d::translation(-offset);
        m_aligned = true;
    }
};

// The run's text style for single-line texts.
inline OdDbObjectId runTextStyle(OdDbDatabase* result)
{
    return CCompareEngine::GetOrCreateTextStyle(result, OD_T("OdaShxStyle"), 0.0, 1.0, 0.2, 0.0, false, OdString(),
                                                false, false, 0, 0);
}

inline void copyTables(CCompareEngine& engine, OdDbDatabase* source, OdDbDatabase* destination,
                       OdDbDatabase* result)
{
    engine.CopyLinetypes(source, result);
    engine.CopyLayers(source, result);
    engine.CopyDimStyles(source, result);
    engine.CopyMaterials(source, result);
    engine.CopyLayouts(source, result);
    engine.CopyLinetypes(destination, result);
    engine.CopyLayers(destination, result);
    engine.CopyDimStyles(destination, result);
    engine.CopyMaterials(destination, result);
}

inline void copyModelSpace(CCompareEngine& engine, OdDbDatabase* from, OdDbDatabase* result,
                           const OdDbObjectId& textStyle, bool fromSource)
{
    OdDbBlockTableRecordPtr space = from->getModelSpaceId().safeOpenObject();
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        engine.CopyEntity(result->getModelSpaceId(), it->entity(), textStyle, fromSource);
}

// Steps 4 to 8 of a run: the text style, the tables, then both model spaces.
inline void copyAll(CCompareEngine& engine, OdDbDatabase* source, OdDbDatabase* destination, OdDbDatabase* result)
{
    const OdDbObjectId style = runTextStyle(result);
    copyTables(engine, source, destination, result);
    copyModelSpace(engine, source, result, style, true);
    copyModelSpace(engine, destination, result, style, false);
}

} // namespace CompareTest
