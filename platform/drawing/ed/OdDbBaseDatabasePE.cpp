#include "OdDbBaseDatabasePE.h"

#include "BuiltInClasses.h"
#include "DatabaseImpl.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "OdUnitsFormatter.h"

DRX_DEFINE_CONCRETE(OdDbBaseDatabasePE, OdRxObject, OD_T(""))

OdUnitsFormatter& OdDbBaseDatabasePE::formatter(OdRxObject* database) const
{
    if (!database)
        throw OdError(eNullObjectPointer);
    OdDbDatabase* db = OdDbDatabase::cast(database).get();
    if (!db)
        throw OdError_NotThatKindOfClass(database->isA(), OdDbDatabase::desc());
    return db->formatter();
}

// Defined with the formatter, which lives above the database layer: each database
// makes its own on first use and keeps it as long as it lives.
OdDbUnitsFormatter& OdDbDatabase::formatter()
{
    OdRxObjectPtr& slot = impl().m_formatter;
    if (slot.isNull())
        slot = OdDbUnitsFormatter::createObject();
    return *static_cast<OdDbUnitsFormatter*>(slot.get());
}

namespace DrawingRuntime {
namespace {

void registerEditorClasses()
{
    OdDbBaseDatabasePE::desc();
    static OdStaticRxObject<OdDbBaseDatabasePE> extension;
    OdDbDatabase::desc()->addX(OdDbBaseDatabasePE::desc(), &extension);
}

const LayerClasses g_editorClasses(ClassLayer::Editor, &registerEditorClasses);

} // namespace
} // namespace DrawingRuntime
