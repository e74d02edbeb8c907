// The class records of the database layer, registered with the runtime's own.

#include "BuiltInClasses.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbEntity.h"
#include "OdDbFiler.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbProxy.h"
#include "OdDbTables.h"
#include "OdLyLayerFilter.h"
#include "OdResBuf.h"

namespace DrawingRuntime {

namespace {

// Each entry is a class's desc function, called once with its result discarded, so the calls
// happen for what desc itself does. The list keeps every parent ahead of its children: OdDbObject
// before OdDbEntity, OdDbEntity before OdDbCurve, OdDbSymbolTableRecord before
// OdDbBlockTableRecord.
void registerDatabaseClasses()
{
    // Parents first, as the registered chain needs them.
    OdRxClass* (*const records[])() = {
        &OdResBuf::desc, &OdDbFiler::desc, &OdDbDwgFiler::desc, &OdDbDxfFiler::desc, &OdDbDatabase::desc,
        &OdDbObject::desc, &OdDbObjectIterator::desc, &OdDbSymbolTableRecord::desc, &OdDbSymbolTable::desc,
        &OdDbSymbolTableIterator::desc, &OdDbBlockTableRecord::desc, &OdDbBlockTable::desc,
        &OdDbLayerTableRecord::desc, &OdDbLayerTable::desc, &OdDbLinetypeTableRecord::desc,
        &OdDbLinetypeTable::desc, &OdDbTextStyleTableRecord::desc, &OdDbTextStyleTable::desc,
        &OdDbAbstractViewTableRecord::desc, &OdDbViewportTableRecord::desc, &OdDbViewportTable::desc,
        &OdDbViewTableRecord::desc, &OdDbViewTable::desc, &OdDbUCSTableRecord::desc, &OdDbUCSTable::desc,
        &OdDbDimStyleTableRecord::desc, &OdDbDimStyleTable::desc, &OdDbRegAppTableRecord::desc,
        &OdDbRegAppTable::desc, &OdDbDictionary::desc, &OdDbDictionaryIterator::desc, &OdDbXrecord::desc,
        &OdDbPlotSettings::desc, &OdDbLayout::desc, &OdDbMaterial::desc, &OdDbEntity::desc, &OdDbCurve::desc,
        &OdDbProxyObject::desc, &OdDbProxyEntity::desc, &OdHatchPatternManager::desc,
        &OdDbHostAppServices::desc, &OdDbLayerFilter::desc, &OdLyLayerFilter::desc, &OdLyLayerGroup::desc,
        &OdLyLayerFilterManager::desc};
    // Calls run in array order, which is what keeps parents first.
    for (auto record : records)
        record();
}

// Nothing refers to this object by name; it exists for what its constructor does with the Database
// layer and the registration function.
const LayerClasses g_databaseClasses(ClassLayer::Database, &registerDatabaseClasses);

} // namespace

} // namespace DrawingRuntime
