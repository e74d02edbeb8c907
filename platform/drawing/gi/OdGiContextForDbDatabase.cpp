/*
 * Supplies the default context lookups (opening a drawable from its id, lineweight display from
 * the drawing's LWDISPLAY) and a database context that keeps a plain pointer and, when asked, also
 * a reference-holding pointer to the same database.
 */
#include "OdGiContextForDbDatabase.h"

#include "OdDbObject.h"

OdGiDrawablePtr OdGiContext::openDrawable(OdDbStub* id)
{
    if (!id)
        return OdGiDrawablePtr();
    OdDbObjectPtr object = OdDbObjectId(id).openObject();
    return OdGiDrawablePtr(object.get());
}

bool OdGiContext::isLineWeightDisplayOn() const
{
    const OdDbDatabase* db = database();
    return db && db->getLWDISPLAY();
}

OdString OdGiContext::textFontFamily() const
{
    return OdString();
}

OdGiContextForDbDatabase::~OdGiContextForDbDatabase() = default;

void OdGiContextForDbDatabase::setDatabase(OdDbDatabase* database, bool holdReference)
{
    m_database = database;
    // Without holdReference the held pointer is cleared, so the database must outlive this
    // context.
    m_heldDatabase = holdReference ? OdDbDatabasePtr(database) : OdDbDatabasePtr();
}

bool OdGiContextForDbDatabase::isLineWeightDisplayOn() const
{
    return m_database && m_database->getLWDISPLAY();
}
