#pragma once

// A reference to a block: the block's entities placed at a position, scaled,
// rotated in the plane of the normal; it owns its attributes. The array form
// repeats the block in rows and columns.

#include "OdDbAttribute.h"
#include "OdDbEntity.h"
#include "OdDbObjectIterator.h"

#include <memory>

class OdDbBlockReference : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbBlockReference);

public:
    OdDbBlockReference();
    ~OdDbBlockReference() override;

    // The block definition; a block named by a file before it was read is looked
    // up by its name when first asked for.
    OdDbObjectId blockTableRecord() const;
    void setBlockTableRecord(const OdDbObjectId& blockId);
    // The name a file gave for a block that the drawing does not have (empty when
    // the block is there): such a reference is kept and draws nothing.
    OdString missingBlockName() const;
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    OdGeVector3d scaleFactors() const;
    // Throws OdError(eInvalidInput) for a zero or non-finite factor.
    void setScaleFactors(const OdGeVector3d& scale);
    double rotation() const;
    void setRotation(double angle);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    // From the block's coordinates (relative to its origin) to the world.
    OdGeMatrix3d blockTransform() const;
    // Sets position, scale, rotation and normal from a transformation; throws
    // OdError(eInvalidInput) for one that is not a placement with scaling.
    void setBlockTransform(const OdGeMatrix3d& transform);

    OdDbObjectId appendAttribute(OdDbAttribute* attribute);
    OdDbObjectIteratorPtr attributeIterator() const;

    // An entity of the definition (or of a reference nested in it, down the path)
    // as a copy placed where this reference draws it; a part of it when the path
    // names one.
    OdDbEntityPtr subentPtr(const OdDbFullSubentPath& path) const override;
    OdResult explode(OdRxObjectPtrArray& entitySet) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // The block's entities placed, each entity's box through the transform; a
    // block that (through others) references itself is counted once.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                               const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                               OdGePoint3dArray& snapPoints) const override;
    OdResult subErase(bool erasing) override;
    void subAddedToDatabase() override;
    void copyFrom(const OdRxObject* source) override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

protected:
    // The array part of the array form (none here).
    virtual void dxfOutArray(OdDbDxfFiler*) const {}
    virtual bool dxfInArrayGroup(OdDbDxfFiler*, int) { return false; }
    // Extents of one placement of the block, moved by offset (block coordinates).
    OdResult placedExtents(OdGeExtents3d& extents, const OdGeMatrix3d& transform) const;

private:
    struct Owned;
    std::unique_ptr<Owned> m_attributes;
    mutable OdDbObjectId m_block;
    OdString m_blockName; // named by a file, not found yet
    OdGePoint3d m_position;
    OdGeVector3d m_scale{1.0, 1.0, 1.0};
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    double m_rotation = 0.0;
};

using OdDbBlockReferencePtr = OdSmartPtr<OdDbBlockReference>;

class OdDbMInsertBlock : public OdDbBlockReference {
    DRX_DECLARE_MEMBERS(OdDbMInsertBlock);

public:
    OdDbMInsertBlock() = default;
    OdUInt16 columns() const;
    // Throws OdError(eInvalidInput) for zero.
    void setColumns(OdUInt16 columns);
    OdUInt16 rows() const;
    void setRows(OdUInt16 rows);
    double columnSpacing() const;
    void setColumnSpacing(double spacing);
    double rowSpacing() const;
    void setRowSpacing(double spacing);

    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    // The definition's entities once per row and column.
    OdResult explode(OdRxObjectPtrArray& entitySet) const override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

protected:
    void dxfOutArray(OdDbDxfFiler* filer) const override;
    bool dxfInArrayGroup(OdDbDxfFiler* filer, int groupCode) override;

private:
    OdUInt16 m_columns = 1;
    OdUInt16 m_rows = 1;
    double m_columnSpacing = 0.0;
    double m_rowSpacing = 0.0;
};

using OdDbMInsertBlockPtr = OdSmartPtr<OdDbMInsertBlock>;
