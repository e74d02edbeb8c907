/*
 * Lists the named plot styles of a database as pairs of name and object id, taken from the
 * ACAD_PLOTSTYLENAME entry of the named-objects dictionary. The list is empty when there is no
 * database or root dictionary, when the entry is missing or erased, or when the entry opens as
 * neither a dictionary nor a proxy.
 */
#include "PlotStyleNames.h"

#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbProxy.h"
#include "OdResBuf.h"

namespace DrawingRuntime {

std::vector<std::pair<OdString, OdDbObjectId>> plotStyleNames(OdDbDatabase* database)
{
    std::vector<std::pair<OdString, OdDbObjectId>> names;
    if (!database || database->getNamedObjectsDictionaryId().isNull())
        return names;
    OdDbDictionaryPtr root = database->getNamedObjectsDictionaryId().safeOpenObject();
    const OdDbObjectId id = root->getAt(OD_T("ACAD_PLOTSTYLENAME"));
    if (id.isNull() || id.isErased())
        return names;
    OdDbObjectPtr object = id.openObject();
    if (const OdDbDictionary* dictionary = OdDbDictionary::cast(object).get()) {
        for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
            names.emplace_back(it->name(), it->objectId());
    } else if (const OdDbProxyObject* proxy = OdDbProxyObject::cast(object).get()) {
        // Read as a proxy: its entries are the name (3) and handle (350) pairs.
        OdString name;
        // A 3 group sets the pending name, and a 350 group consumes it. A 350 with no name before
        // it is ignored, a second 3 replaces the first, and handles that resolve to no object id
        // are skipped.
        for (const OdResBuf* item = proxy->proxyData().dxfItems.get(); item; item = item->next().get()) {
            if (item->restype() == 3) {
                name = item->getString();
            } else if (item->restype() == 350 && !name.isEmpty()) {
                const OdDbObjectId entry = database->getOdDbObjectId(item->getHandle());
                if (!entry.isNull())
                    names.emplace_back(name, entry);
                name = OdString();
            }
        }
    }
    return names;
}

} // namespace DrawingRuntime
