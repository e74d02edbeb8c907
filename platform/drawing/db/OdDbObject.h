#pragma once

// The base of every database object. A database-resident object is owned by its
// database (through its stub) and opened by id; it closes when the last pointer
// from an open goes away. Objects outside a database are plain reference-counted
// objects and always writable.

#include "OdDbFiler.h"
#include "OdDbObjectId.h"
#include "OdGiDrawable.h"
#include "OdResBuf.h"

#include <atomic>
#include <memory>

class OdDbDatabase;
class OdDbDwgFiler;
class OdDbDxfFiler;

namespace DrawingRuntime {
struct ObjectExtras;
class DatabaseImpl;
}

class OdDbObject : public OdGiDrawable {
    DRX_DECLARE_MEMBERS(OdDbObject);

public:
    ~OdDbObject() override;

    // Counting is the object's own: a resident object closes when only its
    // database's reference is left. Classes must not add another count.
    void addRef() final;
    void release() final;
    long numRefs() const final;

    OdDbObjectId objectId() const;
    OdDbObjectId ownerId() const { return m_owner; }
    void setOwnerId(const OdDbObjectId& ownerId);
    OdDbDatabase* database() const;
    OdDbHandle getDbHandle() const;
    // Resident in a database.
    bool isDBRO() const { return m_stub != nullptr; }
    bool isPersistent() const override { return isDBRO(); }
    OdDbStub* id() const override { return m_stub; }

    OdDb::OpenMode openMode() const;
    bool isReadEnabled() const;
    bool isWriteEnabled() const;
    bool isNotifyEnabled() const;
    bool isErased() const;
    // Throw OdError(eNotOpenForRead / eNotOpenForWrite) when the object is not open
    // so; objects outside a database pass.
    void assertReadEnabled() const;
    void assertWriteEnabled();
    void assertNotifyEnabled() const;
    void upgradeOpen();
    void downgradeOpen();

    // Erases (or with false unerases) the object; the object must be open for write.
    OdResult erase(bool erasing = true);

    // Extension dictionary and extended data.
    OdDbObjectId extensionDictionary() const;
    void createExtensionDictionary();
    // Extended data of one application, or all of it for an empty name; null when none.
    OdResBufPtr xData(const OdString& regappName = OdString()) const;
    // Replaces the extended data of the applications the chain names (each starts with
    // a group 1001 item); an application with no items after its name loses its data.
    void setXData(const OdResBuf* xdata);

    // Filing. dwgIn/dxfIn read the fields and may refuse them with a result; the
    // object stays open for write while it reads.
    OdResult dwgIn(OdDbDwgFiler* filer);
    void dwgOut(OdDbDwgFiler* filer) const;
    OdResult dxfIn(OdDbDxfFiler* filer);
    void dxfOut(OdDbDxfFiler* filer) const;
    virtual OdResult dwgInFields(OdDbDwgFiler* filer);
    virtual void dwgOutFields(OdDbDwgFiler* filer) const;
    virtual OdResult dxfInFields(OdDbDxfFiler* filer);
    virtual void dxfOutFields(OdDbDxfFiler* filer) const;

    // A copy of the object's fields, not in a database, through a copy filer.
    OdRxObjectPtr clone() const override;
    void copyFrom(const OdRxObject* source) override;


    // Called when the object's last open closes, and after the object joined a database.
    virtual void subClose();
    virtual void subAddedToDatabase();
    virtual OdResult subErase(bool erasing);

protected:
    OdDbObject();

private:
    friend class OdDbDatabase;
    friend class OdDbObjectId;
    friend class DrawingRuntime::DatabaseImpl;

    // Opens the object (called by ids); records the undo state of a first write open.
    void open(OdDb::OpenMode mode);
    void close();
    DrawingRuntime::ObjectExtras& extras();

    std::atomic<OdInt32> m_refs{1};
    OdInt8 m_openMode = OdDb::kNotOpen;
    OdUInt8 m_flags = 0;

protected:
    // Flags of a derived class, in the room the base's own fields leave: an entity
    // keeps its display flags here and stays a few bytes smaller.
    OdUInt8 m_classFlags = 0;

private:
    OdDbStub* m_stub = nullptr;
    OdDbObjectId m_owner;
    std::unique_ptr<DrawingRuntime::ObjectExtras> m_extras;
};

// Run-time members of a database class made with new (its count is the object's own).
#define DRX_DEFINE_DB_CLASS(ClassName, ParentName, DxfName)                                                            \
    OdRxObjectPtr ClassName::pseudoConstructor() { return OdRxObjectPtr(new ClassName, kOdRxObjAttach); }              \
    DRX_DEFINE_MEMBERS_EX(ClassName, ParentName, &ClassName::pseudoConstructor, 0, 0, 0, DxfName, OD_T(""))
