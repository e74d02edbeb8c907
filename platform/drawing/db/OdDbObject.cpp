/*
 * Implements the base database object: its own reference count, the open state that the assert
 * checks read, erasing, the extension dictionary, extended data and filing. An object without a
 * stub passes every open check and is treated as writable, while a resident object's open mode is
 * set by `open` from ids and reset by `close`, which `release` triggers when only the database's
 * reference remains. Extended data is one result-buffer chain grouped by application-name items,
 * read per application by `xData` and rebuilt by `setXData`. `clone` and `copyFrom` send the
 * fields through a memory copy filer with `dwgOut` and `dwgIn`, so a subclass copies whatever its
 * `dwgOutFields`/`dwgInFields` pair files.
 */
#include "OdDbObject.h"

#include "DatabaseImpl.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "ObjectChangeNotifier.h"

#include <algorithm>

DRX_DEFINE_ABSTRACT(OdDbObject, OdGiDrawable)

OdDbObject::OdDbObject() = default;

OdDbObject::~OdDbObject() = default;

void OdDbObject::addRef()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
}

void OdDbObject::release()
{
    // `fetch_sub` returns the count before the decrement, so one is subtracted to get the count
    // left; acquire-release ordering lets the thread that deletes see the other threads' writes to
    // the object.
    const OdInt32 left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
        delete this;
        return;
    }
    // Only the database's reference is left: the last open has ended.
    if (left == 1 && m_stub && m_openMode != OdDb::kNotOpen)
        close();
}

long OdDbObject::numRefs() const
{
    return m_refs.load(std::memory_order_relaxed);
}

OdDbObjectId OdDbObject::objectId() const
{
    return OdDbObjectId(m_stub);
}

void OdDbObject::setOwnerId(const OdDbObjectId& ownerId)
{
    assertWriteEnabled();
    m_owner = ownerId;
}

OdDbDatabase* OdDbObject::database() const
{
    return m_stub ? m_stub->database : nullptr;
}

OdDbHandle OdDbObject::getDbHandle() const
{
    return m_stub ? OdDbHandle(m_stub->handle) : OdDbHandle();
}

OdDb::OpenMode OdDbObject::openMode() const
{
    // An object outside a database reports `kForWrite`, which agrees with `isWriteEnabled`
    // treating it as always writable.
    return m_stub ? static_cast<OdDb::OpenMode>(m_openMode) : OdDb::kForWrite;
}

bool OdDbObject::isReadEnabled() const
{
    return !m_stub || m_openMode != OdDb::kNotOpen;
}

bool OdDbObject::isWriteEnabled() const
{
    return !m_stub || m_openMode == OdDb::kForWrite;
}

bool OdDbObject::isNotifyEnabled() const
{
    return !m_stub || m_openMode == OdDb::kForNotify || m_openMode == OdDb::kForWrite;
}

bool OdDbObject::isErased() const
{
    return m_stub && m_stub->erased();
}

void OdDbObject::assertReadEnabled() const
{
    if (!isReadEnabled())
        throw OdError(eNotOpenForRead);
}

void OdDbObject::assertWriteEnabled()
{
    if (!isWriteEnabled())
        throw OdError(eNotOpenForWrite);
}

void OdDbObject::assertNotifyEnabled() const
{
    // A read-only open fails here with the same `eNotOpenForWrite` error that `assertWriteEnabled`
    // throws.
    if (!isNotifyEnabled())
        throw OdError(eNotOpenForWrite);
}

void OdDbObject::open(OdDb::OpenMode mode)
{
    // A write open always takes over, even from a read or notify open; a read or notify open sets
    // the mode only when the object is not open, so it never lowers an existing write open.
    if (mode == OdDb::kForWrite) {
        m_openMode = OdDb::kForWrite;
        if (m_stub && m_stub->database)
            m_stub->database->impl().noteWriteOpen(this);
        // Whatever changes now is drawn again at the next update of a view.
        if (m_stub)
            DrawingRuntime::notifyObjectChanged(m_stub);
    } else if (m_openMode == OdDb::kNotOpen) {
        m_openMode = static_cast<OdInt8>(mode);
    }
}

void OdDbObject::close()
{
    // The mode is reset before `subClose` runs, so inside that hook the assert checks of a
    // resident object throw.
    m_openMode = OdDb::kNotOpen;
    subClose();
}

void OdDbObject::upgradeOpen()
{
    if (!m_stub || m_openMode == OdDb::kForWrite)
        return;
    // Upgrading needs an existing open; a read or notify open goes through `open`, so the database
    // notes the write open and views see the change.
    if (m_openMode == OdDb::kNotOpen)
        throw OdError(eNotOpenForRead);
    open(OdDb::kForWrite);
}

void OdDbObject::downgradeOpen()
{
    if (m_stub && m_openMode == OdDb::kForWrite)
        m_openMode = OdDb::kForRead;
}

OdResult OdDbObject::erase(bool erasing)
{
    assertWriteEnabled();
    if (!m_stub)
        return eNotInDatabase;
    // A request that matches the current state returns at once without calling `subErase`: erasing
    // an erased object gives `eWasErased`, unerasing a live one gives `eWasNotErased`.
    if (m_stub->erased() == erasing)
        return erasing ? eWasErased : eWasNotErased;
    // A subclass can refuse in `subErase`; the stub's erased flag changes only when it returns
    // `eOk`.
    const OdResult result = subErase(erasing);
    if (result != eOk)
        return result;
    m_stub->setErased(erasing);
    return eOk;
}

OdResult OdDbObject::subErase(bool)
{
    return eOk;
}

void OdDbObject::subClose() {}

void OdDbObject::subAddedToDatabase() {}

DrawingRuntime::ObjectExtras& OdDbObject::extras()
{
    // The extras are made on first write; readers test `m_extras` first, so a read never allocates
    // them.
    if (!m_extras)
        m_extras = std::make_unique<DrawingRuntime::ObjectExtras>();
    return *m_extras;
}

OdDbObjectId OdDbObject::extensionDictionary() const
{
    assertReadEnabled();
    return m_extras ? m_extras->extensionDictionary : OdDbObjectId();
}

void OdDbObject::createExtensionDictionary()
{
    assertWriteEnabled();
    if (!m_stub)
        throw OdError(eNotInDatabase);
    // A second call keeps the dictionary the object already has.
    if (m_extras && !m_extras->extensionDictionary.isNull())
        return;
    OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
    // The new dictionary is added to the object's database with this object's id passed in, and
    // the id returned becomes the extension dictionary.
    extras().extensionDictionary = database()->addOdDbObject(dictionary, objectId());
}

OdResBufPtr OdDbObject::xData(const OdString& regappName) const
{
    assertReadEnabled();
    if (!m_extras || m_extras->xdata.isNull())
        return OdResBufPtr();
    // An empty name returns a copy of the whole chain.
    if (regappName.isEmpty())
        return m_extras->xdata->copyChain();
    OdResBufPtr head;
    OdResBufPtr tail;
    bool inApp = false;
    // Each application-name item switches copying on or off by a case-insensitive name match, so
    // one application's items are copied up to the next name. Example: chain [app "X", 1000 "s",
    // app "Y", 1070 5] with name "y" gives [app "Y", 1070 5].
    for (const OdResBuf* item = m_extras->xdata.get(); item; item = item->next().get()) {
        if (item->restype() == OdResBufTypes::kDxfRegAppName)
            inApp = item->getString().iCompare(regappName) == 0;
        if (!inApp)
            continue;
        OdResBufPtr one = item->copyItem();
        if (tail.isNull())
            head = one;
        else
            tail->setNext(one);
        tail = one;
    }
    return head;
}

void OdDbObject::setXData(const OdResBuf* xdata)
{
    assertWriteEnabled();
    if (!xdata)
        return;
    // The chain must start with an application name so that every item falls under one.
    if (xdata->restype() != OdResBufTypes::kDxfRegAppName)
        throw OdError(eInvalidInput);
    // Split the existing data by application, replace the named ones, keep the order.
    struct App {
        OdString name;
        OdResBufPtr items; // starts with the name item
    };
    std::vector<App> apps;
    // `split` cuts a chain into one `App` per name, holding copies of the name item and the items
    // up to the next name. A name already listed is replaced only when `replace` is set, so a
    // duplicate in the existing data keeps its first group and in the new chain the last group
    // wins.
    auto split = [&apps](const OdResBuf* chain, bool replace) {
        for (const OdResBuf* item = chain; item;) {
            App app{item->getString(), OdResBufPtr()};
            OdResBufPtr tail;
            const OdResBuf* next = item;
            do {
                OdResBufPtr one = next->copyItem();
                if (tail.isNull())
                    app.items = one;
                else
                    tail->setNext(one);
                tail = one;
                next = next->next().get();
            } while (next && next->restype() != OdResBufTypes::kDxfRegAppName);
            item = next;
            auto existing = std::find_if(apps.begin(), apps.end(),
                                         [&app](const App& a) { return a.name.iCompare(app.name) == 0; });
            if (existing != apps.end()) {
                if (replace)
                    existing->items = app.items;
            } else {
                apps.push_back(app);
            }
        }
    };
    // The existing data is split first so its applications keep their order; applications new in
    // `xdata` are appended after them.
    if (m_extras && !m_extras->xdata.isNull())
        split(m_extras->xdata.get(), false);
    split(xdata, true);
    OdResBufPtr head;
    OdResBufPtr tail;
    for (const App& app : apps) {
        // Example: existing [A, a1, B, b1] and new [B] leave B with only its name, so the result
        // is [A, a1].
        if (app.items->next().isNull())
            continue; // only the name: the application's data goes
        if (tail.isNull())
            head = app.items;
        else
            tail->setNext(app.items);
        // The tail moves to the last item of the group just linked, so the next group is chained
        // after it.
        tail = app.items->last();
    }
    // `extras()` allocates the extras even when every application was dropped and `head` is null.
    extras().xdata = head;
}

OdResult OdDbObject::dwgIn(OdDbDwgFiler* filer)
{
    // The four public entry points reject a null filer and hand over to the virtual field methods,
    // which subclasses extend by calling the base class first.
    if (!filer)
        throw OdError(eNullObjectPointer);
    return dwgInFields(filer);
}

void OdDbObject::dwgOut(OdDbDwgFiler* filer) const
{
    if (!filer)
        throw OdError(eNullObjectPointer);
    dwgOutFields(filer);
}

OdResult OdDbObject::dxfIn(OdDbDxfFiler* filer)
{
    if (!filer)
        throw OdError(eNullObjectPointer);
    return dxfInFields(filer);
}

void OdDbObject::dxfOut(OdDbDxfFiler* filer) const
{
    if (!filer)
        throw OdError(eNullObjectPointer);
    dxfOutFields(filer);
}

void OdDbObject::dwgOutFields(OdDbDwgFiler* filer) const
{
    assertReadEnabled();
    filer->wrSoftOwnershipId(m_owner);
    const bool hasExtras = m_extras != nullptr;
    // A flag tells the reader whether the extension dictionary and the extended data follow;
    // `dwgInFields` reads them in this order.
    filer->wrBool(hasExtras);
    if (hasExtras) {
        filer->wrHardOwnershipId(m_extras->extensionDictionary);
        filer->wrResBuf(m_extras->xdata.get());
    }
}

OdResult OdDbObject::dwgInFields(OdDbDwgFiler* filer)
{
    assertWriteEnabled();
    // Everything is read into locals and assigned only after the last read, so a read that throws
    // leaves the object as it was.
    const OdDbObjectId owner = filer->rdSoftOwnershipId();
    OdDbObjectId dictionary;
    OdResBufPtr xdata;
    const bool hasExtras = filer->rdBool();
    if (hasExtras) {
        dictionary = filer->rdHardOwnershipId();
        xdata = filer->rdResBuf();
    }
    m_owner = owner;
    if (hasExtras) {
        extras().extensionDictionary = dictionary;
        m_extras->xdata = xdata;
    } else {
        // A stream without extras drops any extras the object had, extended data included.
        m_extras.reset();
    }
    return eOk;
}

OdResult OdDbObject::dxfInFields(OdDbDxfFiler* filer)
{
    assertWriteEnabled();
    // The object's own groups: handle, application groups (reactors, extension
    // dictionary) and owner, up to the first subclass marker. The reader placed the
    // object under its owner and handle already.
    int code = 0;
    // `nextItem` returns -1 at the end of the data.
    while ((code = filer->nextItem()) != -1) {
        if (code == 5 || code == 105)
            continue;
        if (code == 330) {
            // Only an object outside a database takes the owner from the file; a resident object
            // keeps the owner it has.
            if (!isDBRO())
                m_owner = filer->rdObjectId();
            continue;
        }
        // Group 102 opens an application group whose items run to the next 102. Only a non-null
        // 360 inside `{ACAD_XDICTIONARY` is kept; other groups, such as reactors, are read past
        // and dropped.
        if (code == 102) {
            const OdString group = filer->rdString();
            const bool dictionary = group.iCompare(OD_T("{ACAD_XDICTIONARY")) == 0;
            while ((code = filer->nextItem()) != -1) {
                if (code == 102)
                    break; // the closing "}"
                if (dictionary && code == 360) {
                    const OdDbObjectId id = filer->rdObjectId();
                    if (!id.isNull())
                        extras().extensionDictionary = id;
                }
            }
            continue;
        }
        // The first group that is not the object's own is pushed back, so the subclass reading
        // after this starts at its subclass marker.
        filer->pushBackItem();
        break;
    }
    return eOk;
}

void OdDbObject::dxfOutFields(OdDbDxfFiler* filer) const
{
    assertReadEnabled();
    // Written in the order `dxfInFields` accepts: handle, the extension dictionary group when
    // there is one, then owner.
    filer->wrHandle(5, getDbHandle());
    if (m_extras && !m_extras->extensionDictionary.isNull()) {
        filer->wrString(102, OD_T("{ACAD_XDICTIONARY"));
        filer->wrObjectId(360, m_extras->extensionDictionary);
        filer->wrString(102, OD_T("}"));
    }
    filer->wrObjectId(330, m_owner);
}

OdRxObjectPtr OdDbObject::clone() const
{
    // The class's pseudo-constructor makes the new object; a null result means the class cannot be
    // created.
    OdRxObjectPtr created = isA()->create();
    if (created.isNull())
        throw OdError(eNotApplicable);
    OdDbObjectPtr copy = created;
    copy->copyFrom(this);
    return OdRxObjectPtr(copy);
}

void OdDbObject::copyFrom(const OdRxObject* source)
{
    const OdDbObject* other = dynamic_cast<const OdDbObject*>(source);
    // Only an object of exactly the same class can be copied from.
    if (!other || other->isA() != isA())
        throw OdError_NotThatKindOfClass(source ? source->isA() : nullptr, isA());
    assertWriteEnabled();
    OdStaticRxObject<OdDbDwgMemoryFiler> filer(other->database(), OdDbFiler::kCopyFiler);
    other->dwgOut(&filer);
    // The filer is rewound so `dwgIn` reads from the start of what `dwgOut` wrote.
    filer.rewind();
    const OdResult result = dwgIn(&filer);
    if (result != eOk)
        throw OdError(result);
    // A copy is nobody's: it has no owner and shares no extension dictionary.
    m_owner = OdDbObjectId();
    if (m_extras)
        m_extras->extensionDictionary = OdDbObjectId();
}
