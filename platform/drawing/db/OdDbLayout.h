/*
 * Declares plot settings (a name, a model flag and a media name) and the layout built on them. The
 * layout adds its own name, a tab order and a block id. It also holds viewport ids with the active
 * one, limits, extents, an insertion base, two flags and a thumbnail. Its serializers run the plot
 * settings ones first, so its stored data begins with those three fields.
 */
#pragma once

// Plot settings and layouts. A layout is the model space or a sheet of paper
// space: its name and tab, its block, its viewports, limits and extents.

#include "OdDbMaterial.h"
#include "OdDbObject.h"
#include "OdGeExtents3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"

class OdDbPlotSettings : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbPlotSettings);

public:
    OdDbPlotSettings() = default;
    OdString getPlotSettingsName() const;
    void setPlotSettingsName(const OdString& name);
    bool modelType() const;
    void setModelType(bool model);
    OdString getCanonicalMediaName() const;
    void setCanonicalMediaName(const OdString& name);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdString m_name;
    bool m_model = false;
    OdString m_media;
};

class OdDbLayout : public OdDbPlotSettings {
    DRX_DECLARE_MEMBERS(OdDbLayout);

public:
    OdDbLayout() = default;
    OdString getLayoutName() const;
    void setLayoutName(const OdString& name);
    int getTabOrder() const;
    void setTabOrder(int order);
    OdDbObjectId getBlockTableRecordId() const;
    void setBlockTableRecordId(const OdDbObjectId& blockId);
    OdDbObjectIdArray getViewportArray() const;
    void setViewportArray(const OdDbObjectIdArray& viewports);
    // Unlike setViewportArray, this skips an id the array already holds.
    void addViewport(const OdDbObjectId& viewportId);
    OdDbObjectId activeViewportId() const;
    void setActiveViewportId(const OdDbObjectId& viewportId);
    OdGePoint2d getLIMMIN() const;
    OdGePoint2d getLIMMAX() const;
    void setLIMMIN(const OdGePoint2d& point);
    void setLIMMAX(const OdGePoint2d& point);
    OdGePoint3d getEXTMIN() const;
    OdGePoint3d getEXTMAX() const;
    void setEXTMIN(const OdGePoint3d& point);
    void setEXTMAX(const OdGePoint3d& point);
    // The stored extents; eInvalidExtents while they are empty.
    OdResult getGeomExtents(OdGeExtents3d& extents) const;
    bool getPSLTSCALE() const;
    void setPSLTSCALE(bool on);
    bool getLIMCHECK() const;
    void setLIMCHECK(bool on);
    OdGePoint3d getINSBASE() const;
    void setINSBASE(const OdGePoint3d& point);
    // The tab's preview picture as stored bytes; null and 0 empty it.
    OdUInt8Array getThumbnailBitmap() const;
    void setThumbnailBitmap(const void* bitmap, OdUInt32 size);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    // Separate from OdDbPlotSettings::m_name. getLayoutName and getPlotSettingsName read different
    // strings, and both are stored.
    OdString m_name;
    int m_tabOrder = 0;
    OdDbObjectId m_block;
    OdDbObjectIdArray m_viewports;
    OdDbObjectId m_activeViewport;
    OdGePoint2d m_limmin{0.0, 0.0};
    // A new layout's limits run from 0,0 to 12,9, with limit checking off.
    OdGePoint2d m_limmax{12.0, 9.0};
    // Min above max on every axis marks the extents as empty. getGeomExtents reports
    // eInvalidExtents until setEXTMIN and setEXTMAX give a min that is not above the max.
    OdGePoint3d m_extmin{1.0e20, 1.0e20, 1.0e20};
    OdGePoint3d m_extmax{-1.0e20, -1.0e20, -1.0e20};
    bool m_psltscale = true;
    bool m_limcheck = false;
    OdGePoint3d m_insbase;
    // Raw bytes as given to setThumbnailBitmap; empty when none was set.
    OdUInt8Array m_thumbnail;
};

using OdDbPlotSettingsPtr = OdSmartPtr<OdDbPlotSettings>;
using OdDbLayoutPtr = OdSmartPtr<OdDbLayout>;
