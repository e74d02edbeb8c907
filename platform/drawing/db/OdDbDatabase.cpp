/*
 * Implements the drawing database on top of DatabaseImpl, which holds the stubs, handle seed,
 * header object and change records. initialize builds a new drawing's default objects in
 * dependency order: header, tables and named dictionary, records that refer to each other, space
 * blocks tied to their layouts, and finally header pointers to the current ones. Header-variable
 * accessors read the header and write through headerForWrite. Undo steps and transactions share
 * one stack of change records told apart by a transaction flag; ending a transaction merges it
 * down, aborting restores it.
 */
#include "OdDbDatabase.h"

#include "DatabaseHeader.h"
#include "DatabaseImpl.h"
#include "OdDbBlockTable.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbTables.h"
#include "OdDiagnostics.h"
#include "OdRxSystemServices.h"

using DrawingRuntime::DatabaseHeader;
using DrawingRuntime::DatabaseImpl;

DRX_DEFINE_CONCRETE(OdDbDatabase, OdRxObject, OD_T(""))

namespace {

template <class Table>
OdDbObjectId makeTable(OdDbDatabase* db, const OdDbObjectId& owner)
{
    // Tables are filed with a null owner, as top-level objects.
    OdSmartPtr<Table> table = Table::createObject();
    return db->addOdDbObject(table, owner);
}

template <class Record>
OdSmartPtr<Record> newRecord(const OdString& name)
{
    OdSmartPtr<Record> record = Record::createObject();
    record->setName(name);
    return record;
}

OdDbObjectId addRecord(const OdDbObjectId& tableId, OdDbSymbolTableRecord* record)
{
    // safeOpenObject is used so a missing table fails loudly instead of giving a null pointer.
    OdDbSymbolTablePtr table = tableId.safeOpenObject(OdDb::kForWrite);
    return table->add(record);
}

} // namespace

// Only the implementation is made here; the header and default objects come from initialize.
OdDbDatabase::OdDbDatabase() : m_impl(std::make_unique<DatabaseImpl>(this)) {}

OdDbDatabase::~OdDbDatabase() = default;

void OdDbDatabase::initialize(OdDb::MeasurementValue measurement)
{
    DatabaseImpl& d = *m_impl;
    // A header already present means the database is built; a second call throws before anything
    // changes.
    if (!d.m_header.isNull())
        throw OdError(eAlreadyInitialized);
    const bool metric = measurement == OdDb::kMetric;

    // Made objects are not undone: the default objects are no change of the user's.
    const bool undoWasDisabled = d.m_undoDisabled;
    // The caller's flag is saved and put back at the end, so a caller that had undo disabled keeps
    // it disabled.
    d.m_undoDisabled = true;

    {
        OdSmartPtr<DatabaseHeader> header = DatabaseHeader::createObject();
        header->measurement = measurement;
        // Metric drawings get 420 x 297 limits and text height 2.5, imperial ones 12 x 9 and 0.2.
        header->limmax = metric ? OdGePoint2d(420.0, 297.0) : OdGePoint2d(12.0, 9.0);
        header->textsize = metric ? 2.5 : 0.2;
        // One timestamp is taken and copied, so creation and update times match; the universal
        // ones are converted from the same value.
        header->tdcreate = OdDbDate::now();
        header->tdupdate = header->tdcreate;
        header->tducreate = header->tdcreate;
        header->tducreate.localToUniversal();
        header->tduupdate = header->tducreate;
        // Without system services the code page keeps the header's default.
        if (OdRxSystemServices* services = odSystemServices())
            header->codePage = services->systemCodePage();
        // Filed first, because the last step writes the current objects through headerForWrite.
        d.m_header = addOdDbObject(header);
    }

    // Tables come before records, since addRecord opens each table by id.
    d.m_blockTable = makeTable<OdDbBlockTable>(this, OdDbObjectId());
    d.m_layerTable = makeTable<OdDbLayerTable>(this, OdDbObjectId());
    d.m_linetypeTable = makeTable<OdDbLinetypeTable>(this, OdDbObjectId());
    d.m_textStyleTable = makeTable<OdDbTextStyleTable>(this, OdDbObjectId());
    d.m_viewportTable = makeTable<OdDbViewportTable>(this, OdDbObjectId());
    d.m_viewTable = makeTable<OdDbViewTable>(this, OdDbObjectId());
    d.m_ucsTable = makeTable<OdDbUCSTable>(this, OdDbObjectId());
    d.m_dimStyleTable = makeTable<OdDbDimStyleTable>(this, OdDbObjectId());
    d.m_regAppTable = makeTable<OdDbRegAppTable>(this, OdDbObjectId());
    d.m_namedObjects = addOdDbObject(OdDbDictionary::createObject());

    // Linetypes.
    d.m_ltByBlock = addRecord(d.m_linetypeTable, newRecord<OdDbLinetypeTableRecord>(OD_T("ByBlock")));
    d.m_ltByLayer = addRecord(d.m_linetypeTable, newRecord<OdDbLinetypeTableRecord>(OD_T("ByLayer")));
    {
        OdDbLinetypeTableRecordPtr continuous = newRecord<OdDbLinetypeTableRecord>(OD_T("Continuous"));
        continuous->setComments(OD_T("Solid line"));
        // The layer below refers to Continuous by id, so Continuous must already be filed.
        d.m_ltContinuous = addRecord(d.m_linetypeTable, continuous);
    }

    // Layer "0".
    {
        OdDbLayerTableRecordPtr zero = newRecord<OdDbLayerTableRecord>(OD_T("0"));
        // Index 7 is stored as a palette colour, not as the foreground method.
        zero->setColorIndex(OdCmEntityColor::kACIforeground);
        zero->setLinetypeObjectId(d.m_ltContinuous);
        d.m_layerZero = addRecord(d.m_layerTable, zero);
    }

    // Text and dimension styles.
    {
        OdDbTextStyleTableRecordPtr standard = newRecord<OdDbTextStyleTableRecord>(OD_T("Standard"));
        standard->setFileName(OD_T("txt"));
        // The text style is filed before the dimension style that refers to it.
        d.m_styleStandard = addRecord(d.m_textStyleTable, standard);
        OdDbDimStyleTableRecordPtr dimStyle = newRecord<OdDbDimStyleTableRecord>(OD_T("Standard"));
        dimStyle->setDimtxt(metric ? 2.5 : 0.18);
        dimStyle->setDimasz(metric ? 2.5 : 0.18);
        dimStyle->setDimtxsty(d.m_styleStandard);
        d.m_dimStyleStandard = addRecord(d.m_dimStyleTable, dimStyle);
    }

    // The active viewport of the model space.
    {
        OdDbViewportTableRecordPtr active = newRecord<OdDbViewportTableRecord>(OD_T("*Active"));
        // Centred on the limits: half of 420 x 297 is 210, 148.5 and half of 12 x 9 is 6, 4.5; the
        // height equals the limit height.
        active->setCenterPoint(OdGePoint2d(metric ? 210.0 : 6.0, metric ? 148.5 : 4.5));
        active->setHeight(metric ? 297.0 : 9.0);
        addRecord(d.m_viewportTable, active);
    }

    // Dictionaries.
    OdDbDictionaryPtr named = d.m_namedObjects.safeOpenObject(OdDb::kForWrite);
    OdDbObjectId layouts = named->setAt(OdDbNamedObjectKeys::kLayouts, OdDbDictionary::createObject());
    OdDbObjectId materials = named->setAt(OdDbNamedObjectKeys::kMaterials, OdDbDictionary::createObject());
    named->setAt(OdDbNamedObjectKeys::kPlotSettings, OdDbDictionary::createObject());
    named = nullptr;
    {
        OdDbDictionaryPtr materialDictionary = materials.safeOpenObject(OdDb::kForWrite);
        const OdChar* const names[3] = {OD_T("ByBlock"), OD_T("ByLayer"), OD_T("Global")};
        // Pointers into DatabaseImpl let one loop fill the three material ids in name order.
        OdDbObjectId* const ids[3] = {&d.m_matByBlock, &d.m_matByLayer, &d.m_matGlobal};
        for (int i = 0; i < 3; ++i) {
            OdDbMaterialPtr material = OdDbMaterial::createObject();
            material->setName(names[i]);
            *ids[i] = materialDictionary->setAt(names[i], material);
        }
    }

    // Model and paper space with their layouts.
    d.m_modelSpace = addRecord(d.m_blockTable, newRecord<OdDbBlockTableRecord>(OD_T("*Model_Space")));
    d.m_paperSpace = addRecord(d.m_blockTable, newRecord<OdDbBlockTableRecord>(OD_T("*Paper_Space")));
    OdDbObjectId modelLayout;
    OdDbObjectId paperLayout;
    {
        OdDbDictionaryPtr layoutDictionary = layouts.safeOpenObject(OdDb::kForWrite);
        const OdGePoint2d limmax = metric ? OdGePoint2d(420.0, 297.0) : OdGePoint2d(12.0, 9.0);
        for (int i = 0; i < 2; ++i) {
            OdDbLayoutPtr layout = OdDbLayout::createObject();
            const bool model = i == 0;
            layout->setLayoutName(model ? OD_T("Model") : OD_T("Layout1"));
            layout->setModelType(model);
            // Model gets tab 0 and Layout1 tab 1.
            layout->setTabOrder(i);
            layout->setBlockTableRecordId(model ? d.m_modelSpace : d.m_paperSpace);
            layout->setLIMMAX(limmax);
            // Keyed by the name just set, so the dictionary key and the layout's name agree.
            const OdDbObjectId id = layoutDictionary->setAt(layout->getLayoutName(), layout);
            OdDbBlockTableRecordPtr block = (model ? d.m_modelSpace : d.m_paperSpace).safeOpenObject(OdDb::kForWrite);
            block->setLayoutId(id);
            (model ? modelLayout : paperLayout) = id;
        }
    }

    {
        OdSmartPtr<DatabaseHeader> header = d.headerForWrite();
        header->clayer = d.m_layerZero;
        // The current linetype is ByLayer, not Continuous, and Model becomes the current layout.
        header->celtype = d.m_ltByLayer;
        header->textstyle = d.m_styleStandard;
        header->currentLayout = modelLayout;
        header->paperSpaceBlock = d.m_paperSpace;
    }
    d.m_undoDisabled = undoWasDisabled;
}

OdDbHostAppServices* OdDbDatabase::appServices() const { return m_impl->m_services; }
void OdDbDatabase::setAppServices(OdDbHostAppServices* services) { m_impl->m_services = services; }
OdString OdDbDatabase::getFilename() const { return m_impl->m_fileName; }
void OdDbDatabase::setFilename(const OdString& fileName) { m_impl->m_fileName = fileName; }

OdDbObjectId OdDbDatabase::addOdDbObject(OdDbObject* object, OdDbObjectId ownerId, const OdDbHandle& handle)
{
    return m_impl->add(object, ownerId, handle);
}

OdDbObjectId OdDbDatabase::getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound)
{
    // A null handle never creates a stub.
    if (handle.isNull())
        return OdDbObjectId();
    OdDbStub* stub = m_impl->stubOf(handle.value());
    // A miss can make a stub with no object yet, so the handle gets an id ahead of its object.
    if (!stub && createIfNotFound)
        stub = m_impl->newStub(handle.value());
    return OdDbObjectId(stub);
}

OdDbHandle OdDbDatabase::handseed() const { return OdDbHandle(m_impl->m_handseed); }

OdUInt64 OdDbDatabase::numberOfObjects() const
{
    OdUInt64 count = 0;
    for (const OdDbStub& stub : m_impl->m_stubs) {
        // Stubs without an object, such as those made for unknown handles, are not counted.
        if (stub.object)
            ++count;
    }
    return count;
}

OdDbObjectId OdDbDatabase::getBlockTableId() const { return m_impl->m_blockTable; }
OdDbObjectId OdDbDatabase::getLayerTableId() const { return m_impl->m_layerTable; }
OdDbObjectId OdDbDatabase::getLinetypeTableId() const { return m_impl->m_linetypeTable; }
OdDbObjectId OdDbDatabase::getTextStyleTableId() const { return m_impl->m_textStyleTable; }
OdDbObjectId OdDbDatabase::getViewportTableId() const { return m_impl->m_viewportTable; }
OdDbObjectId OdDbDatabase::getViewTableId() const { return m_impl->m_viewTable; }
OdDbObjectId OdDbDatabase::getUCSTableId() const { return m_impl->m_ucsTable; }
OdDbObjectId OdDbDatabase::getDimStyleTableId() const { return m_impl->m_dimStyleTable; }
OdDbObjectId OdDbDatabase::getRegAppTableId() const { return m_impl->m_regAppTable; }
OdDbObjectId OdDbDatabase::getNamedObjectsDictionaryId() const { return m_impl->m_namedObjects; }
OdDbObjectId OdDbDatabase::getModelSpaceId() const { return m_impl->m_modelSpace; }
OdDbObjectId OdDbDatabase::getLayerZeroId() const { return m_impl->m_layerZero; }
OdDbObjectId OdDbDatabase::getLinetypeByLayerId() const { return m_impl->m_ltByLayer; }
OdDbObjectId OdDbDatabase::getLinetypeByBlockId() const { return m_impl->m_ltByBlock; }
OdDbObjectId OdDbDatabase::getLinetypeContinuousId() const { return m_impl->m_ltContinuous; }
OdDbObjectId OdDbDatabase::getTextStyleStandardId() const { return m_impl->m_styleStandard; }
OdDbObjectId OdDbDatabase::getDimStyleStandardId() const { return m_impl->m_dimStyleStandard; }
OdDbObjectId OdDbDatabase::getMaterialByLayerId() const { return m_impl->m_matByLayer; }
OdDbObjectId OdDbDatabase::getMaterialByBlockId() const { return m_impl->m_matByBlock; }
OdDbObjectId OdDbDatabase::getMaterialGlobalId() const { return m_impl->m_matGlobal; }

OdDbObjectId OdDbDatabase::getPaperSpaceId() const
{
    const OdDbObjectId block = m_impl->header()->paperSpaceBlock;
    // The header's paper-space block wins; the one made by initialize is the fallback.
    return block.isNull() ? m_impl->m_paperSpace : block;
}

namespace {

OdDbObjectId namedDictionary(OdDbDatabase* db, const OdChar* key, bool createIfNotFound)
{
    const OdDbObjectId namedId = db->getNamedObjectsDictionaryId();
    // Before initialize there is no named dictionary, and a null id is returned instead of
    // throwing.
    if (namedId.isNull())
        return OdDbObjectId();
    OdDbDictionaryPtr named = namedId.safeOpenObject();
    OdDbObjectId id = named->getAt(key);
    // The dictionary opened for read is upgraded only when the key is missing and creation is
    // asked for.
    if (id.isNull() && createIfNotFound) {
        named->upgradeOpen();
        id = named->setAt(key, OdDbDictionary::createObject());
    }
    return id;
}

} // namespace

OdDbObjectId OdDbDatabase::getLayoutDictionaryId(bool createIfNotFound)
{
    return namedDictionary(this, OdDbNamedObjectKeys::kLayouts, createIfNotFound);
}

OdDbObjectId OdDbDatabase::getMaterialDictionaryId(bool createIfNotFound)
{
    return namedDictionary(this, OdDbNamedObjectKeys::kMaterials, createIfNotFound);
}

OdDbObjectId OdDbDatabase::getPlotSettingsDictionaryId(bool createIfNotFound)
{
    return namedDictionary(this, OdDbNamedObjectKeys::kPlotSettings, createIfNotFound);
}

OdDbObjectId OdDbDatabase::currentLayoutId() const
{
    return m_impl->header()->currentLayout;
}

OdDbObjectId OdDbDatabase::findLayoutNamed(const OdString& name) const
{
    const OdDbObjectId dictionaryId = const_cast<OdDbDatabase*>(this)->getLayoutDictionaryId();
    if (dictionaryId.isNull())
        return OdDbObjectId();
    OdDbDictionaryPtr dictionary = dictionaryId.safeOpenObject();
    return dictionary->getAt(name);
}

void OdDbDatabase::setCurrentLayout(const OdString& name)
{
    // An unknown name throws eKeyNotFound before the header is touched.
    const OdDbObjectId id = findLayoutNamed(name);
    if (id.isNull())
        throw OdError(eKeyNotFound);
    setCurrentLayout(id);
}

void OdDbDatabase::setCurrentLayout(const OdDbObjectId& layoutId)
{
    OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject());
    // A layout from another database is refused too, even though it opens.
    if (layout.isNull() || layoutId.database() != this)
        throw OdError(eKeyNotFound);
    OdSmartPtr<DatabaseHeader> header = m_impl->headerForWrite();
    header->currentLayout = layoutId;
    // Switching layouts also sets TILEMODE: on for Model, off for a paper layout.
    header->tileMode = layout->modelType();
    // Choosing Model keeps the last paper-space block, so getPaperSpaceId still answers.
    if (!layout->modelType())
        header->paperSpaceBlock = layout->getBlockTableRecordId();
}

OdDbObjectId OdDbDatabase::getActiveLayoutBTRId() const
{
    OdDbLayoutPtr layout = OdDbLayout::cast(currentLayoutId().openObject());
    // With no current layout, or an id that is not a layout, model space is the active block.
    return layout.isNull() ? getModelSpaceId() : layout->getBlockTableRecordId();
}

OdDbObjectId OdDbDatabase::activeViewportId() const
{
    // With TILEMODE on, the active viewport comes from the viewport table, not from a layout.
    if (getTILEMODE()) {
        OdDbViewportTablePtr table = OdDbViewportTable::cast(getViewportTableId().openObject());
        return table.isNull() ? OdDbObjectId() : table->getActiveViewportId();
    }
    OdDbLayoutPtr layout = OdDbLayout::cast(currentLayoutId().openObject());
    if (layout.isNull())
        return OdDbObjectId();
    const OdDbObjectId active = layout->activeViewportId();
    // A stored active viewport that was erased gives way to the first live viewport in the
    // layout's list.
    if (!active.isNull() && !active.isErased())
        return active;
    const OdDbObjectIdArray viewports = layout->getViewportArray();
    for (const OdDbObjectId& id : viewports)
        if (!id.isNull() && !id.isErased())
            return id;
    return OdDbObjectId();
}

OdDbObjectId OdDbDatabase::createLayout(const OdString& name, OdDbObjectId* blockId)
{
    // Both checks come before any change, so a bad or taken name leaves no stray block.
    if (name.isEmpty())
        throw OdError(eInvalidInput);
    if (!findLayoutNamed(name).isNull())
        throw OdError(eDuplicateKey);
    // Paper-space blocks are named *Paper_Space, *Paper_Space0, *Paper_Space1, ...
    OdDbBlockTablePtr blocks = getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdString blockName;
    // Takes the lowest free number, starting at 0; e.g. with *Paper_Space0 and *Paper_Space1
    // present it picks *Paper_Space2, and the unnumbered *Paper_Space is never produced here.
    for (int n = 0;; ++n) {
        blockName = OdString::formatted(OD_T("*Paper_Space%d"), n);
        if (!blocks->has(blockName))
            break;
    }
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(blockName);
    const OdDbObjectId newBlock = blocks->add(block);
    OdDbDictionaryPtr dictionary = getLayoutDictionaryId(true).safeOpenObject(OdDb::kForWrite);
    OdDbLayoutPtr layout = OdDbLayout::createObject();
    layout->setLayoutName(name);
    // The entry count before adding becomes the tab; e.g. with Model and Layout1 present the new
    // layout gets tab 2.
    layout->setTabOrder(static_cast<int>(dictionary->numEntries()));
    layout->setBlockTableRecordId(newBlock);
    const OdDbObjectId layoutId = dictionary->setAt(name, layout);
    // Set only after setAt, which is what gives the layout its id.
    block->setLayoutId(layoutId);
    if (blockId)
        *blockId = newBlock;
    return layoutId;
}

// Header values.
#define DB_HEADER_VALUE(Type, getter, setter, ArgType, field)                                                          \
    Type OdDbDatabase::getter() const { return m_impl->header()->field; }                                              \
    void OdDbDatabase::setter(ArgType value) { m_impl->headerForWrite()->field = value; }

// Each line defines a getter that reads the header and a setter that writes through
// headerForWrite.
DB_HEADER_VALUE(bool, getTILEMODE, setTILEMODE, bool, tileMode)
DB_HEADER_VALUE(OdDbObjectId, getCLAYER, setCLAYER, const OdDbObjectId&, clayer)
DB_HEADER_VALUE(OdCmColor, getCECOLOR, setCECOLOR, const OdCmColor&, cecolor)
DB_HEADER_VALUE(OdDbObjectId, getCELTYPE, setCELTYPE, const OdDbObjectId&, celtype)
DB_HEADER_VALUE(double, getCELTSCALE, setCELTSCALE, double, celtscale)
DB_HEADER_VALUE(OdDb::LineWeight, getCELWEIGHT, setCELWEIGHT, OdDb::LineWeight, celweight)
DB_HEADER_VALUE(double, getLTSCALE, setLTSCALE, double, ltscale)
DB_HEADER_VALUE(bool, getPSLTSCALE, setPSLTSCALE, bool, psltscale)
DB_HEADER_VALUE(OdGePoint3d, getEXTMIN, setEXTMIN, const OdGePoint3d&, extmin)
DB_HEADER_VALUE(OdGePoint3d, getEXTMAX, setEXTMAX, const OdGePoint3d&, extmax)
DB_HEADER_VALUE(OdGePoint2d, getLIMMIN, setLIMMIN, const OdGePoint2d&, limmin)
DB_HEADER_VALUE(OdGePoint2d, getLIMMAX, setLIMMAX, const OdGePoint2d&, limmax)
DB_HEADER_VALUE(bool, getLIMCHECK, setLIMCHECK, bool, limcheck)
DB_HEADER_VALUE(double, getANGBASE, setANGBASE, double, angbase)
DB_HEADER_VALUE(double, getTEXTSIZE, setTEXTSIZE, double, textsize)
DB_HEADER_VALUE(OdDbObjectId, getTEXTSTYLE, setTEXTSTYLE, const OdDbObjectId&, textstyle)
DB_HEADER_VALUE(OdInt16, getPDMODE, setPDMODE, OdInt16, pdmode)
DB_HEADER_VALUE(double, getPDSIZE, setPDSIZE, double, pdsize)
DB_HEADER_VALUE(bool, getLWDISPLAY, setLWDISPLAY, bool, lwdisplay)
DB_HEADER_VALUE(int, getDWGCODEPAGE, setDWGCODEPAGE, int, codePage)
DB_HEADER_VALUE(OdDb::MeasurementValue, getMEASUREMENT, setMEASUREMENT, OdDb::MeasurementValue, measurement)
DB_HEADER_VALUE(bool, getPSTYLEMODE, setPSTYLEMODE, bool, pstylemode)
DB_HEADER_VALUE(OdGePoint3d, getINSBASE, setINSBASE, const OdGePoint3d&, insbase)
DB_HEADER_VALUE(OdDbDate, getTDCREATE, setTDCREATE, const OdDbDate&, tdcreate)
DB_HEADER_VALUE(OdDbDate, getTDUPDATE, setTDUPDATE, const OdDbDate&, tdupdate)
DB_HEADER_VALUE(OdDbDate, getTDUCREATE, setTDUCREATE, const OdDbDate&, tducreate)
DB_HEADER_VALUE(OdDbDate, getTDUUPDATE, setTDUUPDATE, const OdDbDate&, tduupdate)

#undef DB_HEADER_VALUE

// Undo and transactions.
namespace {

// A transaction a command left open (an exception between its start and end) would
// block undo for good: it is aborted, and told, before undo records go on.
void abortOpenTransactions(OdDbDatabase& db, const OdChar* where)
{
    // The count is taken before aborting, for the trace message only.
    const int open = db.numActiveTransactions();
    if (open == 0)
        return;
    // Each pass aborts the innermost transaction, until none remain.
    while (db.numActiveTransactions() > 0)
        db.abortTransaction();
    OdTrace(OD_T("%ls: %d transaction(s) left open were aborted\n"), where, open);
}

} // namespace

void OdDbDatabase::startUndoRecord()
{
    abortOpenTransactions(*this, OD_T("startUndoRecord"));
    // An empty record that is not a transaction opens a new undo step.
    m_impl->m_changes.push_back(DatabaseImpl::ChangeRecord{});
}

bool OdDbDatabase::hasUndo() const
{
    for (const DatabaseImpl::ChangeRecord& record : m_impl->m_changes) {
        // Transaction records and empty steps are not counted as undo.
        if (!record.transaction && (!record.saved.empty() || !record.created.empty()))
            return true;
    }
    return false;
}

void OdDbDatabase::undo()
{
    // After every transaction is aborted, none remain on the stack, so the back record is an undo
    // step.
    abortOpenTransactions(*this, OD_T("undo"));
    auto& changes = m_impl->m_changes;
    if (changes.empty())
        return;
    // The record stays when the undo fails, so nothing is lost.
    m_impl->restore(changes.back());
    changes.pop_back();
}

void OdDbDatabase::clearUndo()
{
    auto& changes = m_impl->m_changes;
    // Only undo steps are dropped; transaction records stay, so open transactions can still end or
    // abort.
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [](const DatabaseImpl::ChangeRecord& record) { return !record.transaction; }),
                  changes.end());
}

bool OdDbDatabase::isUndoRecording() const
{
    return m_impl->recording();
}

void OdDbDatabase::disableUndoRecording(bool disable)
{
    // Only sets the flag; recording() reads it, and initialize saves and restores it.
    m_impl->m_undoDisabled = disable;
}

void OdDbDatabase::startTransaction()
{
    DatabaseImpl::ChangeRecord record;
    // Marked as a transaction on the same stack as undo steps.
    record.transaction = true;
    m_impl->m_changes.push_back(std::move(record));
}

namespace {

// The index of the innermost transaction, with every record above it merged into it.
std::size_t innermostTransaction(DatabaseImpl& d)
{
    auto& changes = d.m_changes;
    // Walks down from the top to the nearest transaction; e.g. with [step, T, step, step] it
    // merges the top two steps into T one at a time and returns 1.
    for (std::size_t i = changes.size(); i-- > 0;) {
        if (!changes[i].transaction)
            continue;
        while (changes.size() > i + 1)
            d.mergeDown(changes.size() - 1);
        return i;
    }
    // No transaction record anywhere throws eNoActiveTransactions.
    throw OdError(eNoActiveTransactions);
}

} // namespace

void OdDbDatabase::endTransaction()
{
    // The transaction, with everything above it already folded in, is merged down by mergeDown.
    m_impl->mergeDown(innermostTransaction(*m_impl));
}

void OdDbDatabase::abortTransaction()
{
    const std::size_t index = innermostTransaction(*m_impl);
    // Restores the transaction's saved state, steps merged into it included, then removes it; by
    // now it is the top record.
    m_impl->restore(m_impl->m_changes[index]);
    m_impl->m_changes.erase(m_impl->m_changes.begin() + static_cast<std::ptrdiff_t>(index));
}

int OdDbDatabase::numActiveTransactions() const
{
    // Nesting depth equals the number of transaction records.
    return static_cast<int>(std::count_if(m_impl->m_changes.begin(), m_impl->m_changes.end(),
                                          [](const DatabaseImpl::ChangeRecord& record) { return record.transaction; }));
}

void odDbSetTDUCREATE(OdDbDatabase& database, const OdDbDate& date)
{
    // Forwards to the header setter.
    database.setTDUCREATE(date);
}

void odDbSetTDUUPDATE(OdDbDatabase& database, const OdDbDate& date)
{
    database.setTDUUPDATE(date);
}
