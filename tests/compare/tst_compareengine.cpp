// The comparison engine on bare databases: what the table, material, layout and
// entity copies carry into the result drawing, what they record, the switches and
// the result view.

#include "CompareFixture.h"
#include "CompareSetupDlg.h"

#include "dialogs/MessageBox.h"

#include "OdDb2dPolyline.h"
#include "OdDb3dPolyline.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbDictionary.h"
#include "OdDbDimension.h"
#include "OdDbDxfReader.h"
#include "OdDbEllipse.h"
#include "OdDbHatch.h"
#include "OdDbLayout.h"
#include "OdDbLeader.h"
#include "OdDbMText.h"
#include "OdDbMaterial.h"
#include "OdDbProxy.h"
#include "OdDbSolid.h"
#include "OdDbSpline.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "OdError.h"
#include "OdRxSystemServices.h"
#include "PaperSheet.h"

#include "TestMain.h"

#include <QDialogButtonBox>
#include <QAbstractButton>
#include <QTimer>

#include <cmath>

using namespace CompareTest;
using namespace DrawingTest;

namespace {

// Angles in this file are in radians, so kPi is a half turn.
constexpr double kPi = 3.14159265358979323846;

// Gives the defaults only to an entity that has none yet (no database).
OdDbObjectId addEntity(OdDbDatabase* db, OdDbEntity* entity)
{
    // Both conditions must hold. An entity that already lives in a database, or that already has a
    // layer, keeps its settings. That is why commonProperties can call setDatabaseDefaults first
    // and then change the colour and visibility.
    if (entity->database() == nullptr && entity->layerId().isNull())
        entity->setDatabaseDefaults(db);
    return appendToModelSpace(db, entity);
}

// Adds a two-dash linetype: a dash of 0.5 and a gap of 0.25, with pattern length 0.75.
OdDbObjectId addLinetype(OdDbDatabase* db, const OdString& name)
{
    OdDbLinetypeTablePtr table = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(name);
    linetype->setNumDashes(2);
    linetype->setPatternLength(0.75);
    linetype->setDashLengthAt(0, 0.5);
    linetype->setDashLengthAt(1, -0.25);
    return table->add(linetype);
}

OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block);
}

// Defaults come from the block's own database, and they are applied on every call. Any layer,
// colour or linetype set on the entity before this call is replaced; geometry such as a position
// or points is kept.
OdDbObjectId addToBlock(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    entity->setDatabaseDefaults(blockId.database());
    return block->appendOdDbEntity(entity);
}

// The owner may be model space or another block, and the tests build nested and cyclic block
// chains this way.
OdDbObjectId addReference(const OdDbObjectId& ownerId, const OdDbObjectId& blockId, const OdGePoint3d& position)
{
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(blockId);
    reference->setPosition(position);
    return addToBlock(ownerId, reference);
}

OdDbObjectId lineIn(const OdDbObjectId& blockId, const OdGePoint3d& a, const OdGePoint3d& b)
{
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(a);
    line->setEndPoint(b);
    return addToBlock(blockId, line);
}

// Returns the raw handle, which is the key type of the engine's sourceMap and destMap in the
// .at(handleOf(id)) lookups.
OdUInt64 handleOf(const OdDbObjectId& id)
{
    return id.getHandle();
}

template <class T> OdSmartPtr<T> openAs(const OdDbObjectId& id)
{
    return OdSmartPtr<T>(T::cast(id.safeOpenObject().get()));
}

// The entities of a block, in order.
std::vector<OdDbObjectId> entitiesOf(const OdDbObjectId& blockId)
{
    std::vector<OdDbObjectId> ids;
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject();
    // Iteration follows the block's own entity order, and the tests rely on it when they compare
    // viewports and lines by position.
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
    return ids;
}

QString p3(const OdGePoint3d& p)
{
    // Gives the text form of a point for fields(), so points are compared as strings built with
    // number().
    return QString("(%1 %2 %3)").arg(number(p.x), number(p.y), number(p.z));
}

QString v3(const OdGeVector3d& v)
{
    return QString("(%1 %2 %3)").arg(number(v.x), number(v.y), number(v.z));
}

// The type data a copy carries, by class (text styles left out: the copy takes the run's).
QString fields(const OdDbEntity* entity)
{
    QStringList out;
    // The class name comes first, so entities of different classes never give equal strings. Any
    // class without a branch below adds only its name, so for that class only the type is
    // compared.
    out << entity->isA()->name().toQString();
    if (auto line = OdDbLine::cast(entity); !line.isNull())
        out << p3(line->startPoint()) << p3(line->endPoint()) << number(line->thickness()) << v3(line->normal());
    else if (auto arc = OdDbArc::cast(entity); !arc.isNull())
        out << p3(arc->center()) << number(arc->radius()) << number(arc->startAngle()) << number(arc->endAngle())
            << number(arc->thickness()) << v3(arc->normal());
    else if (auto circle = OdDbCircle::cast(entity); !circle.isNull())
        out << p3(circle->center()) << number(circle->radius()) << number(circle->thickness())
            << v3(circle->normal());
    else if (auto solid = OdDbSolid::cast(entity); !solid.isNull()) {
        out << number(solid->thickness()) << v3(solid->normal());
        // All four corners go in, read in getPointAt order 0 to 3.
        for (OdUInt16 i = 0; i < 4; ++i) {
            OdGePoint3d corner;
            solid->getPointAt(i, corner);
            out << p3(corner);
        }
    } else if (auto poly3d = OdDb3dPolyline::cast(entity); !poly3d.isNull()) {
        // The vertices are listed in iteration order, so a copy with reordered vertices gives a
        // different string.
        for (OdDbObjectIteratorPtr it = poly3d->vertexIterator(); !it->done(); it->step())
            out << p3(OdDb3dPolylineVertex::cast(it->entity().get())->position());
    } else if (auto rotated = OdDbRotatedDimension::cast(entity); !rotated.isNull()) {
        // The rotated dimension adds its rotation and elevation. The aligned branch below has
        // neither of these fields.
        out << p3(rotated->xLine1Point()) << p3(rotated->xLine2Point()) << p3(rotated->dimLinePoint())
            << number(rotated->oblique()) << number(rotated->rotation()) << QString::number(rotated->jogSymbolOn())
            << p3(rotated->textPosition()) << rotated->dimensionText().toQString()
            << number(rotated->textRotation()) << number(rotated->elevation());
    } else if (auto aligned = OdDbAlignedDimension::cast(entity); !aligned.isNull()) {
        out << p3(aligned->xLine1Point()) << p3(aligned->xLine2Point()) << p3(aligned->dimLinePoint())
            << number(aligned->oblique()) << QString::number(aligned->jogSymbolOn())
            << p3(aligned->textPosition()) << aligned->dimensionText().toQString()
            << number(aligned->textRotation());
    } else if (auto mtext = OdDbMText::cast(entity); !mtext.isNull()) {
        out << p3(mtext->location()) << v3(mtext->normal()) << v3(mtext->direction()) << number(mtext->width())
            << number(mtext->textHeight()) << QString::number(mtext->attachment()) << mtext->contents().toQString()
            << QString::number(mtext->lineSpacingStyle()) << number(mtext->lineSpacingFactor());
    } else if (auto text = OdDbText::cast(entity); !text.isNull()) {
        out << p3(text->position()) << p3(text->alignmentPoint()) << v3(text->normal())
            << number(text->thickness()) << number(text->oblique()) << number(text->rotation())
            << number(text->height()) << number(text->widthFactor()) << text->textString().toQString()
            << QString::number(text->horizontalMode()) << QString::number(text->verticalMode());
    }
    return out.join(' ');
}

// A refusing pattern manager: it knows no pattern, not even "BOX".
class RefusingPatterns : public OdHatchPatternManager {
public:
    // Every lookup fails with eKeyNotFound, whatever the type, name or measurement, so this
    // manager resolves no pattern at all.
    OdResult retrievePattern(PatternType, const OdString&, OdDb::MeasurementValue, OdHatchPattern&) override
    {
        return eKeyNotFound;
    }
};

// Host services whose pattern manager is a RefusingPatterns. The result database in
// referenceAndHatchErrorsAreShownAndTheRunGoesOn is created from them.
class RefusingServices : public OdDbHostAppServices {
public:
    // m_refusing holds the manager for as long as the services exist, and patternManager() returns
    // a raw pointer to it.
    RefusingServices() { m_refusing = OdRxObjectImpl<RefusingPatterns>::createObject(); }
    OdHatchPatternManager* patternManager() override { return m_refusing.get(); }

private:
    OdSmartPtr<OdHatchPatternManager> m_refusing;
};

// Services of their own, so that a pattern one drawing knows is unknown to another.
OdDbHostAppServices& otherServices()
{
    // A function-local static is created on first use and shared by every later call. A pattern
    // appended in one hatches row therefore stays registered for the rows after it.
    static OdStaticRxObject<OdDbHostAppServices> other;
    return other;
}

OdDbDatabasePtr readDxfText(const QByteArray& text)
{
    // Parses DXF text held in memory. The stream is named inline.dxf, and the shared services read
    // it.
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(text, OdString(OD_T("inline.dxf")));
    return odDbReadDxf(&services(), stream);
}

} // namespace

// A Qt Test class. Each _data slot feeds the test slot of the same name one row at a time, and the
// slots run in declaration order.
class TestCompareEngine : public QObject {
    Q_OBJECT

private slots:
    void constructorColours();

    void layersMatchExactly();
    void layerTrueColourAndLinetype();
    void linetypesMatchIgnoringCase();
    void dimStylesCarryTheirFields();
    void materialsMatchIgnoringCase();
    void materialDictionaryWithAnotherObjectEndsTheCopy();
    void layoutsOfTheSourceOnly();
    void shownSheetIsCopiedWithEachViewportOnce();

    void entityRowsKeepTheirFields();
    void polyline2dLosesBulgesAndClosedFlag();
    void lightweightPolylineKeepsItsPlane();
    void textTakesTheRunStyleAndEllipseIsWhole();
    void splines();
    void hatches_data();
    void hatches();
    void hatchLoopOfArcsBecomesAPolygon();

    void blocksAreNamedAndCopiedOnce();
    void sourceBlockServesTheDestination();
    void deepChainsStopAtTheLimit();
    void cyclesAreCopiedOnce_data();
    void cyclesAreCopiedOnce();
    void referenceAndHatchErrorsAreShownAndTheRunGoesOn();

    void commonProperties();
    void hiddenCounterpartLayerIsNotSet();
    void leadersAndProxiesAreNotCopied();

    void helpers();

    void showAndHide();
    void categorySwitchAndTransform();
    void resultView_data();
    void resultView();

    void setupDialog();
};

void TestCompareEngine::constructorColours()
{
    CCompareEngine engine;
    // Row i holds the expected RGB of category i. Categories 2 and 5 share the same grey.
    const int expected[6][3] = {{255, 48, 48}, {255, 0, 255}, {136, 136, 136},
                                {0, 255, 0},   {28, 134, 238}, {136, 136, 136}};
    for (int i = 0; i < 6; ++i) {
        const OdCmColor& colour = engine.categoryColors()[i];
        QVERIFY(colour.isByColor());
        QCOMPARE(int(colour.red()), expected[i][0]);
        QCOMPARE(int(colour.green()), expected[i][1]);
        QCOMPARE(int(colour.blue()), expected[i][2]);
    }
    // A new engine is not aligned, its forward matrix is the identity, and it has no record or
    // category mappings yet.
    QVERIFY(!engine.isAligned());
    QVERIFY(engine.forwardMatrix() == OdGeMatrix3d());
    QVERIFY(engine.idMap().empty() && engine.categoryMap().empty());
}

void TestCompareEngine::layersMatchExactly()
{
    // Same name in both: one layer with the source's colour, both mapped.
    {
        OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
        const OdDbObjectId sWalls = addLayer(s, OD_T("Walls"), 3);
        const OdDbObjectId dWalls = addLayer(d, OD_T("Walls"), 5);
        TestEngine engine;
        copyTables(engine, s, d, r);
        QVERIFY(engine.idMap().count(sWalls) && engine.idMap().count(dWalls));
        // Comparing the two mapped ids, not the names, shows that both layers went to one record
        // and not to two records with the same name.
        QCOMPARE(engine.idMap().at(sWalls), engine.idMap().at(dWalls));
        OdDbLayerTableRecordPtr walls = engine.idMap().at(sWalls).safeOpenObject();
        QCOMPARE(walls->getName(), OdString(OD_T("Walls")));
        QCOMPARE(int(walls->colorIndex()), 3);
        // Layer "0" maps onto the result's own.
        QCOMPARE(engine.idMap().at(s->getLayerZeroId()), r->getLayerZeroId());
    }
    // A name differing only in case is refused: unmapped, its copies on the default layer.
    {
        OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
        addLayer(s, OD_T("Walls"), 3);
        const OdDbObjectId dWalls = addLayer(d, OD_T("walls"), 5);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setEndPoint(OdGePoint3d(1, 0, 0));
        addEntity(d, line);
        {
            OdDbLinePtr open = line->objectId().safeOpenObject(OdDb::kForWrite);
            open->setLayer(dWalls);
        }
        TestEngine engine;
        // copyAll is used rather than copyTables because the entity copy is needed to see which
        // layer the line lands on.
        copyAll(engine, s, d, r);
        QVERIFY(!engine.idMap().count(dWalls));
        OdDbLayerTablePtr layers = r->getLayerTableId().safeOpenObject();
        // The layer table's getAt ignores case, so the single record it finds is the source's
        // Walls. No second layer exists under the destination's spelling.
        QCOMPARE(OdDbSymbolTableRecordPtr(layers->getAt(OD_T("walls")).safeOpenObject())->getName(),
                 OdString(OD_T("Walls")));
        QCOMPARE(engine.destMap().size(), std::size_t(1));
        // The line is the only destination entity, so the first dest-map entry is its copy.
        OdDbEntityPtr copy = engine.destMap().begin()->second.safeOpenObject();
        QCOMPARE(copy->layerId(), r->getLayerZeroId());
    }
}

void TestCompareEngine::layerTrueColourAndLinetype()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    const OdDbObjectId sDashed = addLinetype(s, OD_T("DASHED"));
    const OdDbObjectId layerId = addLayer(s, OD_T("Pipes"));
    {
        OdDbLayerTableRecordPtr layer = layerId.safeOpenObject(OdDb::kForWrite);
        OdCmColor colour;
        colour.setRGB(255, 97, 0);
        layer->setColor(colour);
        layer->setLinetypeObjectId(sDashed);
        layer->setDescription(OD_T("water"));
        layer->setIsLocked(true);
        layer->setVPDFLT(true);
        layer->setLineWeight(OdDb::kLnWt035);
        layer->setTransparency(OdCmTransparency(OdUInt8(127)));
    }
    TestEngine engine;
    copyTables(engine, s, d, r);
    OdDbLayerTableRecordPtr copy = engine.idMap().at(layerId).safeOpenObject();
    // The copy keeps the true RGB colour; it is not turned into a colour index.
    QVERIFY(copy->color().isByColor());
    QCOMPARE(int(copy->color().red()), 255);
    QCOMPARE(int(copy->color().green()), 97);
    QCOMPARE(int(copy->color().blue()), 0);
    OdDbLinetypeTablePtr linetypes = r->getLinetypeTableId().safeOpenObject();
    // The linetype refers to the result's own DASHED record, not to the source's id.
    QCOMPARE(copy->linetypeObjectId(), linetypes->getAt(OD_T("DASHED")));
    QVERIFY(copy->linetypeObjectId() != sDashed);
    QCOMPARE(copy->description(), OdString(OD_T("water")));
    QVERIFY(copy->isLocked() && copy->VPDFLT());
    QCOMPARE(copy->lineWeight(), OdDb::kLnWt035);
    QCOMPARE(int(copy->transparency().alpha()), 127);
    // The material is not carried over: the copy has the same material id a newly created layer
    // record has.
    QCOMPARE(copy->materialId(), OdDbLayerTableRecord::createObject()->materialId());
}

void TestCompareEngine::linetypesMatchIgnoringCase()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    const OdDbObjectId sId = addLinetype(s, OD_T("DASHED"));
    {
        OdDbLinetypeTableRecordPtr linetype = sId.safeOpenObject(OdDb::kForWrite);
        linetype->setComments(OD_T("Dashed __ __"));
        linetype->setNumDashes(3);
        // Raising the dash count to three leaves dash 2 to be set here. Dashes 0 and 1 come from
        // addLinetype.
        linetype->setDashLengthAt(2, -0.3);
        linetype->setTextAt(1, OD_T("GAS"));
        linetype->setShapeStyleAt(1, s->getTextStyleStandardId());
        linetype->setShapeScaleAt(1, 0.1);
        linetype->setShapeOffsetAt(1, OdGeVector2d(-0.1, -0.05));
        linetype->setShapeRotationAt(1, 0.25);
        linetype->setShapeIsUprightAt(1, true);
        linetype->setShapeNumberAt(2, 132);
    }
    const OdDbObjectId dId = addLinetype(d, OD_T("dashed"));
    TestEngine engine;
    copyTables(engine, s, d, r);
    // DASHED and dashed map to one result record, and that record takes the source's spelling and
    // fields.
    QCOMPARE(engine.idMap().at(sId), engine.idMap().at(dId));
    OdDbLinetypeTableRecordPtr source = sId.safeOpenObject();
    OdDbLinetypeTableRecordPtr copy = engine.idMap().at(sId).safeOpenObject();
    QCOMPARE(copy->getName(), OdString(OD_T("DASHED")));
    QCOMPARE(copy->comments(), source->comments());
    QCOMPARE(copy->patternLength(), source->patternLength());
    QCOMPARE(copy->numDashes(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(copy->dashLengthAt(i), source->dashLengthAt(i));
        QCOMPARE(copy->shapeNumberAt(i), source->shapeNumberAt(i));
        QCOMPARE(copy->textAt(i), source->textAt(i));
        QVERIFY(copy->shapeOffsetAt(i) == source->shapeOffsetAt(i));
        QCOMPARE(copy->shapeScaleAt(i), source->shapeScaleAt(i));
        QCOMPARE(copy->shapeRotationAt(i), source->shapeRotationAt(i));
        QCOMPARE(copy->shapeIsUprightAt(i), source->shapeIsUprightAt(i));
        // Shape styles are not carried over: every dash of the copy has a null style, even dash 1,
        // whose source refers to Standard.
        QVERIFY(copy->shapeStyleAt(i).isNull());
    }
    // The result's own records stay.
    QCOMPARE(engine.idMap().at(s->getLinetypeContinuousId()), r->getLinetypeContinuousId());
}

void TestCompareEngine::dimStylesCarryTheirFields()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    const OdDbObjectId dashed = addLinetype(s, OD_T("DASHED"));
    OdDbObjectId styleId;
    {
        OdDbDimStyleTablePtr styles = s->getDimStyleTableId().safeOpenObject(OdDb::kForWrite);
        OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
        style->setName(OD_T("Mech"));
        style->setDimfxl(2.5);
        style->setDimarcsym(1);
        style->setDimjogang(0.5);
        style->setDimltype(dashed);
        style->setDimltex1(dashed);
        style->setDimtxt(7.0);
        styleId = styles->add(style);
    }
    TestEngine engine;
    copyTables(engine, s, d, r);
    OdDbDimStyleTableRecordPtr copy = engine.idMap().at(styleId).safeOpenObject();
    QCOMPARE(copy->getName(), OdString(OD_T("Mech")));
    QCOMPARE(copy->dimfxl(), 2.5);
    // The test expects the flag that turns fixed extension lengths on to be set in the copy,
    // although the source only set the length.
    QVERIFY(copy->dimfxlon());
    QCOMPARE(int(copy->dimarcsym()), 1);
    QCOMPARE(copy->dimjogang(), 0.5);
    QCOMPARE(copy->dimltype(), engine.idMap().at(dashed));
    QCOMPARE(copy->dimltex1(), engine.idMap().at(dashed));
    QVERIFY(copy->dimltex2().isNull());
    // dimtxt 7.0 is not carried over: the copy keeps the value a new record has by default.
    QCOMPARE(copy->dimtxt(), OdDbDimStyleTableRecord::createObject()->dimtxt());
}

void TestCompareEngine::materialsMatchIgnoringCase()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    // Adds a material with a description, specular gloss 0.75 and refraction index 1.33. It
    // returns the id that the dictionary's setAt gives it.
    auto addMaterial = [](OdDbDatabase* db, const OdString& name, const OdString& description) {
        OdDbDictionaryPtr dictionary = db->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
        OdDbMaterialPtr material = OdDbMaterial::createObject();
        material->setName(name);
        material->setDescription(description);
        OdGiMaterialColor colour;
        OdGiMaterialMap map;
        material->setSpecular(colour, map, 0.75);
        material->setRefraction(1.33, map);
        return dictionary->setAt(name, material);
    };
    const OdDbObjectId steel = addMaterial(s, OD_T("Steel"), OD_T("grey"));
    const OdDbObjectId steel2 = addMaterial(d, OD_T("STEEL"), OD_T("other"));
    TestEngine engine;
    copyTables(engine, s, d, r);
    // Steel and STEEL map to one result material, and that material keeps the source's name and
    // description.
    QCOMPARE(engine.idMap().at(steel), engine.idMap().at(steel2));
    OdDbMaterialPtr copy = engine.idMap().at(steel).safeOpenObject();
    QCOMPARE(copy->name(), OdString(OD_T("Steel")));
    QCOMPARE(copy->description(), OdString(OD_T("grey")));
    OdGiMaterialColor colour;
    OdGiMaterialMap map;
    double gloss = 0.0;
    copy->specular(colour, map, gloss);
    QCOMPARE(gloss, 0.75);
    double index = 0.0;
    copy->refraction(index, map);
    QCOMPARE(index, 1.33);
}

void TestCompareEngine::materialDictionaryWithAnotherObjectEndsTheCopy()
{
    OdDbDatabasePtr s = newDatabase(), r = newDatabase();
    {
        OdDbDictionaryPtr dictionary = s->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
        // An Xrecord placed under the material dictionary is an entry that is not a material.
        dictionary->setAt(OD_T("NotAMaterial"), OdDbXrecord::createObject());
    }
    TestEngine engine;
    bool raised = false;
    try {
        // CopyMaterials is called alone with source and result. The test requires only that some
        // OdError escapes from it.
        engine.CopyMaterials(s, r);
    } catch (const OdError&) {
        raised = true;
    }
    QVERIFY(raised);
}

void TestCompareEngine::layoutsOfTheSourceOnly()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdDbObjectId sheetBlock;
    // createLayout returns the layout's id and fills sheetBlock with the id of its paper-space
    // block, where the viewports go.
    const OdDbObjectId sheet = s->createLayout(OD_T("Sheet1"), &sheetBlock);
    std::vector<OdDbObjectId> viewports;
    for (int i = 0; i < 2; ++i) {
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(OdGePoint3d(10 + i, 20, 0));
        viewport->setWidth(30 + i);
        viewport->setHeight(40 + i);
        viewport->setViewTarget(OdGePoint3d(1, 2, 3));
        viewport->setViewDirection(OdGeVector3d(0, 0, 1));
        viewport->setViewHeight(50 + i);
        viewport->setViewCenter(OdGePoint2d(5, 6 + i));
        viewport->setTwistAngle(0.1 * i);
        viewport->setLensLength(42);
        // Only the second viewport has front clipping, so the copy must keep the flag per
        // viewport.
        if (i == 1)
            viewport->setFrontClipOn();
        viewports.push_back(addToBlock(sheetBlock, viewport));
    }
    {
        OdDbLayoutPtr layout = sheet.safeOpenObject(OdDb::kForWrite);
        for (const OdDbObjectId& id : viewports)
            layout->addViewport(id);
        layout->setLIMMAX(OdGePoint2d(420, 297));
        layout->setLIMCHECK(true);
        layout->setPSLTSCALE(false);
        layout->setINSBASE(OdGePoint3d(1, 1, 0));
    }
    d->createLayout(OD_T("Sheet2"));
    // Differing from the result's own "Layout1" only in case: that one stands for it.
    {
        OdDbDictionaryPtr layouts = s->getLayoutDictionaryId().safeOpenObject(OdDb::kForWrite);
        // Renaming a layout takes two steps: the layout object's own name and its key in the
        // layout dictionary.
        OdDbLayoutPtr first = layouts->getAt(OD_T("Layout1"), OdDb::kForWrite);
        QVERIFY(!first.isNull());
        first->setLayoutName(OD_T("layout1"));
        QVERIFY(layouts->setName(OD_T("Layout1"), OD_T("layout1")));
    }
    s->setTILEMODE(true);

    TestEngine engine;
    copyTables(engine, s, d, r);
    // LayoutExists matches case exactly, so "sheet1" is not found. The source's layout1 is not
    // added to the result, whose own Layout1 stands for it.
    QVERIFY(CCompareEngine::LayoutExists(r, OD_T("Sheet1")));
    QVERIFY(!CCompareEngine::LayoutExists(r, OD_T("Sheet2")));
    QVERIFY(!CCompareEngine::LayoutExists(r, OD_T("sheet1")));
    QVERIFY(CCompareEngine::LayoutExists(s, OD_T("layout1")));
    QVERIFY(!CCompareEngine::LayoutExists(r, OD_T("layout1")));
    QVERIFY(r->getTILEMODE());
    QCOMPARE(int(OdDbDictionaryPtr(r->getLayoutDictionaryId().safeOpenObject())->numEntries()), 3);

    OdDbDictionaryPtr layouts = r->getLayoutDictionaryId().safeOpenObject();
    OdDbLayoutPtr copy = layouts->getAt(OD_T("Sheet1"), OdDb::kForRead);
    QVERIFY(!copy.isNull());
    QVERIFY(copy->getLIMMAX() == OdGePoint2d(420, 297));
    QVERIFY(copy->getLIMCHECK());
    QVERIFY(!copy->getPSLTSCALE());
    QVERIFY(copy->getINSBASE() == OdGePoint3d(1, 1, 0));
    std::vector<OdDbViewportPtr> copies;
    // Only viewports are gathered, in block order. The loop below pairs them by position with the
    // source viewports.
    for (const OdDbObjectId& id : entitiesOf(copy->getBlockTableRecordId()))
        if (OdDbViewportPtr viewport = OdDbViewport::cast(id.safeOpenObject().get()); !viewport.isNull())
            copies.push_back(viewport);
    QCOMPARE(copies.size(), std::size_t(2));
    for (int i = 0; i < 2; ++i) {
        OdDbViewportPtr source = viewports[i].safeOpenObject();
        QVERIFY(copies[i]->centerPoint() == source->centerPoint());
        QCOMPARE(copies[i]->width(), source->width());
        QCOMPARE(copies[i]->height(), source->height());
        QVERIFY(copies[i]->viewTarget() == source->viewTarget());
        QCOMPARE(copies[i]->viewHeight(), source->viewHeight());
        QVERIFY(copies[i]->viewCenter() == source->viewCenter());
        QCOMPARE(copies[i]->twistAngle(), source->twistAngle());
        QCOMPARE(copies[i]->lensLength(), source->lensLength());
        QCOMPARE(copies[i]->isFrontClipOn(), source->isFrontClipOn());
        QCOMPARE(copies[i]->isBackClipOn(), source->isBackClipOn());
    }
}

// A sheet written without an overall viewport gets one when it is shown; a comparison
// made after that copies it and every other viewport of the sheet once.
void TestCompareEngine::shownSheetIsCopiedWithEachViewportOnce()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdDbObjectId sheetBlock;
    const OdDbObjectId sheet = s->createLayout(OD_T("Sheet1"), &sheetBlock);
    for (int i = 0; i < 2; ++i) {
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(OdGePoint3d(100 + 150 * i, 150, 0));
        viewport->setWidth(120);
        viewport->setHeight(90);
        viewport->setViewHeight(40 + i);
        viewport->setNumber(OdInt16(i + 2));
        addToBlock(sheetBlock, viewport);
    }
    {
        OdDbLayoutPtr layout = sheet.safeOpenObject(OdDb::kForWrite);
        layout->setLIMMAX(OdGePoint2d(420, 297));
    }
    // Showing the sheet adds its overall viewport and returns that viewport's id, and the test
    // requires that id to be non-null.
    const OdDbObjectId overall = odDbActivatePaperSheet(sheet);
    QVERIFY(!overall.isNull());
    s->setTILEMODE(true);

    TestEngine engine;
    copyTables(engine, s, d, r);
    OdDbDictionaryPtr layouts = r->getLayoutDictionaryId().safeOpenObject();
    OdDbLayoutPtr copy = layouts->getAt(OD_T("Sheet1"), OdDb::kForRead);
    QVERIFY(!copy.isNull());
    std::vector<OdDbViewportPtr> copies;
    for (const OdDbObjectId& id : entitiesOf(copy->getBlockTableRecordId()))
        if (OdDbViewportPtr viewport = OdDbViewport::cast(id.safeOpenObject().get()); !viewport.isNull())
            copies.push_back(viewport);
    QCOMPARE(copies.size(), std::size_t(3));
    // The layout's viewport array also has three entries, so the overall viewport was not
    // registered twice.
    QCOMPARE(int(copy->getViewportArray().size()), 3);
    // The overall viewport first, the sheet's size; then the two details.
    OdDbViewportPtr source = overall.safeOpenObject();
    QCOMPARE(copies[0]->width(), source->width());
    QCOMPARE(copies[0]->height(), source->height());
    // The two detail viewports follow in their source order, with view heights 40 and 41.
    QCOMPARE(copies[1]->viewHeight(), 40.0);
    QCOMPARE(copies[2]->viewHeight(), 41.0);
}

void TestCompareEngine::entityRowsKeepTheirFields()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    std::vector<OdDbObjectId> made;
    {
        OdDbLinePtr line = OdDbLine::createObject();
        line->setStartPoint(OdGePoint3d(1, 2, 3));
        line->setEndPoint(OdGePoint3d(4, 5, 6));
        line->setThickness(2);
        made.push_back(addEntity(s, line));
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(OdGePoint3d(5, 5, 0));
        circle->setRadius(3);
        circle->setNormal(OdGeVector3d(0, 1, 0));
        made.push_back(addEntity(s, circle));
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setCenter(OdGePoint3d(1, 1, 0));
        arc->setRadius(2);
        arc->setStartAngle(0.5);
        arc->setEndAngle(2.5);
        made.push_back(addEntity(s, arc));
        OdDbSolidPtr solid = OdDbSolid::createObject();
        // The corners are (i, i², 0): (0,0), (1,1), (2,4) and (3,9).
        for (OdUInt16 i = 0; i < 4; ++i)
            solid->setPointAt(i, OdGePoint3d(i, i * i, 0));
        made.push_back(addEntity(s, solid));
        OdDb3dPolylinePtr poly = OdDb3dPolyline::createObject();
        // The polyline is added first. Each vertex then reopens it for write through made.back(),
        // because only a resident polyline accepts vertices.
        made.push_back(addEntity(s, poly));
        for (int i = 0; i < 3; ++i) {
            OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
            vertex->setPosition(OdGePoint3d(i, 2 * i, 3 * i));
            OdDb3dPolylinePtr open = made.back().safeOpenObject(OdDb::kForWrite);
            open->appendVertex(vertex);
        }
        OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::createObject();
        aligned->setXLine1Point(OdGePoint3d(0, 0, 0));
        aligned->setXLine2Point(OdGePoint3d(10, 0, 0));
        aligned->setDimLinePoint(OdGePoint3d(5, 3, 0));
        // In dimension text, <> stands for the measured value, so this text is the measurement
        // followed by mm.
        aligned->setDimensionText(OD_T("<> mm"));
        made.push_back(addEntity(s, aligned));
        OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::createObject();
        rotated->setXLine1Point(OdGePoint3d(0, 0, 0));
        rotated->setXLine2Point(OdGePoint3d(10, 5, 0));
        rotated->setDimLinePoint(OdGePoint3d(5, 8, 0));
        rotated->setRotation(0.3);
        rotated->setOblique(0.2);
        made.push_back(addEntity(s, rotated));
        OdDbMTextPtr mtext = OdDbMText::createObject();
        mtext->setLocation(OdGePoint3d(3, 4, 0));
        mtext->setContents(OD_T("two\\Plines"));
        mtext->setTextHeight(2.5);
        mtext->setWidth(20);
        mtext->setAttachment(OdDbMText::kMiddleCenter);
        made.push_back(addEntity(s, mtext));
    }
    TestEngine engine;
    copyAll(engine, s, d, r);
    // Each made entity is copied once and appears both in the handle map and in the list of source
    // ids.
    QCOMPARE(engine.sourceMap().size(), made.size());
    QCOMPARE(engine.sourceIds().size(), made.size());
    for (const OdDbObjectId& id : made) {
        OdDbEntityPtr source = id.safeOpenObject();
        OdDbEntityPtr copy = engine.sourceMap().at(handleOf(id)).safeOpenObject();
        // fields() leaves out text styles, so this comparison covers geometry and text only.
        QCOMPARE(fields(copy), fields(source));
        QCOMPARE(copy->database(), r.get());
    }
    // MText keeps what the result's defaults gave it (none here: the file's "Standard"):
    // the table copies map no text styles.
    OdDbMTextPtr mtextCopy = engine.sourceMap().at(handleOf(made.back())).safeOpenObject();
    OdDbMTextPtr fresh = OdDbMText::createObject();
    fresh->setDatabaseDefaults(r);
    QCOMPARE(mtextCopy->textStyle(), fresh->textStyle());
}

void TestCompareEngine::polyline2dLosesBulgesAndClosedFlag()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdDb2dPolylinePtr poly = OdDb2dPolyline::createObject();
    poly->setElevation(2);
    const OdDbObjectId id = addEntity(s, poly);
    {
        OdDb2dPolylinePtr open = id.safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
            vertex->setPosition(OdGePoint3d(i, i * 2, 0));
            vertex->setBulge(0.5);
            open->appendVertex(vertex);
        }
        open->makeClosed();
        open->setLinetypeGenerationOn();
    }
    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDb2dPolylinePtr copy = engine.sourceMap().at(handleOf(id)).safeOpenObject();
    // The copy keeps the vertex positions, elevation and linetype generation. It is open and every
    // bulge is 0, so three vertices that had a closing arc become two straight segments.
    QVERIFY(!copy->isClosed());
    QVERIFY(copy->isLinetypeGenerationOn());
    QCOMPARE(copy->elevation(), 2.0);
    QCOMPARE(int(copy->numVertices()), 3);
    int i = 0;
    for (OdDbObjectIteratorPtr it = copy->vertexIterator(); !it->done(); it->step(), ++i) {
        OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity().get());
        QVERIFY(vertex->position() == OdGePoint3d(i, i * 2, 0));
        QCOMPARE(vertex->bulge(), 0.0);
    }
}

void TestCompareEngine::lightweightPolylineKeepsItsPlane()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdDbPolylinePtr poly = OdDbPolyline::createObject();
    // The arguments are index, point, bulge, start width and end width. Vertices 0 and 1 end at
    // width 1, and vertex 1 bulges by 0.25.
    poly->addVertexAt(0, OdGePoint2d(1, 2), 0.0, 0.0, 1.0);
    poly->addVertexAt(1, OdGePoint2d(5, 2), 0.25, 0.0, 1.0);
    poly->addVertexAt(2, OdGePoint2d(5, 7));
    poly->setNormal(OdGeVector3d(0, 0, -1));
    poly->setElevation(5);
    const OdDbObjectId id = addEntity(s, poly);
    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbPolylinePtr source = id.safeOpenObject();
    OdDbPolylinePtr copy = engine.sourceMap().at(handleOf(id)).safeOpenObject();
    QCOMPARE(copy->numVerts(), 3u);
    QVERIFY(copy->normal() == source->normal());
    QCOMPARE(copy->elevation(), 5.0);
    for (unsigned int j = 0; j < 3; ++j) {
        OdGePoint3d a, b;
        // getPointAt gives 3D points in world coordinates. Equal points therefore show that the
        // copy kept the plane given by normal -z and elevation 5, not just the 2D coordinates.
        source->getPointAt(j, a);
        copy->getPointAt(j, b);
        QVERIFY2(a.isEqualTo(b), qPrintable(p3(a) + " " + p3(b)));
        QCOMPARE(copy->getBulgeAt(j), source->getBulgeAt(j));
        double start = 0, end = 0;
        copy->getWidthsAt(j, start, end);
        // The end width of each vertex is expected to match the constant width the copy reports.
        QCOMPARE(end, copy->getConstantWidth());
    }
}

void TestCompareEngine::textTakesTheRunStyleAndEllipseIsWhole()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdDbObjectId roman;
    {
        OdDbTextStyleTablePtr styles = s->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
        style->setName(OD_T("Roman"));
        roman = styles->add(style);
    }
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OD_T("Ab"));
    text->setPosition(OdGePoint3d(1, 1, 0));
    text->setAlignmentPoint(OdGePoint3d(9, 1, 0));
    text->setHorizontalMode(OdDb::kTextAlign);
    text->setRotation(kPi / 6);
    text->setHeight(2.5);
    text->setTextStyle(roman);
    const OdDbObjectId textId = addEntity(s, text);
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    ellipse->set(OdGePoint3d(2, 3, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(4, 0, 0), 0.5, 0.0, kPi);
    const OdDbObjectId ellipseId = addEntity(s, ellipse);

    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbTextPtr copy = engine.sourceMap().at(handleOf(textId)).safeOpenObject();
    // The fields match even though the source uses Roman, because fields() does not compare text
    // styles.
    QCOMPARE(fields(copy), fields(OdDbTextPtr(textId.safeOpenObject())));
    OdDbTextStyleTablePtr styles = r->getTextStyleTableId().safeOpenObject();
    // The copy takes the result's OdaShxStyle; helpers() shows that runTextStyle creates it.
    QCOMPARE(copy->textStyle(), styles->getAt(OD_T("OdaShxStyle")));

    // The source is a half ellipse from 0 to kPi, and its copy runs the full 0 to 2π while keeping
    // centre, major axis and ratio.
    OdDbEllipsePtr whole = engine.sourceMap().at(handleOf(ellipseId)).safeOpenObject();
    QVERIFY(whole->center() == OdGePoint3d(2, 3, 0));
    QVERIFY(whole->majorAxis() == OdGeVector3d(4, 0, 0));
    QCOMPARE(whole->radiusRatio(), 0.5);
    QCOMPARE(whole->startAngle(), 0.0);
    QVERIFY(std::fabs(whole->endAngle() - 2 * kPi) < 1e-12);
}

void TestCompareEngine::splines()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdGePoint3dArray fit;
    for (int i = 0; i < 4; ++i)
        fit.push_back(OdGePoint3d(i * 3, (i % 2) * 2, 0));
    OdDbSplinePtr fitted = OdDbSpline::createObject();
    // The tangents here are not unit vectors. The check below compares the copy with what the
    // source reports, not with these arguments.
    fitted->setFitData(fit, 3, 0.0, OdGeVector3d(1, 1, 0), OdGeVector3d(1, -1, 0));
    const OdDbObjectId fittedId = addEntity(s, fitted);

    OdGePoint3dArray controls;
    for (int i = 0; i < 5; ++i)
        controls.push_back(OdGePoint3d(i, (i * 7) % 3, 0));
    OdGeDoubleArray knots;
    for (double k : {0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 1.0})
        knots.push_back(k);
    OdGeDoubleArray weights;
    for (double w : {1.0, 2.0, 1.0, 0.5, 1.0})
        weights.push_back(w);
    OdDbSplinePtr nurbs = OdDbSpline::createObject();
    nurbs->setNurbsData(3, true, false, false, controls, knots, weights);
    const OdDbObjectId nurbsId = addEntity(s, nurbs);

    TestEngine engine;
    copyAll(engine, s, d, r);

    OdDbSplinePtr fitCopy = engine.sourceMap().at(handleOf(fittedId)).safeOpenObject();
    OdGePoint3dArray points;
    int degree = 0;
    double tolerance = 0;
    bool tangents = false;
    OdGeVector3d start, end;
    // getFitData returns eOk only when the spline holds fit data, so this also shows the copy kept
    // its fit form.
    QCOMPARE(fitCopy->getFitData(points, degree, tolerance, tangents, start, end), eOk);
    QCOMPARE(points.size(), fit.size());
    for (std::size_t i = 0; i < fit.size(); ++i)
        QVERIFY(points[i] == fit[i]);
    QCOMPARE(degree, 3);
    QVERIFY(tangents);
    OdGePoint3dArray sp;
    int sd = 0;
    double st = 0;
    bool stg = false;
    OdGeVector3d ss, se;
    OdDbSplinePtr(fittedId.safeOpenObject())->getFitData(sp, sd, st, stg, ss, se);
    QVERIFY(start == ss && end == se);

    OdDbSplinePtr nurbsCopy = engine.sourceMap().at(handleOf(nurbsId)).safeOpenObject();
    // The NURBS copy must not gain fit data. Its degree, flags, control points, knots and weights
    // must match exactly; the parameter range t1 to t2 is not checked.
    QVERIFY(!nurbsCopy->hasFitData());
    int cd = 0;
    bool rational = false, closed = false, periodic = false;
    OdGePoint3dArray cp;
    OdGeDoubleArray ck, cw;
    double t1 = 0, t2 = 0;
    nurbsCopy->getNurbsData(cd, rational, closed, periodic, cp, ck, cw, t1, t2);
    QCOMPARE(cd, 3);
    QVERIFY(rational && !closed && !periodic);
    QVERIFY(cp == controls);
    QVERIFY(ck == knots);
    QVERIFY(cw == weights);
}

void TestCompareEngine::hatches_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("knownToResult");
    QTest::addColumn<double>("expectedScale");
    // Only the exact upper-case name AR-CONC expects scale and spacing multiplied by 25.4, the
    // number of millimetres in an inch. The lower-case spelling and an unknown name keep 1.0.
    QTest::newRow("AR-CONC scaled") << "AR-CONC" << true << 25.4;
    QTest::newRow("ar-conc not scaled") << "ar-conc" << true << 1.0;
    QTest::newRow("unknown pattern through BOX") << "MYPAT" << false << 1.0;
}

void TestCompareEngine::hatches()
{
    QFETCH(QString, pattern);
    QFETCH(bool, knownToResult);
    QFETCH(double, expectedScale);

    // One line family at 0.25 rad, offset (0, 0.5), with a dash of 0.5 and a gap of 0.25.
    OdHatchPattern lines(1);
    lines[0].angle = 0.25;
    lines[0].patternOffset = OdGeVector2d(0, 0.5);
    lines[0].dashes = {0.5, -0.25};
    // The source knows the pattern through its own services; the result only when the row says so.
    otherServices().patternManager()->appendPattern(OdHatchPatternManager::kCustomDefined, OdString(pattern), lines);
    if (knownToResult)
        services().patternManager()->appendPattern(OdHatchPatternManager::kCustomDefined, OdString(pattern), lines);

    // The source is built on its own services with English measurement, so its pattern lookups
    // never touch the shared manager.
    OdDbDatabasePtr s = otherServices().createDatabase(true, OdDb::kEnglish);
    OdDbDatabasePtr d = newDatabase(), r = newDatabase();
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setDatabaseDefaults(s);
    appendToModelSpace(s, hatch);
    hatch->setPattern(OdDbHatch::kCustomDefined, OdString(pattern));
    hatch->setPatternSpace(1.0);
    hatch->setPatternScale(1.0);
    hatch->setPatternAngle(0.5);
    OdGePoint2dArray square{OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 4)};
    hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, square, OdGeDoubleArray());
    hatch->appendSeedPoint(OdGePoint2d(1, 1));
    // The id is kept and the smart pointer released, so the hatch is closed before copyAll opens
    // it.
    const OdDbObjectId id = hatch->objectId();
    hatch.release();

    Frame::MessageBoxRecorder boxes;
    TestEngine engine;
    copyAll(engine, s, d, r);
    // No message box appears, not even for the pattern the result did not know.
    QVERIFY(boxes.boxes().empty());
    OdDbHatchPtr copy = engine.sourceMap().at(handleOf(id)).safeOpenObject();
    QCOMPARE(copy->patternName(), OdString(pattern));
    QCOMPARE(copy->patternScale(), expectedScale);
    QCOMPARE(copy->patternSpace(), expectedScale);
    QCOMPARE(copy->patternAngle(), 0.5);
    QVERIFY(!copy->associative());
    QCOMPARE(copy->numPatternDefinitions(), 1);
    QCOMPARE(copy->numSeedPoints(), 1);
    QCOMPARE(copy->numLoops(), 1);
    // Loop type 3 is kExternal (1) combined with kPolyline (2).
    QCOMPARE(int(copy->loopTypeAt(0)), 3);
    // The pattern is now known to the result's manager.
    OdHatchPattern known;
    QCOMPARE(services().patternManager()->retrievePattern(OdHatchPatternManager::kCustomDefined, OdString(pattern),
                                                          OdDb::kEnglish, known),
             eOk);
    QCOMPARE(known.size(), std::size_t(1));
}

void TestCompareEngine::hatchLoopOfArcsBecomesAPolygon()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setDatabaseDefaults(s);
    appendToModelSpace(s, hatch);
    hatch->setPattern(OdDbHatch::kPreDefined, OD_T("SOLID"));
    // Two half circles about (5,5) with radius 2, from 0 to π and from π to 2π, together form a
    // full circle made only of arc edges.
    OdDbHatch::EdgeArray edges(2);
    for (int i = 0; i < 2; ++i) {
        edges[i].type = OdDbHatch::kCirArc;
        edges[i].start = OdGePoint2d(5, 5);
        edges[i].radius = 2;
        edges[i].startAngle = i * kPi;
        edges[i].endAngle = (i + 1) * kPi;
    }
    hatch->appendLoop(OdDbHatch::kExternal, edges);
    const OdDbObjectId id = hatch->objectId();
    hatch.release();
    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbHatchPtr copy = engine.sourceMap().at(handleOf(id)).safeOpenObject();
    QVERIFY(copy->isSolidFill());
    OdInt32 type = 0;
    OdGePoint2dArray vertices;
    OdGeDoubleArray bulges;
    copy->getLoopAt(0, type, vertices, bulges);
    // The copy is a polyline loop of the arcs' start points: 5 + 2·cos 0 = 7 and 5 + 2·cos π = 3
    // on x, with y 5, so the vertices are (7,5) and (3,5).
    QCOMPARE(int(type), 3);
    QCOMPARE(vertices.size(), std::size_t(2));
    QVERIFY(vertices[0].isEqualTo(OdGePoint2d(7, 5)));
    QVERIFY(vertices[1].isEqualTo(OdGePoint2d(3, 5)));
}

void TestCompareEngine::blocksAreNamedAndCopiedOnce()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    // Both drawings get the same Door block (two lines), the same *U12 block (one line), and three
    // references in model space.
    for (OdDbDatabase* db : {s.get(), d.get()}) {
        const OdDbObjectId door = addBlock(db, OD_T("Door"));
        lineIn(door, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
        lineIn(door, OdGePoint3d(1, 0, 0), OdGePoint3d(1, 2, 0));
        const OdDbObjectId anonymous = addBlock(db, OD_T("*U12"));
        lineIn(anonymous, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 5, 0));
        addReference(db->getModelSpaceId(), door, OdGePoint3d(0, 0, 0));
        addReference(db->getModelSpaceId(), door, OdGePoint3d(10, 0, 0));
        addReference(db->getModelSpaceId(), anonymous, OdGePoint3d(20, 0, 0));
    }
    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbBlockTablePtr blocks = r->getBlockTableId().safeOpenObject();
    const struct {
        const char* name;
        std::size_t entities;
    } expected[] = {{"Door", 2}, {"Door-compare", 2}, {"U12", 1}, {"U12-compare", 1}};
    for (const auto& block : expected) {
        const OdDbObjectId id = blocks->getAt(OdString(QString::fromLatin1(block.name)));
        QVERIFY2(!id.isNull(), block.name);
        QCOMPARE(OdDbSymbolTableRecordPtr(id.safeOpenObject())->getName().toQString(), QString(block.name));
        QCOMPARE(entitiesOf(id).size(), block.entities);
    }
    // Three references come from each side, and only the references land in model space.
    QCOMPARE(entitiesOf(r->getModelSpaceId()).size(), std::size_t(6));
    // Contents are recorded under their own handles, like model-space copies.
    QCOMPARE(engine.sourceMap().size(), std::size_t(3 + 3));
    QCOMPARE(engine.destMap().size(), std::size_t(3 + 3));
}

void TestCompareEngine::sourceBlockServesTheDestination()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    // The source block already has the name the destination's A would receive. The destination's
    // reference is therefore expected to use the source's one-line block, and its own two lines
    // are neither added nor recorded.
    const OdDbObjectId sa = addBlock(s, OD_T("A-compare"));
    lineIn(sa, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    addReference(s->getModelSpaceId(), sa, OdGePoint3d());
    const OdDbObjectId da = addBlock(d, OD_T("A"));
    lineIn(da, OdGePoint3d(0, 0, 0), OdGePoint3d(7, 7, 0));
    lineIn(da, OdGePoint3d(0, 0, 0), OdGePoint3d(8, 8, 0));
    const OdDbObjectId dRef = addReference(d->getModelSpaceId(), da, OdGePoint3d(3, 0, 0));
    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbBlockTablePtr blocks = r->getBlockTableId().safeOpenObject();
    const OdDbObjectId shared = blocks->getAt(OD_T("A-compare"));
    QCOMPARE(entitiesOf(shared).size(), std::size_t(1));
    OdDbBlockReferencePtr copy = engine.destMap().at(handleOf(dRef)).safeOpenObject();
    QCOMPARE(copy->blockTableRecord(), shared);
    QCOMPARE(engine.destMap().size(), std::size_t(1));
}

void TestCompareEngine::deepChainsStopAtTheLimit()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    // The chain is six blocks longer than the nesting limit. Each block holds a line and a
    // reference to the next, and model space inserts B0.
    const int length = CCompareEngine::kMaxBlockNesting + 6;
    std::vector<OdDbObjectId> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(addBlock(s, OdString(QString("B%1").arg(i))));
        lineIn(chain.back(), OdGePoint3d(0, 0, 0), OdGePoint3d(i + 1, 0, 0));
    }
    for (int i = 0; i + 1 < length; ++i)
        addReference(chain[i], chain[i + 1], OdGePoint3d(1, 0, 0));
    addReference(s->getModelSpaceId(), chain[0], OdGePoint3d());
    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbBlockTablePtr blocks = r->getBlockTableId().safeOpenObject();
    int copied = 0;
    for (int i = 0; i < length; ++i)
        if (!blocks->getAt(OdString(QString("B%1").arg(i))).isNull())
            ++copied;
    // Only kMaxBlockNesting blocks reach the result. The last one copied holds just its line, and
    // its reference onward is dropped.
    QCOMPARE(copied, CCompareEngine::kMaxBlockNesting);
    const OdString last(QString("B%1").arg(CCompareEngine::kMaxBlockNesting - 1));
    QCOMPARE(entitiesOf(blocks->getAt(last)).size(), std::size_t(1));
}

void TestCompareEngine::cyclesAreCopiedOnce_data()
{
    QTest::addColumn<int>("length");
    // Each row gives a ring of that many blocks, where block i inserts block (i + 1) % length.
    QTest::newRow("a block inserting itself") << 1;
    QTest::newRow("two blocks inserting each other") << 2;
    QTest::newRow("a chain of 300 closing on itself") << 300;
}

void TestCompareEngine::cyclesAreCopiedOnce()
{
    QFETCH(int, length);
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    std::vector<OdDbObjectId> chain;
    for (int i = 0; i < length; ++i) {
        chain.push_back(addBlock(s, OdString(QString("C%1").arg(i))));
        lineIn(chain.back(), OdGePoint3d(0, 0, 0), OdGePoint3d(i + 1, 0, 0));
    }
    for (int i = 0; i < length; ++i)
        addReference(chain[i], chain[(i + 1) % length], OdGePoint3d(1, 0, 0));
    addReference(s->getModelSpaceId(), chain[0], OdGePoint3d());
    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbBlockTablePtr blocks = r->getBlockTableId().safeOpenObject();
    // Each block once with its line and its reference onwards, the one closing the
    // cycle included: it names a block that is already there.
    for (int i = 0; i < length; ++i) {
        const OdDbObjectId copy = blocks->getAt(OdString(QString("C%1").arg(i)));
        QVERIFY2(!copy.isNull(), qPrintable(QString("C%1").arg(i)));
        QCOMPARE(entitiesOf(copy).size(), std::size_t(2));
    }
}

void TestCompareEngine::referenceAndHatchErrorsAreShownAndTheRunGoesOn()
{
    // A multi-line text whose file gave a direction along its normal: the reader keeps it,
    // the copy inside the definition refuses it.
    const QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nBAD\n70\n0\n10\n0.0\n20\n0.0\n30\n0.0\n"
                           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                           "0\nMTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1.0\n1\nX\n11\n0.0\n21\n0.0\n31\n1.0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
                           "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nBAD\n10\n0\n20\n0\n30\n0\n"
                           "0\nINSERT\n8\n0\n2\nBAD\n10\n5\n20\n0\n30\n0\n"
                           "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n";
    OdDbDatabasePtr s = readDxfText(dxf);
    QVERIFY(!s.isNull());
    std::vector<OdDbObjectId> sourceEntities = entitiesOf(s->getModelSpaceId());
    // The text yields two inserts of BAD and one line in model space.
    QCOMPARE(sourceEntities.size(), std::size_t(3));

    // A hatch in the destination whose pattern the result's manager refuses, BOX included.
    static OdStaticRxObject<RefusingServices> refusing;
    OdDbDatabasePtr d = newDatabase();
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    hatch->setDatabaseDefaults(d);
    appendToModelSpace(d, hatch);
    hatch->setPattern(OdDbHatch::kPreDefined, OD_T("BOX"));
    const OdDbObjectId hatchId = hatch->objectId();
    hatch.release();
    addLine(d, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 2, 0));
    OdDbDatabasePtr r = refusing.createDatabase(true, OdDb::kEnglish);

    Frame::MessageBoxRecorder boxes;
    TestEngine engine;
    copyAll(engine, s, d, r);
    // Two boxes are expected: one for the broken block definition, and one for the hatch whose
    // pattern the result's manager refused.
    QCOMPARE(boxes.boxes().size(), std::size_t(2));
    QCOMPARE(boxes.boxes()[0].caption, QStringLiteral("File Read Error"));
    QCOMPARE(boxes.boxes()[0].icon, Frame::MessageIcon::Exclamation);
    QVERIFY(!boxes.boxes()[0].text.isEmpty());
    QCOMPARE(boxes.boxes()[1].caption, QStringLiteral("add hatch Error"));
    // The first reference is unrecorded; the second uses the partly filled definition.
    QVERIFY(!engine.sourceMap().count(handleOf(sourceEntities[0])));
    QVERIFY(engine.sourceMap().count(handleOf(sourceEntities[1])));
    QVERIFY(engine.sourceMap().count(handleOf(sourceEntities[2])));
    OdDbBlockTablePtr blocks = r->getBlockTableId().safeOpenObject();
    // BAD still exists in the result with two entities, although filling it raised an error.
    QCOMPARE(entitiesOf(blocks->getAt(OD_T("BAD"))).size(), std::size_t(2));
    QVERIFY(!engine.destMap().count(handleOf(hatchId)));
    // The refused hatch is unrecorded, and the destination's line is the only entry left.
    QCOMPARE(engine.destMap().size(), std::size_t(1));
}

void TestCompareEngine::commonProperties()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    const OdDbObjectId dashed = addLinetype(s, OD_T("DASHED"));
    const OdDbObjectId layer = addLayer(s, OD_T("Pipes"));
    OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(1, 0, 0));
    line->setDatabaseDefaults(s);
    OdCmColor colour;
    colour.setRGB(10, 20, 30);
    line->setColor(colour);
    line->setTransparency(OdCmTransparency(OdUInt8(127)));
    line->setLineWeight(OdDb::kLnWt035);
    line->setLinetypeScale(2.0);
    // The source line uses DASHED directly, yet the test below expects the copy's linetype to be
    // ByLayer in the result.
    line->setLinetype(dashed);
    line->setLayer(layer);
    line->setCastShadows(false);
    // Temporary visibility is set separately from visibility, and the copy must keep it.
    line->setTemporaryVisibility(OdDb::kInvisible);
    const OdDbObjectId lineId = appendToModelSpace(s, line);
    // A destination material differing from the source's only in case: the copy takes
    // the result's one of that name.
    for (OdDbDatabase* db : {s.get(), d.get()}) {
        OdDbDictionaryPtr materials = db->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
        OdDbMaterialPtr material = OdDbMaterial::createObject();
        material->setName(db == s.get() ? OD_T("Steel") : OD_T("STEEL"));
        materials->setAt(material->name(), material);
    }
    OdDbCirclePtr steel = OdDbCircle::createObject();
    steel->setDatabaseDefaults(d);
    steel->setRadius(3);
    const OdDbObjectId steelId = appendToModelSpace(d, steel);
    // setMaterial takes a name and is called after the append, once the circle lives in the
    // drawing that holds STEEL.
    QCOMPARE(steel->setMaterial(OD_T("STEEL")), eOk);
    OdDbCirclePtr hidden = OdDbCircle::createObject();
    hidden->setDatabaseDefaults(s);
    hidden->setRadius(1);
    hidden->setVisibility(OdDb::kInvisible);
    const OdDbObjectId hiddenId = addEntity(s, hidden);
    OdDbCirclePtr indexed = OdDbCircle::createObject();
    indexed->setDatabaseDefaults(s);
    indexed->setRadius(2);
    indexed->setColorIndex(4);
    const OdDbObjectId indexedId = addEntity(s, indexed);

    TestEngine engine;
    copyAll(engine, s, d, r);
    OdDbLinePtr copy = engine.sourceMap().at(handleOf(lineId)).safeOpenObject();
    QVERIFY(copy->color().isByColor());
    QCOMPARE(int(copy->color().red()), 10);
    QCOMPARE(int(copy->color().blue()), 30);
    QCOMPARE(int(copy->transparency().alpha()), 127);
    QCOMPARE(copy->lineWeight(), OdDb::kLnWt035);
    QCOMPARE(copy->linetypeScale(), 2.0);
    QCOMPARE(copy->linetypeId(), r->getLinetypeByLayerId());
    QCOMPARE(copy->layerId(), engine.idMap().at(layer));
    // Cast shadows off is kept, while receive shadows stays at its default, on.
    QVERIFY(!copy->castShadows());
    QVERIFY(copy->receiveShadows());
    QCOMPARE(copy->temporaryVisibility(), OdDb::kInvisible);
    OdDbCirclePtr steelCopy = engine.destMap().at(handleOf(steelId)).safeOpenObject();
    // The destination circle's STEEL resolves to the result's material, named Steel after the
    // source.
    QCOMPARE(steelCopy->material(), OdString(OD_T("Steel")));
    QCOMPARE(OdDbMaterialPtr(steelCopy->materialId().safeOpenObject())->name(), OdString(OD_T("Steel")));
    OdDbCirclePtr indexedCopy = engine.sourceMap().at(handleOf(indexedId)).safeOpenObject();
    QCOMPARE(int(indexedCopy->colorIndex()), 4);

    QVERIFY(engine.sourceMap().count(handleOf(hiddenId)));
    const OdDbObjectId hiddenCopy = engine.sourceMap().at(handleOf(hiddenId));
    QCOMPARE(OdDbEntityPtr(hiddenCopy.safeOpenObject())->visibility(), OdDb::kInvisible);
    // The hidden circle is copied and stays invisible, but it is left out of sourceIds. That
    // leaves two ids: the line and the indexed circle.
    QVERIFY(std::find(engine.sourceIds().begin(), engine.sourceIds().end(), hiddenCopy) == engine.sourceIds().end());
    QCOMPARE(engine.sourceIds().size(), std::size_t(2));
}

void TestCompareEngine::hiddenCounterpartLayerIsNotSet()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    const OdDbObjectId layer = addLayer(s, OD_T("Secret"));
    {
        OdDbLayerTableRecordPtr open = layer.safeOpenObject(OdDb::kForWrite);
        open->setIsHidden(true);
    }
    OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(s);
    line->setLayer(layer);
    const OdDbObjectId id = appendToModelSpace(s, line);
    // The second line is on layer 0, so two source entities are recorded in all.
    addLine(s, OdGePoint3d(), OdGePoint3d(1, 1, 0));
    TestEngine engine;
    copyAll(engine, s, d, r);
    QVERIFY(engine.idMap().count(layer));
    // The hidden layer is mapped, but the copy is expected on layer 0 rather than on that layer's
    // copy.
    QCOMPARE(OdDbEntityPtr(engine.sourceMap().at(handleOf(id)).safeOpenObject())->layerId(), r->getLayerZeroId());
    QCOMPARE(engine.sourceMap().size(), std::size_t(2));
}

void TestCompareEngine::leadersAndProxiesAreNotCopied()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    OdDbLeaderPtr leader = OdDbLeader::createObject();
    leader->appendVertex(OdGePoint3d(0, 0, 0));
    leader->appendVertex(OdGePoint3d(5, 5, 0));
    addEntity(s, leader);
    addEntity(s, OdDbProxyEntity::createObject());
    Frame::MessageBoxRecorder boxes;
    TestEngine engine;
    copyAll(engine, s, d, r);
    QVERIFY(entitiesOf(r->getModelSpaceId()).empty());
    QVERIFY(engine.sourceMap().empty());
    // Neither entity is copied, and the skip raises no message box.
    QVERIFY(boxes.boxes().empty());
}

void TestCompareEngine::helpers()
{
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId lower = addLayer(db, OD_T("layer1"), 2);
    OdDbObjectId found;
    // The lookup ignores case: Layer1 finds layer1. Its colour stays 2, the colour argument is
    // ignored, and found receives the same id.
    QCOMPARE(CCompareEngine::GetOrCreateLayer(nullptr, found, db, OD_T("Layer1"), 1, OdString()), lower);
    QCOMPARE(found, lower);
    QCOMPARE(int(OdDbLayerTableRecordPtr(lower.safeOpenObject())->colorIndex()), 2);

    // An unknown linetype name leaves the new layer's linetype id null.
    const OdDbObjectId made = CCompareEngine::GetOrCreateLayer(nullptr, found, db, OD_T("insertpoint"), 1,
                                                               OD_T("NOSUCH"));
    OdDbLayerTableRecordPtr layer = made.safeOpenObject();
    QCOMPARE(layer->getName(), OdString(OD_T("insertpoint")));
    QCOMPARE(int(layer->colorIndex()), 1);
    QVERIFY(layer->linetypeObjectId().isNull());
    // CONTINUOUS resolves to the database's own continuous linetype.
    const OdDbObjectId withType = CCompareEngine::GetOrCreateLayer(nullptr, found, db, OD_T("section-other"), 5,
                                                                   OD_T("CONTINUOUS"));
    QCOMPARE(OdDbLayerTableRecordPtr(withType.safeOpenObject())->linetypeObjectId(), db->getLinetypeContinuousId());

    const OdDbObjectId style = runTextStyle(db);
    OdDbTextStyleTableRecordPtr record = style.safeOpenObject();
    QCOMPARE(record->getName(), OdString(OD_T("OdaShxStyle")));
    QCOMPARE(record->xScale(), 1.0);
    QCOMPARE(record->textSize(), 0.0);
    QVERIFY(!record->isShapeFile());
    QVERIFY(record->fileName().toQString().endsWith(QStringLiteral("/Fonts/eng.shx")));
    QVERIFY(record->bigFontFileName().toQString().endsWith(QStringLiteral("/Fonts/chn.shx")));
    QCOMPARE(record->priorSize(), 0.2);
    const OdDbObjectId shapes = CCompareEngine::GetOrCreateTextStyle(db, OD_T("Shapes"), 0.0, 1.0, 0.2, 0.0, true,
                                                                     OdString(), false, false, 0, 0);
    // This creation returns a style whose prior size is 22.45, not the 0.2 passed.
    QCOMPARE(OdDbTextStyleTableRecordPtr(shapes.safeOpenObject())->priorSize(), 22.45);
    const OdDbObjectId arial = CCompareEngine::GetOrCreateTextStyle(db, OD_T("Sans"), 2.0, 0.8, 0.2, 0.1, false,
                                                                    OD_T("Arial"), true, false, 134, 2);
    OdString typeface;
    // italic starts as true, so reading back false proves the value was written.
    bool bold = false, italic = true;
    int charset = 0, pitch = 0;
    OdDbTextStyleTableRecordPtr(arial.safeOpenObject())->font(typeface, bold, italic, charset, pitch);
    QCOMPARE(typeface, OdString(OD_T("Arial")));
    QVERIFY(bold && !italic);
    QCOMPARE(charset, 134);
    QCOMPARE(pitch, 2);
    // An existing style is returned unchanged, whatever the other arguments.
    QCOMPARE(CCompareEngine::GetOrCreateTextStyle(db, OD_T("odashxstyle"), 5.0, 2.0, 1.0, 0.3, true, OD_T("Arial"),
                                                  true, true, 1, 2),
             style);
    QCOMPARE(OdDbTextStyleTableRecordPtr(style.safeOpenObject())->xScale(), 1.0);
}

void TestCompareEngine::showAndHide()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    addLine(s, OdGePoint3d(), OdGePoint3d(1, 0, 0));
    addLine(s, OdGePoint3d(), OdGePoint3d(2, 0, 0));
    addLine(s, OdGePoint3d(), OdGePoint3d(3, 0, 0));
    OdDbCirclePtr invisible = OdDbCircle::createObject();
    invisible->setDatabaseDefaults(s);
    invisible->setRadius(1);
    invisible->setVisibility(OdDb::kInvisible);
    addEntity(s, invisible);
    addLine(d, OdGePoint3d(), OdGePoint3d(0, 1, 0));
    TestEngine engine;
    copyAll(engine, s, d, r);
    QCOMPARE(engine.sourceIds().size(), std::size_t(3));

    // A command of the result document erased one copy.
    {
        // The erased id stays in sourceIds, and the lambda below skips it.
        OdDbEntityPtr gone = engine.sourceIds()[1].safeOpenObject(OdDb::kForWrite);
        gone->erase();
    }
    // Collects the visibility of every copy that is not erased. OdDb::kInvisible is 1 and kVisible
    // is 0.
    auto visibilities = [&](const std::vector<OdDbObjectId>& ids) {
        QList<int> out;
        for (const OdDbObjectId& id : ids)
            if (!id.isErased())
                out << OdDbEntityPtr(id.safeOpenObject())->visibility();
        return out;
    };
    engine.ShowSource(false);
    // ShowSource(false) hides the two remaining source copies and leaves the destination copy
    // visible.
    QCOMPARE(visibilities(engine.sourceIds()), (QList<int>{1, 1}));
    QCOMPARE(visibilities(engine.destIds()), (QList<int>{0}));
    engine.ShowSource(true);
    QCOMPARE(visibilities(engine.sourceIds()), (QList<int>{0, 0}));
    // The copy that was invisible in the source stays invisible.
    QCOMPARE(OdDbEntityPtr(engine.sourceMap().rbegin()->second.safeOpenObject())->visibility(), OdDb::kInvisible);
    engine.ShowDest(false);
    QCOMPARE(visibilities(engine.destIds()), (QList<int>{1}));
}

void TestCompareEngine::categorySwitchAndTransform()
{
    OdDbDatabasePtr s = newDatabase(), d = newDatabase(), r = newDatabase();
    for (int i = 0; i < 4; ++i)
        addLine(s, OdGePoint3d(i, 0, 0), OdGePoint3d(i, 1, 0));
    const OdDbObjectId door = addBlock(d, OD_T("Door"));
    lineIn(door, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbObjectId dRef = addReference(d->getModelSpaceId(), door, OdGePoint3d(5, 5, 0));
    const OdDbObjectId dLine = addLine(d, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    TestEngine engine;
    copyAll(engine, s, d, r);

    // Categories 1 and 2 interleaved; category 0 is never switched.
    const std::vector<OdDbObjectId>& ids = engine.sourceIds();
    engine.setCategory(ids[0], 1);
    engine.setCategory(ids[1], 2);
    engine.setCategory(ids[2], 1);
    engine.setCategory(ids[3], 0);
    engine.SetCategoryVisibility(1, OdDb::kInvisible);
    QList<int> seen;
    for (const OdDbObjectId& id : ids)
        seen << OdDbEntityPtr(id.safeOpenObject())->visibility();
    // Category 1 covers ids 0 and 2, so only those two are hidden. The ids in category 2 and
    // category 0 stay visible.
    QCOMPARE(seen, (QList<int>{1, 0, 1, 0}));
    engine.SetCategoryVisibility(1, OdDb::kVisible);
    QCOMPARE(OdDbEntityPtr(ids[0].safeOpenObject())->visibility(), OdDb::kVisible);

    // Only the destination copies in model space move; the definition's contents stay.
    engine.setTranslation(OdGeVector3d(10, 20, 0));
    // A translation of (10, 20) moves the reference from (5,5) to (15,25) and the line's start
    // from the origin to (10,20).
    engine.TransformDest(true);
    OdDbBlockReferencePtr reference = engine.destMap().at(handleOf(dRef)).safeOpenObject();
    QVERIFY(reference->position().isEqualTo(OdGePoint3d(15, 25, 0)));
    OdDbLinePtr line = engine.destMap().at(handleOf(dLine)).safeOpenObject();
    QVERIFY(line->startPoint().isEqualTo(OdGePoint3d(10, 20, 0)));
    OdDbBlockTablePtr blocks = r->getBlockTableId().safeOpenObject();
    OdDbLinePtr inside = entitiesOf(blocks->getAt(OD_T("Door-compare")))[0].safeOpenObject();
    QVERIFY(inside->startPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    OdDbLinePtr sourceLine = ids[0].safeOpenObject();
    QVERIFY(sourceLine->startPoint().isEqualTo(OdGePoint3d(0, 0, 0)));
    // TransformDest(false) puts the destination copies back where they were.
    engine.TransformDest(false);
    reference = engine.destMap().at(handleOf(dRef)).safeOpenObject();
    QVERIFY(reference->position().isEqualTo(OdGePoint3d(5, 5, 0)));
    line = engine.destMap().at(handleOf(dLine)).safeOpenObject();
    QVERIFY(line->endPoint().isEqualTo(OdGePoint3d(1, 1, 0)));
}

void TestCompareEngine::resultView_data()
{
    QTest::addColumn<bool>("empty");
    QTest::addColumn<double>("centreX");
    QTest::addColumn<double>("centreY");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("width");
    // The extents run from (-10,-5) to (30,15), so the centre is (10,5) and the size 40 by 20. The
    // expected view is 1.05 times that size: 21 high and 42 wide.
    QTest::newRow("extents") << false << 10.0 << 5.0 << 21.0 << 42.0;
    QTest::newRow("empty") << true << 0.0 << 0.0 << 2.1e20 << 2.1e20;
}

void TestCompareEngine::resultView()
{
    QFETCH(bool, empty);
    QFETCH(double, centreX);
    QFETCH(double, centreY);
    QFETCH(double, height);
    QFETCH(double, width);
    OdDbDatabasePtr r = newDatabase();
    if (!empty) {
        addLine(r, OdGePoint3d(-10, -5, 0), OdGePoint3d(30, 15, 0));
        addLine(r, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    }
    CCompareEngine engine;
    engine.SetResultView(r);
    OdDbViewportTablePtr table = r->getViewportTableId().safeOpenObject();
    OdDbViewportTableRecordPtr active = table->getActiveViewportId().safeOpenObject();
    QCOMPARE(active->centerPoint().x, centreX);
    QCOMPARE(active->centerPoint().y, centreY);
    // Sizes are compared with a relative tolerance of 1e-9.
    QVERIFY(std::fabs(active->height() - height) <= 1e-9 * height);
    QVERIFY(std::fabs(active->width() - width) <= 1e-9 * width);
    QCOMPARE(int(active->circleSides()), 20000);
}

void TestCompareEngine::setupDialog()
{
    for (bool ok : {true, false}) {
        CCompareSetupDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
        // The single shot fires once the modal loop is running. It finds the button by object
        // name, checks its label, and clicks it.
        QTimer::singleShot(0, &dialog, [&dialog, ok] {
            auto* button = dialog.findChild<QAbstractButton*>(ok ? QStringLiteral("IDOK") : QStringLiteral("IDCANCEL"));
            QVERIFY(button);
            QCOMPARE(button->text(), ok ? QStringLiteral("确定") : QStringLiteral("取消"));
            button->click();
        });
        // runModal returns 1 for the OK button and 2 for Cancel.
        QCOMPARE(dialog.runModal(), ok ? 1 : 2);
    }
}

TRV_TEST_MAIN(TestCompareEngine)
#include "tst_compareengine.moc"
