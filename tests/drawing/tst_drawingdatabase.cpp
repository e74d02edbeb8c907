// The drawing database: default objects, handles, opening, undo records and
// transactions, layers in use, layouts and header values.

#include "TestMain.h"

#include "DrawingFixture.h"
#include "OdDbDictionary.h"
#include "OdDbLayout.h"
#include "OdDbProxy.h"
#include "OdDbSelectionSet.h"
#include "OdDbTables.h"

#include <functional>
#include <map>

using namespace DrawingTest;

// Lets QFETCH carry a std::function that builds the object for each row of
// everyClassFilesWhatItReads.
Q_DECLARE_METATYPE(std::function<OdDbObjectPtr()>)

namespace UndoTest {

// An entity with a field that only undo keeps: its undo filer writes it, copies and
// files do not.
class TaggedEntity : public OdDbEntity {
    DRX_DECLARE_MEMBERS(TaggedEntity);

public:
    // Filed by every filer.
    int value = 0;
    // Filed only by the undo filer, so a clone or a file never carries it.
    int undoOnly = 0;

    // Reads in the same order dwgOutFields writes, with the base class first and its error passed
    // back unchanged. The undo-only field is read only from the undo filer, so the data of other
    // filers stays aligned.
    OdResult dwgInFields(OdDbDwgFiler* filer) override
    {
        const OdResult base = OdDbEntity::dwgInFields(filer);
        if (base != eOk)
            return base;
        value = filer->rdInt32();
        if (filer->filerType() == OdDbFiler::kUndoFiler)
            undoOnly = filer->rdInt32();
        return eOk;
    }
    void dwgOutFields(OdDbDwgFiler* filer) const override
    {
        OdDbEntity::dwgOutFields(filer);
        filer->wrInt32(value);
        if (filer->filerType() == OdDbFiler::kUndoFiler)
            filer->wrInt32(undoOnly);
    }
};

// An object that reads its first field and then refuses its undo data while told to.
class RefusingObject : public OdDbObject {
    DRX_DECLARE_MEMBERS(RefusingObject);

public:
    // Static, so setting it makes every instance refuse.
    static bool refuse;
    int first = 0;
    int second = 0;

    // When refusing, it fails after reading first and leaves second unread. An undo then breaks
    // off in the middle of this object's data, which undoThatFailsLeavesEveryObjectAsItWas needs.
    OdResult dwgInFields(OdDbDwgFiler* filer) override
    {
        const OdResult base = OdDbObject::dwgInFields(filer);
        if (base != eOk)
            return base;
        first = filer->rdInt32();
        if (refuse && filer->filerType() == OdDbFiler::kUndoFiler)
            return eMakeMeProxy;
        second = filer->rdInt32();
        return eOk;
    }
    void dwgOutFields(OdDbDwgFiler* filer) const override
    {
        OdDbObject::dwgOutFields(filer);
        filer->wrInt32(first);
        filer->wrInt32(second);
    }
};

bool RefusingObject::refuse = false;

// Registers both classes with the runtime under their DXF names, so createObject, clone and isA
// work for them.
DRX_DEFINE_DB_CLASS(TaggedEntity, OdDbEntity, OD_T("TAGGED"))
DRX_DEFINE_DB_CLASS(RefusingObject, OdDbObject, OD_T("REFUSING"))

} // namespace UndoTest

using namespace UndoTest;

class TestDrawingDatabase : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs each slot as a test; the _data slots give rows to the slot of the same name.
    void defaultObjectsHoldWhatTheViewerOpens_data();
    void defaultObjectsHoldWhatTheViewerOpens();
    void handlesFindObjectsWithoutMakingIds();
    void openErrors();
    void openModesFollowThePointers();
    void undoRestoresTheDrawingExactly_data();
    void undoRestoresTheDrawingExactly();
    void undoTakesOnlyTheLastRecord();
    void undoKeepsFieldsOnlyTheUndoFilerWrites();
    void undoThatFailsLeavesEveryObjectAsItWas();
    void transactionsAbortAndEnd();
    void layerUsageAndViewportOverrides();
    void layoutsSwitchTileModeAndPaperSpace();
    void clonesOwnTheirVertices();
    void extendedDataPerApplication();
    void entityDefaultsAndProperties();
    void entityRarePropertiesKeptApart();
    void transformKeepsPolylinesInTheirPlane();
    void selectionSetHoldsIdsAndPaths();
    void everyClassFilesWhatItReads_data();
    void everyClassFilesWhatItReads();
    void dictionariesAndExtensionDictionaries();
};

void TestDrawingDatabase::defaultObjectsHoldWhatTheViewerOpens_data()
{
    // The measurement is passed as an int because the column is an int; the English limits are 12
    // wide and the metric ones 420.
    QTest::addColumn<int>("measurement");
    QTest::addColumn<double>("limmaxX");
    QTest::newRow("english") << int(OdDb::kEnglish) << 12.0;
    QTest::newRow("metric") << int(OdDb::kMetric) << 420.0;
}

void TestDrawingDatabase::defaultObjectsHoldWhatTheViewerOpens()
{
    QFETCH(int, measurement);
    QFETCH(double, limmaxX);
    OdDbDatabasePtr db = newDatabase(static_cast<OdDb::MeasurementValue>(measurement));
    QCOMPARE(db->appServices(), &services());

    // Each of the nine table ids must open as a symbol table.
    const OdDbObjectId tables[] = {db->getBlockTableId(),    db->getLayerTableId(),    db->getLinetypeTableId(),
                                   db->getTextStyleTableId(), db->getViewportTableId(), db->getViewTableId(),
                                   db->getUCSTableId(),       db->getDimStyleTableId(), db->getRegAppTableId()};
    for (const OdDbObjectId& id : tables)
        QVERIFY(OdDbSymbolTable::cast(id.openObject()).get() != nullptr);

    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    QCOMPARE(layers->getAt(OD_T("0")), db->getLayerZeroId());
    QCOMPARE(db->getCLAYER(), db->getLayerZeroId());
    OdDbLinetypeTablePtr linetypes = db->getLinetypeTableId().safeOpenObject();
    // The names are written in mixed case, so the lookup must ignore case; so must the paper-space
    // block lookup below.
    for (const OdChar* name : {OD_T("ByBlock"), OD_T("BYLAYER"), OD_T("continuous")})
        QVERIFY(linetypes->has(name));
    OdDbTextStyleTablePtr styles = db->getTextStyleTableId().safeOpenObject();
    QCOMPARE(styles->getAt(OD_T("Standard")), db->getTextStyleStandardId());
    QCOMPARE(db->getTEXTSTYLE(), db->getTextStyleStandardId());
    OdDbViewportTablePtr viewports = db->getViewportTableId().safeOpenObject();
    QVERIFY(!viewports->getActiveViewportId().isNull());
    OdDbDimStyleTablePtr dimStyles = db->getDimStyleTableId().safeOpenObject();
    QVERIFY(dimStyles->has(OD_T("Standard")));

    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject();
    QCOMPARE(blocks->getAt(OD_T("*Model_Space")), db->getModelSpaceId());
    QCOMPARE(blocks->getAt(OD_T("*paper_space")), db->getPaperSpaceId());

    OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject();
    QCOMPARE(named->getAt(OdDbNamedObjectKeys::kLayouts), db->getLayoutDictionaryId());
    QVERIFY(!db->getMaterialDictionaryId().isNull());
    QVERIFY(!db->getPlotSettingsDictionaryId().isNull());
    OdDbDictionaryPtr materials = db->getMaterialDictionaryId().safeOpenObject();
    QCOMPARE(materials->getAt(OD_T("ByLayer")), db->getMaterialByLayerId());
    // Besides the ByLayer material the dictionary holds two more entries, three in all.
    QCOMPARE(materials->numEntries(), OdUInt32(3));

    OdDbDictionaryPtr layouts = db->getLayoutDictionaryId().safeOpenObject();
    QCOMPARE(layouts->numEntries(), OdUInt32(2));
    OdDbLayoutPtr model = layouts->getAt(OD_T("Model"), OdDb::kForRead);
    OdDbLayoutPtr paper = layouts->getAt(OD_T("Layout1"), OdDb::kForRead);
    QVERIFY(model->modelType());
    QVERIFY(!paper->modelType());
    QCOMPARE(model->getBlockTableRecordId(), db->getModelSpaceId());
    QCOMPARE(paper->getBlockTableRecordId(), db->getPaperSpaceId());
    OdDbBlockTableRecordPtr modelSpace = db->getModelSpaceId().safeOpenObject();
    QCOMPARE(modelSpace->getLayoutId(), model->objectId());
    QCOMPARE(db->currentLayoutId(), model->objectId());
    QCOMPARE(db->getActiveLayoutBTRId(), db->getModelSpaceId());
    QVERIFY(db->getTILEMODE());
    QCOMPARE(db->getLIMMAX().x, limmaxX);
    QCOMPARE(paper->getLIMMAX().x, limmaxX);
    QVERIFY(db->getTDCREATE().isValid());
    QCOMPARE(db->getCELTYPE(), db->getLinetypeByLayerId());
    QVERIFY(db->getCECOLOR().isByLayer());
    QVERIFY(!db->hasUndo()); // the default objects are no change to undo
}

void TestDrawingDatabase::handlesFindObjectsWithoutMakingIds()
{
    // After one line is added, the handle seed must already be past that line's handle.
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId line = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbHandle handle = line.getHandle();
    QCOMPARE(db->getOdDbObjectId(handle), line);
    QVERIFY(db->handseed().value() > handle.value());

    const OdDbHandle missing(handle.value() + 1000);
    QVERIFY(db->getOdDbObjectId(missing).isNull());
    QVERIFY(db->getOdDbObjectId(missing).isNull()); // asking made nothing
    // With true, a missing handle gets an id that has no object: it opens to null and is not
    // valid. The seed moves to that handle plus one, so the next handle given out is not taken.
    const OdDbObjectId made = db->getOdDbObjectId(missing, true);
    QVERIFY(!made.isNull());
    QVERIFY(made.openObject().isNull());
    QVERIFY(!made.isValid());
    QCOMPARE(db->handseed().value(), missing.value() + 1);

    // An object can take the handle a reference made an id for; a taken one is refused.
    OdDbLinePtr late = OdDbLine::createObject();
    // An object added under that handle takes over the id made for it, instead of getting a new
    // one.
    QCOMPARE(db->addOdDbObject(late, db->getModelSpaceId(), missing), made);
    OdDbLinePtr again = OdDbLine::createObject();
    try {
        db->addOdDbObject(again, OdDbObjectId(), handle);
        QFAIL("a taken handle was given twice");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eHandleInUse);
    }
    // Ids of two databases never coincide, also with equal handles.
    OdDbDatabasePtr other = newDatabase();
    const OdDbObjectId twin = other->getOdDbObjectId(handle, true);
    QCOMPARE(twin.getHandle(), handle);
    QVERIFY(twin != line);
    // The ordering between ids of different databases must be strict: exactly one of the two
    // comparisons holds, so a map keeps both keys.
    QVERIFY((twin < line) != (line < twin));
    std::map<OdDbObjectId, int> byId{{line, 1}, {twin, 2}};
    QCOMPARE(byId.size(), std::size_t(2));

    // Handles far beyond the others still resolve.
    OdDbLinePtr far = OdDbLine::createObject();
    // A handle far above the seed still resolves to its object.
    const OdDbObjectId farId = db->addOdDbObject(far, OdDbObjectId(), OdDbHandle(0x7000000000ull));
    QCOMPARE(db->getOdDbObjectId(OdDbHandle(0x7000000000ull)), farId);
}

void TestDrawingDatabase::openErrors()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));

    // Each case names an id kind, the id itself, and the error safeOpenObject must throw for it.
    struct Expect {
        const char* what;
        OdDbObjectId id;
        OdResult code;
    };
    {
        OdDbLinePtr line = lineId.safeOpenObject(OdDb::kForWrite);
        QCOMPARE(line->erase(), eOk);
        // A second erase is refused with eWasErased.
        QCOMPARE(line->erase(), eWasErased);
    }
    // An id for a handle that has no object, made as in handlesFindObjectsWithoutMakingIds.
    const OdDbObjectId stubOnly = db->getOdDbObjectId(OdDbHandle(0x99999), true);
    for (const Expect& e : {Expect{"null", OdDbObjectId(), eNullObjectId}, Expect{"erased", lineId, eWasErased},
                            Expect{"no object", stubOnly, eKeyNotFound}}) {
        QVERIFY2(e.id.openObject().isNull(), e.what);
        try {
            e.id.safeOpenObject();
            QFAIL(e.what);
        } catch (const OdError& error) {
            QCOMPARE(error.code(), e.code);
        }
    }
    // An erased object opens when asked for, and comes back.
    OdDbLinePtr erased = lineId.safeOpenObject(OdDb::kForWrite, true);
    QVERIFY(erased->isErased());
    QCOMPARE(erased->erase(false), eOk);
    erased = nullptr;
    QVERIFY(lineId.isValid());

    // Writing through a read open is refused and changes nothing.
    OdDbLinePtr reader = lineId.safeOpenObject(OdDb::kForRead);
    try {
        reader->setStartPoint(OdGePoint3d(5, 5, 5));
        QFAIL("a read-open line was written");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eNotOpenForWrite);
    }
    // The refused write must leave the start point at its old value.
    QCOMPARE(reader->startPoint().x, 0.0);
    // upgradeOpen turns the read open into a write open, so the same write now succeeds.
    reader->upgradeOpen();
    reader->setStartPoint(OdGePoint3d(5, 5, 5));
    QCOMPARE(reader->startPoint().x, 5.0);
}

void TestDrawingDatabase::openModesFollowThePointers()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdDbObject* raw = nullptr;
    {
        OdDbLinePtr first = lineId.safeOpenObject(OdDb::kForRead);
        raw = first.get();
        // The open mode follows the strongest open held through any live pointer.
        QCOMPARE(raw->openMode(), OdDb::kForRead);
        {
            OdDbLinePtr second = lineId.safeOpenObject(OdDb::kForWrite);
            QCOMPARE(raw->openMode(), OdDb::kForWrite);
        }
        QCOMPARE(raw->openMode(), OdDb::kForWrite); // still open through the first pointer
    }
    // With both pointers gone the object is closed, and a read check on it throws.
    QCOMPARE(raw->openMode(), OdDb::kNotOpen);
    QCOMPARE(raw->numRefs(), 1L); // the database's own
    QVERIFY_EXCEPTION_THROWN(raw->assertReadEnabled(), OdError);

    // An object the caller still holds outlives its database, outside any database.
    OdDbLinePtr survivor = lineId.safeOpenObject();
    db = nullptr;
    // Once the database is gone, the held line is no longer database-resident but keeps its
    // fields.
    QVERIFY(!survivor->isDBRO());
    QCOMPARE(survivor->endPoint().x, 1.0);
}

namespace {

// setUp builds the state that undo must bring back; change runs inside the undo record.
struct UndoCase {
    std::function<void(OdDbDatabase*)> setUp;
    std::function<void(OdDbDatabase*)> change;
};

// Returns the first entity in model-space order. Each case that calls this has set up exactly one
// entity, so that entity is the one meant.
OdDbObjectId firstModelSpaceEntity(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    return space->newIterator()->objectId();
}

// Indexes 0 to 4 pick their cases; any other index gives the layer case.
UndoCase undoCase(int index)
{
    // Three vertices at (0,0), (1,0.1) and (2,0.2), with bulges 0, 0.25 and 0.5.
    auto addPolyline = [](OdDbDatabase* db) {
        OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
        for (int i = 0; i < 3; ++i) {
            OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
            vertex->setPosition(OdGePoint3d(i, i * 0.1, 0));
            vertex->setBulge(i * 0.25);
            polyline->appendVertex(vertex);
        }
        appendToModelSpace(db, polyline);
    };
    switch (index) {
    case 0: // a changed layer colour
        return {[](OdDbDatabase* db) { addLayer(db, OD_T("walls"), 3); },
                [](OdDbDatabase* db) {
                    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
                    OdDbLayerTableRecordPtr layer = layers->getAt(OD_T("walls"), OdDb::kForWrite);
                    layer->setColorIndex(1);
                    layer->setIsOff(true);
                }};
    case 1: // an added line
        return {[](OdDbDatabase* db) { addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)); },
                [](OdDbDatabase* db) { addLine(db, OdGePoint3d(2, 2, 0), OdGePoint3d(3, 3, 0)); }};
    case 2: // an erased line
        return {[](OdDbDatabase* db) { addLine(db, OdGePoint3d(0.1, 0.2, 0.3), OdGePoint3d(1, 1, 0)); },
                [](OdDbDatabase* db) {
                    OdDbEntityPtr line = firstModelSpaceEntity(db).safeOpenObject(OdDb::kForWrite);
                    line->erase();
                }};
    case 3: // edited vertices
        return {addPolyline, [](OdDbDatabase* db) {
                    OdDb2dPolylinePtr polyline = firstModelSpaceEntity(db).safeOpenObject(OdDb::kForWrite);
                    // Closing the polyline, moving each vertex by a third (not exact in binary)
                    // and adding a default vertex changes every part that describe prints.
                    polyline->makeClosed();
                    for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
                        OdDb2dVertexPtr vertex = it->entity(OdDb::kForWrite);
                        vertex->setPosition(vertex->position() + OdGeVector3d(1.0 / 3.0, 0, 0));
                        vertex->setBulge(-1);
                    }
                    OdDb2dVertexPtr extra = OdDb2dVertex::createObject();
                    polyline->appendVertex(extra);
                }};
    case 4: // an erased polyline takes its vertices along and brings them back
        return {addPolyline, [](OdDbDatabase* db) {
                    OdDbEntityPtr polyline = firstModelSpaceEntity(db).safeOpenObject(OdDb::kForWrite);
                    polyline->erase();
                }};
    default: // the current layer and an entity's layer
        return {[](OdDbDatabase* db) {
                    addLayer(db, OD_T("doors"), 5);
                    addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 1, 0));
                },
                [](OdDbDatabase* db) {
                    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
                    db->setCLAYER(layers->getAt(OD_T("doors")));
                    OdDbEntityPtr line = firstModelSpaceEntity(db).safeOpenObject(OdDb::kForWrite);
                    line->setLayer(OD_T("doors"));
                    line->setColorIndex(2);
                }};
    }
}

} // namespace

void TestDrawingDatabase::undoRestoresTheDrawingExactly_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("layer colour") << 0;
    QTest::newRow("added line") << 1;
    QTest::newRow("erased line") << 2;
    QTest::newRow("edited vertices") << 3;
    QTest::newRow("erased polyline") << 4;
    QTest::newRow("current layer and entity layer") << 5;
}

void TestDrawingDatabase::undoRestoresTheDrawingExactly()
{
    QFETCH(int, index);
    const UndoCase c = undoCase(index);
    OdDbDatabasePtr db = newDatabase();
    c.setUp(db);
    // before is taken with no record open, so the setup itself is not part of the undo.
    const QString before = describe(db);
    db->startUndoRecord();
    c.change(db);
    const QString changed = describe(db);
    // A change that left the text alone would make the comparison after undo prove nothing.
    QVERIFY2(changed != before, qPrintable(changed));
    QVERIFY(db->hasUndo());
    db->undo();
    const QString after = describe(db);
    // An added object stays, erased; everything else is as before.
    QCOMPARE(after.split('\n').filter("erased 0"), before.split('\n').filter("erased 0"));
    // In the added-line case the new line is still listed, marked erased, so only the filtered
    // lines can match there.
    if (index != 1)
        QCOMPARE(after, before);
}

void TestDrawingDatabase::undoTakesOnlyTheLastRecord()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    // Each call opens the line for write, and with it the undo record saves the line's state
    // before that open.
    auto moveTo = [&](double x) {
        OdDbLinePtr line = lineId.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(x, 0, 0));
    };
    auto endX = [&] { return OdDbLinePtr(lineId.safeOpenObject())->endPoint().x; };
    moveTo(2); // before any record: not undoable
    db->startUndoRecord();
    moveTo(3);
    moveTo(4); // the first write open of the record keeps 2
    db->startUndoRecord();
    moveTo(5);
    db->undo();
    // Undo takes only record B back, which saved 4 when it first opened the line.
    QCOMPARE(endX(), 4.0);
    db->disableUndoRecording(true); // as a failed layout switch undoes its record
    QVERIFY(!db->isUndoRecording());
    db->undo();
    db->disableUndoRecording(false);
    // The disabled recording keeps the undo itself from being recorded, and record A brings back
    // 2, the value its first write open saved.
    QCOMPARE(endX(), 2.0);
    QVERIFY(!db->hasUndo());
    db->undo(); // nothing left: no change, no error
    QCOMPARE(endX(), 2.0);
}

void TestDrawingDatabase::undoKeepsFieldsOnlyTheUndoFilerWrites()
{
    OdDbDatabasePtr db = newDatabase();
    OdSmartPtr<TaggedEntity> tagged = TaggedEntity::createObject();
    tagged->value = 1;
    // Both fields are set before the append, so the database holds 1 and 10.
    tagged->undoOnly = 10;
    const OdDbObjectId id = appendToModelSpace(db, tagged);
    tagged = nullptr;

    // The write open inside the record saves the object through the undo filer, undo-only field
    // included, so undo brings back 1 and 10.
    db->startUndoRecord();
    {
        OdSmartPtr<TaggedEntity> open = id.safeOpenObject(OdDb::kForWrite);
        open->value = 2;
        open->undoOnly = 20;
    }
    db->undo();
    OdSmartPtr<TaggedEntity> restored = id.safeOpenObject();
    QCOMPARE(restored->value, 1);
    QCOMPARE(restored->undoOnly, 10);

    // A copy goes through the copy filer: the undo-only field stays behind.
    OdSmartPtr<TaggedEntity> copy = restored->clone();
    QCOMPARE(copy->value, 1);
    QCOMPARE(copy->undoOnly, 0);
    QVERIFY(!copy->isDBRO());
    QVERIFY(copy->ownerId().isNull());
}

void TestDrawingDatabase::undoThatFailsLeavesEveryObjectAsItWas()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    OdSmartPtr<RefusingObject> refusing = RefusingObject::createObject();
    refusing->first = 1;
    refusing->second = 1;
    const OdDbObjectId refusingId = db->addOdDbObject(refusing);
    refusing = nullptr;

    // The record holds three things: the changed line, the changed refusing object, and a line
    // added after the opens were closed.
    db->startUndoRecord();
    {
        OdDbLinePtr line = lineId.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(9, 9, 9));
        OdSmartPtr<RefusingObject> object = refusingId.safeOpenObject(OdDb::kForWrite);
        object->first = 2;
        object->second = 2;
    }
    const OdDbObjectId added = addLine(db, OdGePoint3d(5, 5, 5), OdGePoint3d(6, 6, 6));
    const QString changed = describe(db);

    RefusingObject::refuse = true;
    // With the object refusing, undo must throw the object's own error code.
    try {
        db->undo();
        QFAIL("an undo whose object refused its data succeeded");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eMakeMeProxy);
    }
    RefusingObject::refuse = false;
    // The whole drawing must match its changed state: the line not moved back and the added line
    // not erased.
    QCOMPARE(describe(db), changed);
    {
        OdSmartPtr<RefusingObject> object = refusingId.safeOpenObject();
        QCOMPARE(object->first, 2); // not half restored
        QCOMPARE(object->second, 2);
    }
    // The failed undo must keep its record, so it can be tried again.
    QVERIFY(db->hasUndo());

    db->undo(); // the record was kept and works once the object accepts it
    OdSmartPtr<RefusingObject> object = refusingId.safeOpenObject();
    QCOMPARE(object->first, 1);
    QCOMPARE(object->second, 1);
    QCOMPARE(OdDbLinePtr(lineId.safeOpenObject())->endPoint().x, 1.0);
    QVERIFY(added.isErased());
}

void TestDrawingDatabase::transactionsAbortAndEnd()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    auto setEnd = [&](double x) {
        OdDbLinePtr line = lineId.safeOpenObject(OdDb::kForWrite);
        line->setEndPoint(OdGePoint3d(x, 0, 0));
    };
    auto endX = [&] { return OdDbLinePtr(lineId.safeOpenObject())->endPoint().x; };

    // An aborted transaction takes back its writes and erases the objects added inside it.
    db->startTransaction();
    setEnd(2);
    const OdDbObjectId inside = addLine(db, OdGePoint3d(), OdGePoint3d(0, 1, 0));
    QCOMPARE(db->numActiveTransactions(), 1);
    db->abortTransaction();
    QCOMPARE(endX(), 1.0);
    QVERIFY(inside.isErased());
    QCOMPARE(db->numActiveTransactions(), 0);

    // Ended transactions belong to the enclosing undo record.
    db->startUndoRecord();
    db->startTransaction();
    setEnd(3);
    db->startTransaction();
    setEnd(4);
    db->endTransaction();
    db->endTransaction();
    QCOMPARE(endX(), 4.0);
    db->undo();
    QCOMPARE(endX(), 1.0);

    // With no transaction open, endTransaction throws.
    QVERIFY_EXCEPTION_THROWN(db->endTransaction(), OdError);
}

void TestDrawingDatabase::layerUsageAndViewportOverrides()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId used = addLayer(db, OD_T("used"));
    const OdDbObjectId unused = addLayer(db, OD_T("unused"));
    const OdDbObjectId current = addLayer(db, OD_T("current"));
    db->setCLAYER(current);
    {
        OdDbLinePtr line = OdDbLine::createObject();
        appendToModelSpace(db, line);
        // The layer is set after the append and must read back by name.
        line->setLayer(used);
        QCOMPARE(line->layer(), OdString(OD_T("used")));
    }
    const OdDbObjectId onErased = addLayer(db, OD_T("onErased"));
    {
        OdDbLinePtr gone = OdDbLine::createObject();
        appendToModelSpace(db, gone);
        gone->setLayer(onErased);
        gone->erase();
    }
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    // After generateUsageData a layer counts as in use only if a live entity uses it, it is the
    // current layer, or it is layer 0. A layer used only by an erased entity is not.
    layers->generateUsageData();
    auto inUse = [](const OdDbObjectId& id) { return OdDbLayerTableRecordPtr(id.safeOpenObject())->isInUse(); };
    QVERIFY(inUse(used));
    QVERIFY(inUse(current));
    QVERIFY(inUse(db->getLayerZeroId()));
    QVERIFY(!inUse(unused));
    QVERIFY(!inUse(onErased));

    // Viewport overrides answer for their viewport only.
    OdDbObjectId viewport = OdDbViewportTablePtr(db->getViewportTableId().safeOpenObject())->getActiveViewportId();
    OdDbLayerTableRecordPtr layer = used.safeOpenObject(OdDb::kForWrite);
    layer->setColor(OdCmColor::fromIndex(1), viewport);
    layer->setLineWeight(OdDb::kLnWt050, viewport);
    layer->setFrozenInViewport(viewport, true);
    bool isOverride = false;
    // The override answers for its viewport only and reports itself through isOverride; the
    // layer's own colour stays 7.
    QCOMPARE(layer->color(viewport, &isOverride).colorIndex(), OdInt16(1));
    QVERIFY(isOverride);
    QCOMPARE(layer->colorIndex(), OdInt16(7));
    QCOMPARE(layer->color(db->getModelSpaceId(), &isOverride).colorIndex(), OdInt16(7));
    QVERIFY(!isOverride);
    QVERIFY(layer->hasOverrides(viewport));
    QVERIFY(layer->isFrozenInViewport(viewport));
    // removeViewportOverrides clears the colour and lineweight overrides but not the freeze in
    // that viewport.
    layer->removeViewportOverrides(viewport);
    QVERIFY(!layer->hasOverrides(viewport));
    QCOMPARE(layer->lineWeight(viewport), OdDb::kLnWtByLwDefault);
    QVERIFY(layer->isFrozenInViewport(viewport));

    // A layer has a colour of its own; names are unique without regard to case.
    QVERIFY_EXCEPTION_THROWN(layer->setColor(OdCmColor(OdCmEntityColor::kByLayer)), OdError);
    OdDbLayerTableRecordPtr twin = OdDbLayerTableRecord::createObject();
    twin->setName(OD_T("USED"));
    // "USED" clashes with "used" because names ignore case; the table is reopened for write so
    // that add reaches the duplicate check.
    layers->upgradeOpen();
    try {
        layers->add(twin);
        QFAIL("a second layer of one name was added");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eDuplicateKey);
    }
}

void TestDrawingDatabase::layoutsSwitchTileModeAndPaperSpace()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbObjectId block;
    // createLayout also reports the new layout's block through its second argument.
    const OdDbObjectId second = db->createLayout(OD_T("Sheet 2"), &block);
    // The same name in another case is refused.
    QVERIFY_EXCEPTION_THROWN(db->createLayout(OD_T("sheet 2")), OdError);
    db->setCurrentLayout(OD_T("Sheet 2"));
    QCOMPARE(db->currentLayoutId(), second);
    // Making a paper layout current turns TILEMODE off and makes its block the paper space; going
    // back to Model turns TILEMODE on again.
    QVERIFY(!db->getTILEMODE());
    QCOMPARE(db->getPaperSpaceId(), block);
    QCOMPARE(db->getActiveLayoutBTRId(), block);
    db->setCurrentLayout(OD_T("Model"));
    QVERIFY(db->getTILEMODE());
    QCOMPARE(db->getActiveLayoutBTRId(), db->getModelSpaceId());
    try {
        db->setCurrentLayout(OD_T("missing"));
        QFAIL("a missing layout was made current");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eKeyNotFound);
    }
    OdDbLayoutPtr layout = second.safeOpenObject(OdDb::kForWrite);
    OdGeExtents3d extents;
    // A fresh layout has no valid extents until EXTMIN and EXTMAX are set.
    QCOMPARE(layout->getGeomExtents(extents), eInvalidExtents);
    layout->setEXTMIN(OdGePoint3d(0, 0, 0));
    layout->setEXTMAX(OdGePoint3d(1024, 512, 0));
    QCOMPARE(layout->getGeomExtents(extents), eOk);
    QCOMPARE(extents.maxPoint().x, 1024.0);
}

void TestDrawingDatabase::clonesOwnTheirVertices()
{
    OdDbDatabasePtr db = newDatabase();
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(OdGePoint3d(1, 2, 0));
    polyline->appendVertex(vertex);
    const OdDbObjectId id = appendToModelSpace(db, polyline);
    // The vertex is appended before its polyline joins the database, and it gets an id and the
    // polyline as owner on that append.
    QVERIFY(!vertex->objectId().isNull()); // joined the database with its polyline
    QCOMPARE(vertex->ownerId(), id);
    polyline = nullptr;
    vertex = nullptr;

    OdDb2dPolylinePtr original = id.safeOpenObject();
    // The clone copies the vertex as a new object outside any database, so editing it leaves the
    // original's vertex at x = 1.
    OdDb2dPolylinePtr copy = original->clone();
    QCOMPARE(copy->numVertices(), OdUInt32(1));
    OdDb2dVertexPtr copied = copy->vertexIterator()->entity();
    QVERIFY(!copied->isDBRO());
    copied->setPosition(OdGePoint3d(7, 7, 0));
    OdDb2dVertexPtr kept = original->vertexIterator()->entity();
    QCOMPARE(kept->position().x, 1.0);
}

void TestDrawingDatabase::extendedDataPerApplication()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId id = addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0));
    OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
    OdResBufPtr first = OdResBuf::newRb(OdResBufTypes::kDxfRegAppName, OdString("ONE"));
    first->setNext(OdResBuf::newRb(OdResBufTypes::kDxfXdInteger16, OdInt16(1)));
    // Two applications in one chain: ONE with a 16-bit integer, TWO with a string.
    first->last()->setNext(OdResBuf::newRb(OdResBufTypes::kDxfRegAppName, OdString("TWO")));
    first->last()->setNext(OdResBuf::newRb(OdResBufTypes::kDxfXdAsciiString, OdString("two")));
    line->setXData(first);
    // Asking for "two" finds TWO, so application names ignore case.
    QCOMPARE(line->xData(OD_T("two"))->next()->getString(), OdString("two"));

    db->startUndoRecord();
    // The line is closed and opened again after the record starts, so the write open inside the
    // record saves the state from before the changes.
    line = nullptr;
    line = id.safeOpenObject(OdDb::kForWrite);
    // Replacing one application keeps the other; a name alone removes its data.
    OdResBufPtr replace = OdResBuf::newRb(OdResBufTypes::kDxfRegAppName, OdString("ONE"));
    replace->setNext(OdResBuf::newRb(OdResBufTypes::kDxfXdReal, 2.5));
    line->setXData(replace);
    QCOMPARE(line->xData(OD_T("ONE"))->next()->getDouble(), 2.5);
    QCOMPARE(line->xData(OD_T("TWO"))->next()->getString(), OdString("two"));
    line->setXData(OdResBuf::newRb(OdResBufTypes::kDxfRegAppName, OdString("TWO")));
    QVERIFY(line->xData(OD_T("TWO")).isNull());
    line = nullptr;

    // Undo brings both applications back, ONE with its integer again.
    db->undo();
    line = id.safeOpenObject();
    QCOMPARE(line->xData(OD_T("ONE"))->next()->getInt16(), OdInt16(1));
    QCOMPARE(line->xData(OD_T("TWO"))->next()->getString(), OdString("two"));
    // Reading the integer as a string throws rather than converting it.
    QVERIFY_EXCEPTION_THROWN(line->xData(OD_T("ONE"))->next()->getString(), OdError);
}

void TestDrawingDatabase::entityDefaultsAndProperties()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId layer = addLayer(db, OD_T("red"), 1);
    db->setCLAYER(layer);
    db->setCECOLOR(OdCmColor::fromIndex(3));
    OdDbPointPtr point = OdDbPoint::createObject();
    // setDatabaseDefaults takes the current layer, the current colour and the ByLayer linetype.
    point->setDatabaseDefaults(db);
    QCOMPARE(point->layerId(), layer);
    QCOMPARE(point->colorIndex(), OdInt16(3));
    QCOMPARE(point->linetypeId(), db->getLinetypeByLayerId());

    OdDbLinePtr line = OdDbLine::createObject();
    // A line not yet in a database has no layer; on append it takes the current layer.
    QVERIFY(line->layerId().isNull());
    appendToModelSpace(db, line); // unset properties take the defaults on append
    QCOMPARE(line->layerId(), layer);
    line->setColorIndex(5);
    line->setLineWeight(OdDb::kLnWt030);
    line->setVisibility(OdDb::kInvisible);
    line->setTransparency(OdCmTransparency(OdUInt8(128)));
    // setPropertiesFrom copies colour, lineweight, visibility and transparency.
    point->setPropertiesFrom(line);
    QCOMPARE(point->colorIndex(), OdInt16(5));
    QCOMPARE(point->lineWeight(), OdDb::kLnWt030);
    QCOMPARE(point->visibility(), OdDb::kInvisible);
    QCOMPARE(point->transparency().alpha(), OdUInt8(128));
    try {
        line->setLayer(OD_T("no such layer"));
        QFAIL("an entity took a missing layer");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eKeyNotFound);
    }
    // A zero normal is refused.
    QVERIFY_EXCEPTION_THROWN(line->setNormal(OdGeVector3d()), OdError);
    line->highlight();
    QVERIFY(line->isHighlighted());
}

void TestDrawingDatabase::entityRarePropertiesKeptApart()
{
    // Plot style, colour object and parts highlighted alone live apart from the
    // entity's fields: each must be kept, copied, undone and cleared on its own.
    OdDbDatabasePtr db = newDatabase();
    // An xrecord stands in as the target of the colour id.
    const OdDbObjectId colour = db->addOdDbObject(OdDbXrecord::createObject());
    const OdDbObjectId id = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    // Edge 3 of the line, whose marker must show in highlightedMarkers.
    const OdDbFullSubentPath edge(OdDbObjectIdArray{id}, OdDbSubentId(OdDb::kEdgeSubentType, 3));
    {
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        QVERIFY(line->plotStyleName().isEmpty());
        QVERIFY(line->colorId().isNull());
        QVERIFY(line->highlightedMarkers().empty());
        line->setPlotStyleName(OD_T("Thick"));
        line->setColorId(colour);
        line->highlight(true, edge);
    }
    db->startUndoRecord();
    {
        OdDbLinePtr line = id.safeOpenObject(OdDb::kForWrite);
        line->setPlotStyleName(OdString());
        line->setColorId(OdDbObjectId());
        QVERIFY(line->plotStyleName().isEmpty());
        QVERIFY(line->colorId().isNull());
        // Clearing plot style and colour leaves the highlighted edge in place.
        QCOMPARE(line->highlightedMarkers(), std::vector<OdGsMarker>{3});
    }
    db->undo();
    OdDbLinePtr line = id.safeOpenObject();
    QCOMPARE(line->plotStyleName().toQString(), QStringLiteral("Thick"));
    QCOMPARE(line->colorId(), colour);
    // Highlighting is display state: undo leaves it as it is, a copy has none.
    QCOMPARE(line->highlightedMarkers(), std::vector<OdGsMarker>{3});
    // A clone carries plot style and colour but not highlighting.
    OdDbLinePtr copy = line->clone();
    QCOMPARE(copy->plotStyleName().toQString(), QStringLiteral("Thick"));
    QCOMPARE(copy->colorId(), colour);
    QVERIFY(copy->highlightedMarkers().empty());
    OdDbPointPtr point = OdDbPoint::createObject();
    point->setPropertiesFrom(line);
    QCOMPARE(point->plotStyleName().toQString(), QStringLiteral("Thick"));
    // setPropertiesFrom copies the plot style, and setDatabaseDefaults clears it again.
    point->setDatabaseDefaults(db);
    QVERIFY(point->plotStyleName().isEmpty());
    // Unhighlighting the edge empties the markers without touching the plot style.
    line->highlight(false, edge);
    QVERIFY(line->highlightedMarkers().empty());
    QCOMPARE(line->plotStyleName().toQString(), QStringLiteral("Thick"));
}

void TestDrawingDatabase::transformKeepsPolylinesInTheirPlane()
{
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    // The first vertex has bulge 0.5 and start and end widths of 1.
    polyline->addVertexAt(0, OdGePoint2d(0, 0), 0.5, 1.0, 1.0);
    polyline->addVertexAt(1, OdGePoint2d(2, 0));
    // An index past the two vertices is refused.
    QVERIFY_EXCEPTION_THROWN(polyline->addVertexAt(5, OdGePoint2d()), OdError);
    OdGePoint3d before0, before1;
    polyline->getPointAt(0, before0);
    polyline->getPointAt(1, before1);

    // A mirror about the plane x = 1 swaps the ends and keeps the arc on its side.
    OdGeMatrix3d mirror;
    // The matrix maps x to 2 - x, so (0,0) goes to (2,0) and (2,0) goes to (0,0). The normal turns
    // to -z while the bulge stays 0.5, which keeps the arc on the same side.
    mirror.entry[0][0] = -1;
    mirror.entry[0][3] = 2;
    QCOMPARE(polyline->transformBy(mirror), eOk);
    OdGePoint3d after0, after1;
    polyline->getPointAt(0, after0);
    polyline->getPointAt(1, after1);
    QVERIFY(after0.isEqualTo(OdGePoint3d(2, 0, 0)));
    QVERIFY(after1.isEqualTo(OdGePoint3d(0, 0, 0)));
    QCOMPARE(polyline->normal().z, -1.0);
    QCOMPARE(polyline->getBulgeAt(0), 0.5);

    // Scaling doubles widths; a translation moves the elevation.
    polyline->transformBy(OdGeMatrix3d::scaling(2.0));
    double start = 0, end = 0;
    polyline->getWidthsAt(0, start, end);
    QCOMPARE(start, 2.0);
    polyline->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 0, 3)));
    OdGePoint3d moved;
    polyline->getPointAt(0, moved);
    QVERIFY(moved.isEqualTo(OdGePoint3d(4, 0, 3)));

    OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    // A quarter turn about z takes (1,0,0) to (0,1,0).
    line->transformBy(OdGeMatrix3d::rotation(M_PI / 2, OdGeVector3d::kZAxis));
    QVERIFY(line->endPoint().isEqualTo(OdGePoint3d(0, 1, 0)));
}

void TestDrawingDatabase::selectionSetHoldsIdsAndPaths()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId a = addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0));
    const OdDbObjectId b = addLine(db, OdGePoint3d(), OdGePoint3d(0, 1, 0));
    OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(db.get());
    set->append(a);
    // Appending a again, or edge a second time, adds nothing. numEntities counts members, not
    // paths, so a and b give 2.
    set->append(a);
    const OdDbFullSubentPath edge(OdDbObjectIdArray{b}, OdDbSubentId(OdDb::kEdgeSubentType, 1));
    const OdDbFullSubentPath vertex(OdDbObjectIdArray{b}, OdDbSubentId(OdDb::kVertexSubentType, 0));
    set->append(edge);
    set->append(vertex);
    set->append(edge);
    QCOMPARE(set->numEntities(), OdUInt32(2));
    QVERIFY(set->isMember(a) && set->isMember(b) && set->isMember(edge));
    QCOMPARE(set->objectIdArray(), (OdDbObjectIdArray{a, b}));

    OdDbSelectionSetIteratorPtr it = set->newIterator();
    QCOMPARE(it->objectId(), a);
    QCOMPARE(it->subentCount(), OdUInt32(0));
    it->next();
    // b's two paths are kept in append order, so index 1 is the vertex path and index 2 does not
    // exist.
    QCOMPARE(it->subentCount(), OdUInt32(2));
    OdDbFullSubentPath path;
    QVERIFY(it->getSubentity(1, path));
    QCOMPARE(path.subentId().type(), OdDb::kVertexSubentType);
    QVERIFY(!it->getSubentity(2, path));
    QVERIFY(!it->next());

    // b stays a member while any of its paths is left.
    set->remove(edge);
    QVERIFY(set->isMember(b));
    set->remove(vertex); // its last path: the member goes
    QVERIFY(!set->isMember(b));
    set->remove(a);
    QCOMPARE(set->numEntities(), OdUInt32(0));

    OdDbDatabasePtr other = newDatabase();
    const OdDbObjectId foreign = addLine(other, OdGePoint3d(), OdGePoint3d(1, 1, 0));
    // Ids from another database and null ids are refused.
    QVERIFY_EXCEPTION_THROWN(set->append(foreign), OdError);
    QVERIFY_EXCEPTION_THROWN(set->append(OdDbObjectId()), OdError);
    set->append(b);
    set->clear();
    QCOMPARE(set->numEntities(), OdUInt32(0));
    // clear keeps the set's database.
    QCOMPARE(set->baseDatabase(), db.get());

    // Removing from the middle keeps the others' order and lookups; a removed id
    // comes back at the end.
    std::vector<OdDbObjectId> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(addLine(db, OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0)));
    for (const OdDbObjectId& id : ids)
        set->append(id);
    // After these removals [0,2,4] is left, and the edge path on 4 adds no member, so the count is
    // 3. Appending 1 and removing 0 gives [2,4,1].
    set->remove(ids[1]);
    set->remove(ids[3]);
    QVERIFY(!set->isMember(ids[1]) && set->isMember(ids[4]));
    set->append(OdDbFullSubentPath(OdDbObjectIdArray{ids[4]}, OdDbSubentId(OdDb::kEdgeSubentType, 2)));
    QCOMPARE(set->numEntities(), OdUInt32(3));
    set->append(ids[1]);
    set->remove(ids[0]);
    QCOMPARE(set->objectIdArray(), (OdDbObjectIdArray{ids[2], ids[4], ids[1]}));
    it = set->newIterator();
    it->next();
    QCOMPARE(it->objectId(), ids[4]);
    QCOMPARE(it->subentCount(), OdUInt32(1));
    // Removing 4 drops its path too, and appending it again puts it last as a plain id: [2,1,4].
    set->remove(ids[4]);
    set->append(ids[4]);
    QVERIFY(!set->isMember(OdDbFullSubentPath(OdDbObjectIdArray{ids[4]}, OdDbSubentId(OdDb::kEdgeSubentType, 2))));
    QCOMPARE(set->objectIdArray(), (OdDbObjectIdArray{ids[2], ids[1], ids[4]}));

    // Many removals, past the point where the set closes its gaps: what is left keeps
    // its order, its paths and its lookups, also in a set it is appended to.
    set->clear();
    ids.clear();
    for (int i = 0; i < 300; ++i)
        ids.push_back(addLine(db, OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0)));
    for (const OdDbObjectId& id : ids)
        set->append(OdDbFullSubentPath(OdDbObjectIdArray{id}, OdDbSubentId(OdDb::kEdgeSubentType, 1)));
    OdDbObjectIdArray left;
    for (int i = 0; i < 300; ++i) {
        // Keeps every i with i % 7 == 3, so 3, 10, up to 297, 43 members. After step i, the count
        // is the 300 - i - 1 not yet visited plus those kept.
        if (i % 7 == 3)
            left.append(ids[i]);
        else
            set->remove(ids[i]);
        QCOMPARE(set->numEntities(), OdUInt32(300 - i - 1 + left.size()));
    }
    QCOMPARE(set->objectIdArray(), left);
    for (int i = 0; i < 300; ++i)
        QCOMPARE(set->isMember(ids[i]), i % 7 == 3);
    OdDbSelectionSetPtr copy = OdDbSelectionSet::createObject(db.get());
    // Appending a whole set copies its members in order, each with its one edge path.
    copy->append(set.get());
    QCOMPARE(copy->objectIdArray(), left);
    OdUInt32 members = 0;
    for (it = copy->newIterator(); !it->done(); it->next(), ++members)
        QCOMPARE(it->subentCount(), OdUInt32(1));
    QCOMPARE(members, OdUInt32(left.size()));
    // ids[0] goes to the end and the first kept id is removed; the expected list changes the same
    // way.
    set->append(ids[0]);
    set->remove(left.first());
    left.removeAt(0);
    left.append(ids[0]);
    QCOMPARE(set->objectIdArray(), left);
    set->clear();
}

namespace {

using Filler = std::function<OdDbObjectPtr()>;

// Writes the object's fields into a memory filer of file type, with no database, and returns the
// bytes. Two objects that file equal bytes carry equal filed fields.
std::vector<OdUInt8> filed(const OdDbObject* object)
{
    OdDbDwgMemoryFilerPtr filer = OdDbDwgMemoryFiler::createObject(nullptr, OdDbFiler::kFileFiler);
    object->dwgOut(filer);
    return filer->data();
}

} // namespace

void TestDrawingDatabase::everyClassFilesWhatItReads_data()
{
    // Each row builds a detached object of one class with fields set away from their defaults.
    QTest::addColumn<Filler>("make");
    QTest::newRow("layer") << Filler([] {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OD_T("L"));
        layer->setIsFrozen(true);
        layer->setVPDFLT(true);
        layer->setColor(OdCmColor::fromIndex(42));
        layer->setLineWeight(OdDb::kLnWt211);
        layer->setTransparency(OdCmTransparency(OdUInt8(7)));
        layer->setPlotStyleName(OD_T("Style"));
        layer->setDescription(OD_T("walls"));
        return OdDbObjectPtr(layer);
    });
    QTest::newRow("linetype") << Filler([] {
        OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
        linetype->setName(OD_T("DASHDOT"));
        linetype->setComments(OD_T("__ . __"));
        linetype->setPatternLength(1.5);
        linetype->setNumDashes(2);
        linetype->setDashLengthAt(0, 1.0);
        linetype->setDashLengthAt(1, -0.5);
        linetype->setTextAt(1, OD_T("GAS"));
        linetype->setShapeOffsetAt(1, OdGeVector2d(0.1, -0.2));
        linetype->setShapeIsUprightAt(1, true);
        return OdDbObjectPtr(linetype);
    });
    QTest::newRow("text style") << Filler([] {
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
        style->setName(OD_T("S"));
        style->setIsShapeFile(true);
        style->setFileName(OD_T("eng.shx"));
        style->setBigFontFileName(OD_T("chn.shx"));
        style->setObliquingAngle(0.25);
        return OdDbObjectPtr(style);
    });
    QTest::newRow("viewport") << Filler([] {
        OdDbViewportTableRecordPtr viewport = OdDbViewportTableRecord::createObject();
        viewport->setName(OD_T("*Active"));
        viewport->setCircleSides(20000);
        viewport->setViewDirection(OdGeVector3d(1, 1, 1));
        viewport->setCenterPoint(OdGePoint2d(3, 4));
        return OdDbObjectPtr(viewport);
    });
    QTest::newRow("dimension style") << Filler([] {
        OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
        style->setName(OD_T("D"));
        style->setDimfxlon(true);
        style->setDimfxl(2.5);
        style->setDimarcsym(2);
        return OdDbObjectPtr(style);
    });
    QTest::newRow("layout") << Filler([] {
        OdDbLayoutPtr layout = OdDbLayout::createObject();
        layout->setLayoutName(OD_T("Sheet"));
        layout->setPlotSettingsName(OD_T("A3"));
        layout->setTabOrder(3);
        layout->setPSLTSCALE(false);
        layout->setINSBASE(OdGePoint3d(1, 2, 3));
        layout->setEXTMAX(OdGePoint3d(9, 9, 9));
        const char picture[3] = {'B', 'M', 0};
        layout->setThumbnailBitmap(picture, 3);
        return OdDbObjectPtr(layout);
    });
    QTest::newRow("xrecord") << Filler([] {
        OdDbXrecordPtr record = OdDbXrecord::createObject();
        OdResBufPtr data = OdResBuf::newRb(1, OdString("text"));
        data->setNext(OdResBuf::newRb(10, OdGePoint3d(1, 2, 3)));
        data->last()->setNext(OdResBuf::newRb(290));
        record->setFromRbChain(data);
        return OdDbObjectPtr(record);
    });
    QTest::newRow("proxy entity") << Filler([] {
        OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
        OdDbProxyData data;
        data.originalClassName = OD_T("ExDbAxis");
        data.originalDxfName = OD_T("EXCUSTOBJECT");
        data.applicationDescription = OD_T("App|Description");
        data.proxyFlags = 3069;
        data.data = OdUInt8Array{1, 2, 3, 0, 255};
        data.dxfItems = OdResBuf::newRb(100, OdString("ExDbEntity"));
        proxy->setProxyData(data);
        proxy->setColorIndex(4);
        return OdDbObjectPtr(proxy);
    });
    QTest::newRow("lightweight polyline") << Filler([] {
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        polyline->addVertexAt(0, OdGePoint2d(1, 2), 0.5, 0.1, 0.2);
        polyline->addVertexAt(1, OdGePoint2d(3, 4));
        polyline->setClosed(true);
        polyline->setElevation(7);
        polyline->setNormal(OdGeVector3d(0, 1, 0));
        return OdDbObjectPtr(polyline);
    });
    QTest::newRow("point") << Filler([] {
        OdDbPointPtr point = OdDbPoint::createObject();
        point->setPosition(OdGePoint3d(1, 2, 3));
        point->setThickness(2);
        point->setEcsRotation(0.5);
        point->setLinetypeScale(3);
        point->setVisibility(OdDb::kInvisible);
        return OdDbObjectPtr(point);
    });
}

void TestDrawingDatabase::everyClassFilesWhatItReads()
{
    QFETCH(Filler, make);
    OdDbObjectPtr original = make();
    // The clone must have the same class, and filing it must give the same bytes as the original.
    OdDbObjectPtr copy = original->clone();
    QCOMPARE(copy->isA(), original->isA());
    // The copy files exactly as the original: every field written is read back.
    QVERIFY(filed(copy) == filed(original));
    // And a default object files differently, so the fields were really carried.
    OdDbObjectPtr empty = original->isA()->create();
    QVERIFY(filed(empty) != filed(original));
}

void TestDrawingDatabase::dictionariesAndExtensionDictionaries()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lineId = addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0));
    OdDbLinePtr line = lineId.safeOpenObject(OdDb::kForWrite);
    // A second call keeps the same extension dictionary, and the line owns it.
    line->createExtensionDictionary();
    const OdDbObjectId extension = line->extensionDictionary();
    line->createExtensionDictionary(); // once only
    QCOMPARE(line->extensionDictionary(), extension);
    line = nullptr;

    OdDbDictionaryPtr dictionary = extension.safeOpenObject(OdDb::kForWrite);
    QCOMPARE(dictionary->ownerId(), lineId);
    for (const OdChar* name : {OD_T("zeta"), OD_T("Alpha"), OD_T("beta")}) {
        OdDbXrecordPtr record = OdDbXrecord::createObject();
        record->setFromRbChain(OdResBuf::newRb(1, OdString(name)));
        dictionary->setAt(name, record);
    }
    // Keys ignore case.
    QCOMPARE(dictionary->getAt(OD_T("ALPHA")), dictionary->getAt(OD_T("alpha")));
    QStringList collated, sorted;
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(); !it->done(); it->next())
        collated << it->name().toQString();
    for (OdDbDictionaryIteratorPtr it = dictionary->newIterator(OdRx::kDictSorted); !it->done(); it->next())
        sorted << it->name().toQString();
    // The plain iterator gives insertion order, and kDictSorted sorts by name.
    QCOMPARE(collated, (QStringList{"zeta", "Alpha", "beta"}));
    QCOMPARE(sorted, (QStringList{"Alpha", "beta", "zeta"}));

    OdDbXrecordPtr beta = dictionary->getAt(OD_T("beta"), OdDb::kForRead);
    QCOMPARE(beta->rbChain()->getString(), OdString("beta"));
    QCOMPARE(beta->ownerId(), extension);
    // Removing by a key in another case returns the removed entry's id, leaving two entries.
    QCOMPARE(dictionary->remove(OD_T("BETA")), beta->objectId());
    QCOMPARE(dictionary->numEntries(), OdUInt32(2));
    QVERIFY(dictionary->setName(OD_T("zeta"), OD_T("omega")));
    // Renaming onto "alpha" fails because "Alpha" already holds that key.
    QVERIFY(!dictionary->setName(OD_T("omega"), OD_T("alpha"))); // taken
    QVERIFY(dictionary->has(OD_T("omega")));
}

TRV_TEST_MAIN(TestDrawingDatabase)
#include "tst_drawingdatabase.moc"
