/*
 * Declares a layer record and the layer table that owns such records. The record keeps its on,
 * frozen, locked, plottable, hidden and new-viewport-frozen states as bits of one byte. Its
 * colour, linetype, lineweight, transparency, plot style name, description and material are
 * separate fields. Per viewport overrides live in a vector of entries; each entry names a viewport
 * and carries a byte mask of OverrideFlag bits beside the values those bits can mark. The table is
 * a friend, so its usage scan can write the in-use mark, which has no public setter.
 */
#pragma once

// Layers: each with its colour, linetype, lineweight, transparency, plot style,
// on/frozen/locked/plottable states and description, and per viewport overrides of
// these and of freezing.

#include "OdCmColor.h"
#include "OdDbSymbolTable.h"

#include <vector>

class OdDbLayerTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbLayerTableRecord);

public:
    OdDbLayerTableRecord() = default;

    bool isOff() const;
    void setIsOff(bool off);
    bool isFrozen() const;
    void setIsFrozen(bool frozen);
    bool isLocked() const;
    void setIsLocked(bool locked);
    bool isPlottable() const;
    void setIsPlottable(bool plottable);
    bool isHidden() const;
    void setIsHidden(bool hidden);
    // Frozen in viewports made from now on.
    bool VPDFLT() const;
    void setVPDFLT(bool frozen);
    // The layer is used (current, layer "0" or the layer of an entity); set by the
    // table's generateUsageData.
    bool isInUse() const;

    OdCmColor color() const;
    void setColor(const OdCmColor& color);
    OdInt16 colorIndex() const;
    void setColorIndex(OdInt16 colorIndex);
    OdDbObjectId linetypeObjectId() const;
    void setLinetypeObjectId(const OdDbObjectId& linetypeId);
    OdDb::LineWeight lineWeight() const;
    void setLineWeight(OdDb::LineWeight weight);
    OdCmTransparency transparency() const;
    void setTransparency(const OdCmTransparency& transparency);
    OdString plotStyleName() const;
    void setPlotStyleName(const OdString& name);
    OdString description() const;
    void setDescription(const OdString& description);
    OdDbObjectId materialId() const;
    void setMaterialId(const OdDbObjectId& materialId);

    // Viewport overrides: the getters answer the override of the viewport when there
    // is one, else the layer's own value.
    OdCmColor color(const OdDbObjectId& viewportId, bool* isOverride = nullptr) const;
    void setColor(const OdCmColor& color, const OdDbObjectId& viewportId);
    void removeColorOverride(const OdDbObjectId& viewportId);
    OdDbObjectId linetypeObjectId(const OdDbObjectId& viewportId, bool* isOverride = nullptr) const;
    void setLinetype(const OdDbObjectId& linetypeId, const OdDbObjectId& viewportId);
    void removeLinetypeOverride(const OdDbObjectId& viewportId);
    OdDb::LineWeight lineWeight(const OdDbObjectId& viewportId, bool* isOverride = nullptr) const;
    void setLineWeight(OdDb::LineWeight weight, const OdDbObjectId& viewportId);
    void removeLineWeightOverride(const OdDbObjectId& viewportId);
    OdCmTransparency transparency(const OdDbObjectId& viewportId, bool* isOverride = nullptr) const;
    void setTransparency(const OdCmTransparency& transparency, const OdDbObjectId& viewportId);
    void removeTransparencyOverride(const OdDbObjectId& viewportId);
    OdString plotStyleName(const OdDbObjectId& viewportId, bool* isOverride = nullptr) const;
    void setPlotStyleName(const OdString& name, const OdDbObjectId& viewportId);
    void removePlotStyleOverride(const OdDbObjectId& viewportId);
    bool isFrozenInViewport(const OdDbObjectId& viewportId) const;
    void setFrozenInViewport(const OdDbObjectId& viewportId, bool frozen);
    bool hasOverrides(const OdDbObjectId& viewportId) const;
    bool hasAnyOverrides() const;
    void removeViewportOverrides(const OdDbObjectId& viewportId);
    void removeAllOverrides();

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    // Grants OdDbLayerTable access to private members; this is the only way m_inUse can be
    // written, since the public interface only reads it.
    friend class OdDbLayerTable;
    // Bit values for m_flags, each a distinct power of two so the states combine in one byte.
    // Plottability is kept inverted as kNotPlottable, so a record with m_flags 0 has every one of
    // these bits clear.
    enum Flag : OdUInt8 { kOff = 1, kFrozen = 2, kLocked = 4, kNotPlottable = 8, kHidden = 16, kFrozenInNewViewports = 32 };
    // Bits for ViewportOverride::set; they share the power-of-two layout of Flag but describe a
    // different byte.
    enum OverrideFlag : OdUInt8 {
        kOvColor = 1,
        kOvLinetype = 2,
        kOvLineWeight = 4,
        kOvTransparency = 8,
        kOvPlotStyle = 16,
        kOvFrozen = 32
    };
    // One viewport's override entry. It has no member for freezing, so kOvFrozen is the one bit of
    // set with no value field behind it.
    struct ViewportOverride {
        OdDbObjectId viewport;
        // Starts at 0, so a new entry marks nothing as overridden.
        OdUInt8 set = 0;
        OdCmColor color;
        OdDbObjectId linetype;
        OdDb::LineWeight lineWeight = OdDb::kLnWtByLwDefault;
        OdCmTransparency transparency;
        OdString plotStyleName;
    };
    // findOverride returns a pointer and also takes a flag; overrideFor returns a reference, so
    // its caller always gets an entry to write into.
    const ViewportOverride* findOverride(const OdDbObjectId& viewportId, OdUInt8 flag) const;
    ViewportOverride& overrideFor(const OdDbObjectId& viewportId);
    void clearOverride(const OdDbObjectId& viewportId, OdUInt8 flag);
    void setFlag(Flag flag, bool on);

    OdUInt8 m_flags = 0;
    bool m_inUse = false;
    OdCmColor m_color = OdCmColor::fromIndex(7);
    OdDbObjectId m_linetype;
    OdDb::LineWeight m_lineWeight = OdDb::kLnWtByLwDefault;
    OdCmTransparency m_transparency{OdUInt8(255)};
    OdString m_plotStyleName;
    OdString m_description;
    OdDbObjectId m_material;
    std::vector<ViewportOverride> m_overrides;
};

using OdDbLayerTableRecordPtr = OdSmartPtr<OdDbLayerTableRecord>;

class OdDbLayerTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbLayerTable)

public:
    // Marks the layers in use: the current layer, layer "0" and every layer an entity
    // of any block (erased ones aside) is on.
    void generateUsageData();
};

using OdDbLayerTablePtr = OdSmartPtr<OdDbLayerTable>;
