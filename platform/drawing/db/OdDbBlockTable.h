#pragma once

// Blocks: the model space, the paper spaces and block definitions, each a record
// of the block table holding its entities in order.

#include "OdDbObjectIterator.h"
#include "OdDbSymbolTable.h"
#include "OdGeExtents3d.h"
#include "OdGePoint3d.h"

class OdDbEntity;

class OdDbBlockTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbBlockTableRecord);

public:
    OdDbBlockTableRecord() = default;

    // Adds the entity to the database and to this block, which must be open for write
    // and resident. Properties the entity has not set take the database's defaults.
    OdDbObjectId appendOdDbEntity(OdDbEntity* entity);
    OdDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;
    OdUInt32 numEntities(bool countErased = false) const;

    OdDbObjectId getLayoutId() const;
    void setLayoutId(const OdDbObjectId& layoutId);
    bool isLayout() const;
    OdGePoint3d origin() const;
    void setOrigin(const OdGePoint3d& origin);
    OdString comments() const;
    void setComments(const OdString& comments);
    // The box of its entities' geometry (viewports left out: they are windows onto
    // the drawing, not part of it); eInvalidExtents when none has extents.
    OdResult getGeomExtents(OdGeExtents3d& extents) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    std::vector<OdDbObjectId> m_entities;
    OdDbObjectId m_layout;
    OdGePoint3d m_origin;
    OdString m_comments;
};

using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;

class OdDbBlockTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbBlockTable)
};

using OdDbBlockTablePtr = OdSmartPtr<OdDbBlockTable>;
