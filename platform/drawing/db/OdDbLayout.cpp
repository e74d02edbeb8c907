/*
 * Implements plot settings and layouts. Plain accessors are produced by DB_PROPERTY, while the
 * thumbnail, viewport list and extents have hand-written methods. Serialization runs the base
 * class first and then handles each of the class's own fields in a fixed order. dwgInFields reads
 * back in exactly the order dwgOutFields writes, so a field added to one must be added at the same
 * place in the other. Variable-length data (viewport ids, thumbnail bytes) is preceded by its
 * count.
 */
#include "OdDbLayout.h"

#include "DbProperty.h"

#include <algorithm>

DRX_DEFINE_DB_CLASS(OdDbPlotSettings, OdDbObject, OD_T("PLOTSETTINGS"))
DRX_DEFINE_DB_CLASS(OdDbLayout, OdDbPlotSettings, OD_T("LAYOUT"))

DB_PROPERTY(OdDbPlotSettings, OdString, getPlotSettingsName, setPlotSettingsName, const OdString&, m_name)
DB_PROPERTY(OdDbPlotSettings, bool, modelType, setModelType, bool, m_model)
DB_PROPERTY(OdDbPlotSettings, OdString, getCanonicalMediaName, setCanonicalMediaName, const OdString&, m_media)

void OdDbPlotSettings::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbObject::dwgOutFields(filer);
    filer->wrString(m_name);
    filer->wrBool(m_model);
    filer->wrString(m_media);
}

OdResult OdDbPlotSettings::dwgInFields(OdDbDwgFiler* filer)
{
    // A failing base read is returned at once, leaving this object's own fields as they were.
    const OdResult base = OdDbObject::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_name = filer->rdString();
    m_model = filer->rdBool();
    m_media = filer->rdString();
    return eOk;
}

DB_PROPERTY(OdDbLayout, OdString, getLayoutName, setLayoutName, const OdString&, m_name)
DB_PROPERTY(OdDbLayout, int, getTabOrder, setTabOrder, int, m_tabOrder)
DB_PROPERTY(OdDbLayout, OdDbObjectId, getBlockTableRecordId, setBlockTableRecordId, const OdDbObjectId&, m_block)
DB_PROPERTY(OdDbLayout, OdDbObjectIdArray, getViewportArray, setViewportArray, const OdDbObjectIdArray&, m_viewports)
DB_PROPERTY(OdDbLayout, OdDbObjectId, activeViewportId, setActiveViewportId, const OdDbObjectId&, m_activeViewport)
DB_PROPERTY(OdDbLayout, OdGePoint2d, getLIMMIN, setLIMMIN, const OdGePoint2d&, m_limmin)
DB_PROPERTY(OdDbLayout, OdGePoint2d, getLIMMAX, setLIMMAX, const OdGePoint2d&, m_limmax)
DB_PROPERTY(OdDbLayout, OdGePoint3d, getEXTMIN, setEXTMIN, const OdGePoint3d&, m_extmin)
DB_PROPERTY(OdDbLayout, OdGePoint3d, getEXTMAX, setEXTMAX, const OdGePoint3d&, m_extmax)
DB_PROPERTY(OdDbLayout, bool, getPSLTSCALE, setPSLTSCALE, bool, m_psltscale)
DB_PROPERTY(OdDbLayout, bool, getLIMCHECK, setLIMCHECK, bool, m_limcheck)
DB_PROPERTY(OdDbLayout, OdGePoint3d, getINSBASE, setINSBASE, const OdGePoint3d&, m_insbase)

OdUInt8Array OdDbLayout::getThumbnailBitmap() const
{
    assertReadEnabled();
    return m_thumbnail;
}

void OdDbLayout::setThumbnailBitmap(const void* bitmap, OdUInt32 size)
{
    assertWriteEnabled();
    OdUInt8Array bytes;
    // A null pointer or a zero size leaves bytes empty, so either one clears the thumbnail;
    // setThumbnailBitmap(nullptr, 40) stores nothing.
    if (bitmap && size > 0) {
        const OdUInt8* first = static_cast<const OdUInt8*>(bitmap);
        bytes.resize(size);
        std::copy(first, first + size, bytes.begin());
    }
    m_thumbnail = bytes;
}

void OdDbLayout::addViewport(const OdDbObjectId& viewportId)
{
    assertWriteEnabled();
    // Adding an id that is already present changes nothing, so the array keeps each id once, in
    // order of first addition.
    if (!m_viewports.contains(viewportId))
        m_viewports.append(viewportId);
}

OdResult OdDbLayout::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    // Checked per axis. The default extents (min at 1e20, max at -1e20) fail on x, so a layout
    // whose extents were never set reports eInvalidExtents. A point box with min equal to max
    // passes.
    if (m_extmin.x > m_extmax.x || m_extmin.y > m_extmax.y || m_extmin.z > m_extmax.z)
        return eInvalidExtents;
    extents.set(m_extmin, m_extmax);
    return eOk;
}

void OdDbLayout::dwgOutFields(OdDbDwgFiler* filer) const
{
    OdDbPlotSettings::dwgOutFields(filer);
    filer->wrString(m_name);
    filer->wrInt32(m_tabOrder);
    filer->wrSoftPointerId(m_block);
    // The count goes first so dwgInFields knows how many soft pointer ids to read.
    filer->wrCount(m_viewports.size());
    for (const OdDbObjectId& id : m_viewports)
        filer->wrSoftPointerId(id);
    filer->wrSoftPointerId(m_activeViewport);
    filer->wrPoint2d(m_limmin);
    filer->wrPoint2d(m_limmax);
    filer->wrPoint3d(m_extmin);
    filer->wrPoint3d(m_extmax);
    filer->wrBool(m_psltscale);
    filer->wrBool(m_limcheck);
    filer->wrPoint3d(m_insbase);
    filer->wrCount(m_thumbnail.size());
    filer->wrBytes(m_thumbnail.asArrayPtr(), m_thumbnail.size());
}

OdResult OdDbLayout::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbPlotSettings::dwgInFields(filer);
    if (base != eOk)
        return base;
    m_name = filer->rdString();
    m_tabOrder = filer->rdInt32();
    m_block = filer->rdSoftPointerId();
    const OdUInt32 count = filer->rdCount(8);
    // Ids are gathered in a local array and assigned whole, so the read replaces any ids held
    // before instead of appending to them.
    OdDbObjectIdArray viewports;
    viewports.reserve(count);
    for (OdUInt32 i = 0; i < count; ++i)
        viewports.append(filer->rdSoftPointerId());
    m_viewports = viewports;
    m_activeViewport = filer->rdSoftPointerId();
    m_limmin = filer->rdPoint2d();
    m_limmax = filer->rdPoint2d();
    m_extmin = filer->rdPoint3d();
    m_extmax = filer->rdPoint3d();
    m_psltscale = filer->rdBool();
    m_limcheck = filer->rdBool();
    m_insbase = filer->rdPoint3d();
    const OdUInt32 size = filer->rdCount(1);
    OdUInt8Array thumbnail;
    // The array is sized to the stored count before rdBytes fills it in place; a count of 0 yields
    // an empty thumbnail.
    thumbnail.resize(size);
    filer->rdBytes(thumbnail.asArrayPtr(), size);
    m_thumbnail = thumbnail;
    return eOk;
}
