/*
 * Calls the class-record function of each core runtime class once per process, in a fixed order,
 * then calls registerEntityClasses for the entity classes. The std::call_once guard means a second
 * or concurrent call either waits for the first run to finish or skips the work.
 */
#include "BuiltInClasses.h"

#include "OdDb2dPolyline.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbFiler.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbPoint.h"
#include "OdDbPolyline.h"
#include "OdDbProxy.h"
#include "OdDbSelectionSet.h"
#include "OdDbTables.h"
#include "OdRxDictionary.h"
#include "OdRxModule.h"
#include "OdStreamBuf.h"

#include <mutex>

namespace DrawingRuntime {

void registerBuiltInClasses()
{
    // The flag is a function-local static, so every call in the process shares it. If the lambda
    // throws, the flag stays unset and the next call runs the whole list again from the start.
    static std::once_flag once;
    std::call_once(once, [] {
        // Parents first, as the registered chain needs them.
        OdRxClass* (*const records[])() = {
            &OdRxObject::desc, &OdRxClass::desc, &OdRxDictionary::desc, &OdRxDictionaryIterator::desc,
            &OdRxModule::desc, &OdResBuf::desc, &OdStreamBuf::desc, &OdGiDrawable::desc, &OdDbFiler::desc,
            &OdDbDwgFiler::desc, &OdDbDxfFiler::desc, &OdDbDatabase::desc, &OdDbObject::desc,
            &OdDbObjectIterator::desc, &OdDbSymbolTableRecord::desc, &OdDbSymbolTable::desc,
            &OdDbSymbolTableIterator::desc, &OdDbBlockTableRecord::desc, &OdDbBlockTable::desc,
            &OdDbLayerTableRecord::desc, &OdDbLayerTable::desc, &OdDbLinetypeTableRecord::desc,
            &OdDbLinetypeTable::desc, &OdDbTextStyleTableRecord::desc, &OdDbTextStyleTable::desc,
            &OdDbAbstractViewTableRecord::desc, &OdDbViewportTableRecord::desc, &OdDbViewportTable::desc,
            &OdDbViewTableRecord::desc, &OdDbViewTable::desc, &OdDbUCSTableRecord::desc, &OdDbUCSTable::desc,
            &OdDbDimStyleTableRecord::desc, &OdDbDimStyleTable::desc, &OdDbRegAppTableRecord::desc,
            &OdDbRegAppTable::desc, &OdDbDictionary::desc, &OdDbDictionaryIterator::desc, &OdDbXrecord::desc,
            &OdDbPlotSettings::desc, &OdDbLayout::desc, &OdDbMaterial::desc, &OdDbEntity::desc, &OdDbCurve::desc,
            &OdDbLine::desc, &OdDbPoint::desc, &OdDbPolyline::desc, &OdDbVertex::desc, &OdDb2dVertex::desc,
            &OdDb2dPolyline::desc, &OdDbProxyObject::desc, &OdDbProxyEntity::desc, &OdDbSelectionSet::desc,
            &OdDbSelectionSetIterator::desc, &OdHatchPatternManager::desc, &OdDbHostAppServices::desc};
        // Each function is called only for its side effect, and the class pointer it returns is
        // dropped.
        for (auto record : records)
            record();
        // Runs inside the same once-guard and after every core record, including OdDbEntity and
        // OdDbCurve, have been called.
        registerEntityClasses();
    });
}

} // namespace DrawingRuntime
