#pragma once

// Entities: database objects with graphics and the common display properties
// (layer, colour, linetype and its scale, lineweight, visibility, transparency,
// plot style, material) and a highlight state that is not filed.

#include "OdCmColor.h"
#include "OdDbObject.h"
#include "OdDbOsnapMode.h"
#include "OdDbSubentId.h"
#include "OdGeArrays.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"

#include <memory>
#include <vector>

using OdRxObjectPtrArray = OdArray<OdRxObjectPtr>;

namespace OdDb {
enum DragStat { kDragStart = 0, kDragEnd = 1, kDragAbort = 2 };
}

class OdDbEntity : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbEntity);

public:
    OdString layer() const;
    OdDbObjectId layerId() const;
    // By name the layer must exist in the entity's database (OdError(eKeyNotFound)).
    void setLayer(const OdString& layerName);
    void setLayer(const OdDbObjectId& layerId);
    // With doSubents, an entity made of entities of its own (a dimension's block)
    // puts them on the layer too.
    void setLayer(const OdDbObjectId& layerId, bool doSubents);

    OdCmColor color() const;
    void setColor(const OdCmColor& color);
    // With doSubents, an entity made of entities of its own passes the colour on.
    void setColor(const OdCmColor& color, bool doSubents);
    OdInt16 colorIndex() const;
    void setColorIndex(OdInt16 colorIndex);

    OdString linetype() const;
    OdDbObjectId linetypeId() const;
    void setLinetype(const OdString& linetypeName);
    void setLinetype(const OdDbObjectId& linetypeId);
    double linetypeScale() const;
    void setLinetypeScale(double scale);

    OdDb::LineWeight lineWeight() const;
    void setLineWeight(OdDb::LineWeight weight);
    void setLineWeight(OdDb::LineWeight weight, bool doSubents)
    {
        static_cast<void>(doSubents);
        setLineWeight(weight);
    }
    OdDb::Visibility visibility() const;
    void setVisibility(OdDb::Visibility visibility);
    OdCmTransparency transparency() const;
    void setTransparency(const OdCmTransparency& transparency);
    OdString plotStyleName() const;
    void setPlotStyleName(const OdString& name);
    OdDbObjectId materialId() const;
    void setMaterial(const OdDbObjectId& materialId);
    // The material by name: the entry of the database's material dictionary (letter
    // case aside); setMaterial gives eKeyNotFound, and changes nothing, for a name
    // the dictionary lacks, eNoDatabase outside a database.
    OdString material() const;
    OdResult setMaterial(const OdString& materialName);
    // The colour object (a book colour) the colour came from; null for none. Filed
    // in undo and copies only: the exchange format names such colours instead.
    OdDbObjectId colorId() const;
    void setColorId(const OdDbObjectId& colorId);
    // Hidden for the moment, on top of the visibility (not filed in drawing files).
    OdDb::Visibility temporaryVisibility() const;
    void setTemporaryVisibility(OdDb::Visibility visibility);
    // Whether the entity casts and receives shadows (both by default).
    bool castShadows() const;
    void setCastShadows(bool cast);
    bool receiveShadows() const;
    void setReceiveShadows(bool receive);

    // Highlighting is a display state: it needs no write access and is not filed.
    void highlight(bool on = true);
    // Highlights (or not) the part a path names: an edge of this entity (by its
    // marker) alone; a path without a part, the whole entity.
    void highlight(bool on, const OdDbFullSubentPath& path);
    // The markers of the parts highlighted alone (not filed).
    const std::vector<OdGsMarker>& highlightedMarkers() const;
    // The nested entities (of a block reference) highlighted alone, by the last id
    // of their paths (not filed).
    const std::vector<OdDbStub*>& highlightedParts() const;
    void unhighlight() { highlight(false); }
    bool isHighlighted() const;

    // Takes layer, colour, linetype and scale, lineweight, visibility, transparency,
    // plot style and material from the other entity.
    void setPropertiesFrom(const OdDbEntity* other);
    // The current values of the database (its own when none is given): current
    // layer, colour, linetype and scale, lineweight; visible, opaque by layer.
    void setDatabaseDefaults(OdDbDatabase* database = nullptr);
    // The same for properties not set yet (a null layer or linetype), as an entity
    // gets when it is appended to a block.
    void setDatabaseDefaultsWhereUnset(OdDbDatabase* database);

    // Geometry. The base has none: transformBy answers eNotApplicable and
    // getGeomExtents eInvalidExtents.
    virtual OdResult transformBy(const OdGeMatrix3d& transform);
    // Appends the simpler entities this one is made of, new and in no database, to
    // the set: eNotApplicable for a kind that cannot be exploded. A failure leaves
    // the set as it was (no part of a result).
    virtual OdResult explode(OdRxObjectPtrArray& entitySet) const;
    // The part a path names as an entity of its own (new, in no database): null
    // when the entity has no such part.
    virtual OdSmartPtr<OdDbEntity> subentPtr(const OdDbFullSubentPath& path) const;
    // Moves the parts the paths name; eNotApplicable for an entity without parts.
    virtual OdResult transformSubentPathsBy(const OdDbFullSubentPathArray& paths, const OdGeMatrix3d& transform);
    // Told when a drag of the entity starts, ends or is aborted; nothing by default.
    virtual void dragStatus(OdDb::DragStat status);
    virtual OdResult getGeomExtents(OdGeExtents3d& extents) const;

    // Object snap points of one kind, appended to snapPoints. Points are in the
    // coordinates of the block the entity lies in (the world for model and paper
    // space), and so are the cursor (pickPoint) and the previous point (lastPoint);
    // worldToEye is the view's, for points that depend on the direction of view.
    // The marker names the part that was picked (a polyline's segment; 0 or less
    // for the whole entity). eNotApplicable for entities without snap points,
    // eInvalidInput for a kind outside 1..10; a kind the entity has no points of
    // here gives eOk and nothing.
    OdResult getOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                            const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                            OdGePoint3dArray& snapPoints) const
    {
        return subGetOsnapPoints(mode, marker, pickPoint, lastPoint, worldToEye, snapPoints);
    }
    virtual OdResult subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                                       const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                       OdGePoint3dArray& snapPoints) const;

    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    // The common part ("AcDbEntity"): layer, linetype, colour, lineweight, scale,
    // visibility, transparency, material. Layer and linetype go by name.
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

protected:
    OdDbEntity() = default;
    // Takes one item of the common part when its group belongs there (files
    // without markers may put such groups after the entity's own).
    bool dxfInEntityGroup(OdDbDxfFiler* filer, int groupCode);
    // The entities this one is made of get the colour or the layer (nothing by default).
    virtual void setSubentsColor(const OdCmColor& color);
    virtual void setSubentsLayer(const OdDbObjectId& layerId);

private:
    // What few entities have: a book colour's object, a plot style by name, parts
    // highlighted alone. Made on first use, so that a drawing of many entities
    // does not carry them in each.
    struct Rare {
        OdDbObjectId colorId;
        OdString plotStyleName;
        std::vector<OdGsMarker> highlightedMarkers;
        std::vector<OdDbStub*> highlightedParts;
    };
    Rare& rare();
    // Drops the rare part once it holds nothing.
    void dropRareIfEmpty();
    void setFlag(OdUInt8 flag, bool on);

    enum Flag : OdUInt8 { kInvisible = 1, kHighlighted = 2, kTemporaryInvisible = 4, kNoCastShadows = 8,
                          kNoReceiveShadows = 16 };
    // The flags that undo and copies keep (highlighting is display state).
    static constexpr OdUInt8 kFiledFlags = kInvisible | kTemporaryInvisible | kNoCastShadows | kNoReceiveShadows;

    OdDbObjectId m_layer;
    OdDbObjectId m_linetype;
    OdDbObjectId m_material;
    OdCmColor m_color;
    OdCmTransparency m_transparency;
    OdInt16 m_lineWeight = OdDb::kLnWtByLayer;
    double m_linetypeScale = 1.0;
    std::unique_ptr<Rare> m_rare;
};

using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;

// Curves: entities with a start and an end.
class OdDbCurve : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbCurve);

public:
    virtual bool isClosed() const { return false; }
    virtual OdResult getStartPoint(OdGePoint3d& point) const = 0;
    virtual OdResult getEndPoint(OdGePoint3d& point) const = 0;

protected:
    OdDbCurve() = default;
};

using OdDbCurvePtr = OdSmartPtr<OdDbCurve>;
