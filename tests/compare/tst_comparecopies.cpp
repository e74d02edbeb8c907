// The copies checked from outside: the copy steps of a run on a fixture pair and on
// every sample drawing, the drawings and the result written with our DXF writer and
// read back by ezdxf (tests/compare/ezdxf_copies.py, /usr/bin/python3).
// With SKETVON_COMPARE_FIXTURE_DIR set, the fixture pair and its result stay there.

#include "CompareFixture.h"

#include "dialogs/MessageBox.h"

#include "OdDb2dPolyline.h"
#include "OdDb3dPolyline.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbDictionary.h"
#include "OdDbDimension.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbEllipse.h"
#include "OdDbHatch.h"
#include "OdDbLayout.h"
#include "OdDbMText.h"
#include "OdDbMaterial.h"
#include "OdDbSolid.h"
#include "OdDbSpline.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "OdError.h"
#include "OdRxSystemServices.h"

#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace CompareTest;
using namespace DrawingTest;

namespace {

// Angles in this file are in radians, so kPi is a half turn and kPi / 2 a quarter turn.
constexpr double kPi = 3.14159265358979323846;

// Runs the ezdxf checker script with the given arguments and parses its standard output as one
// JSON object. Every failure gives an empty object: a timeout, a crash, or a non-zero exit code.
// Output that is not a JSON object also gives an empty object, because QJsonDocument::object()
// returns one for arrays and for parse errors. Both callers treat an empty report as a failed
// check.
QJsonObject runCheck(const QStringList& arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(EZDXF_COPIES)} + arguments);
    // The wait is 900000 ms, or 15 minutes. On timeout the child is killed and then waited for
    // again, so no process is left running after the test returns.
    if (!python.waitForFinished(900000)) {
        python.kill();
        python.waitForFinished();
        qWarning("ezdxf_copies.py did not finish");
        return {};
    }
    // A crash and a non-zero exit both count as failure, and standard error is logged so the
    // reason shows in the test output.
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("ezdxf_copies.py failed: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Reads the whole file into memory and parses it as DXF with the shared services. A file that
// cannot be opened gives a null pointer rather than an exception. Errors raised by the reader
// itself reach the caller; samples() catches OdError around this call.
OdDbDatabasePtr readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OdDbDatabasePtr();
    // The path is passed as the stream's name, so reader messages can name the file.
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(file.readAll(), OdString(path));
    return odDbReadDxf(&services(), stream);
}

// Formats a raw 64-bit handle the same way getHandle().ascii() formats an object's handle. The map
// keys and their copies are then written to maps.json in one notation.
QString hex(OdUInt64 handle)
{
    return OdDbHandle(handle).ascii().toQString();
}

// Appends to model space unless an owner block id is given. Defaults are applied only while the
// entity has no layer, so a caller that set a layer or gave the defaults itself keeps its
// settings. Returns the id of the now database-resident entity.
OdDbObjectId add(OdDbDatabase* db, OdDbEntity* entity, const OdDbObjectId& ownerId = OdDbObjectId())
{
    if (entity->layerId().isNull())
        entity->setDatabaseDefaults(db);
    // A null owner id stands for model space. The owner block is opened for write only for the
    // append.
    OdDbBlockTableRecordPtr owner = (ownerId.isNull() ? db->getModelSpaceId() : ownerId).safeOpenObject(OdDb::kForWrite);
    return owner->appendOdDbEntity(entity);
}

// Adds a record to the symbol table behind tableId. Table must be named at the call because it
// cannot be deduced from the id. Record is deduced from the pointer. One helper serves the block,
// linetype, layer, dimension-style and text-style tables.
template <class Table, class Record> OdDbObjectId addRecord(const OdDbObjectId& tableId, Record* record)
{
    OdSmartPtr<Table> table = tableId.safeOpenObject(OdDb::kForWrite);
    return table->add(record);
}

// Creates an empty named block definition. Its contents are added afterwards through line() or
// add() with this id as owner.
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return addRecord<OdDbBlockTable>(db->getBlockTableId(), block.get());
}

// Inserts blockId into model space at the given point, rotated by rotation radians.
OdDbObjectId addReference(OdDbDatabase* db, const OdDbObjectId& blockId, const OdGePoint3d& at, double rotation = 0)
{
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setDatabaseDefaults(db);
    reference->setBlockTableRecord(blockId);
    reference->setPosition(at);
    reference->setRotation(rotation);
    return add(db, reference);
}

// Adds a line to model space, or to the block given as owner.
OdDbObjectId line(OdDbDatabase* db, const OdGePoint3d& a, const OdGePoint3d& b,
                  const OdDbObjectId& owner = OdDbObjectId())
{
    OdDbLinePtr entity = OdDbLine::createObject();
    entity->setDatabaseDefaults(db);
    entity->setStartPoint(a);
    entity->setEndPoint(b);
    return add(db, entity, owner);
}

// One drawing of the fixture pair; the destination differs in colours, a few
// positions and an extra circle, and holds the same blocks.
OdDbDatabasePtr fixture(bool destination)
{
    OdDbDatabasePtr db = newDatabase();
    // shift changes only the destination's geometry. The second line ends at y 43 instead of 40.
    // The circle radius becomes 8 instead of 5. The rotated dimension's second point and the
    // rotated Door reference also move up by 3.
    const double shift = destination ? 3.0 : 0.0;

    // The source names this linetype DASHED and the destination dashed, so the pair has a name
    // that differs only in case. The three dash lengths in absolute value add up to the pattern
    // length: 0.75 + 0.25 + 0.5 = 1.5. Dash 1 carries the text GAS in the Standard text style,
    // scaled and offset.
    OdDbLinetypeTableRecordPtr dashed = OdDbLinetypeTableRecord::createObject();
    dashed->setName(destination ? OD_T("dashed") : OD_T("DASHED"));
    dashed->setComments(OD_T("Dashed __ __"));
    dashed->setNumDashes(3);
    dashed->setPatternLength(1.5);
    dashed->setDashLengthAt(0, 0.75);
    dashed->setDashLengthAt(1, -0.25);
    dashed->setDashLengthAt(2, -0.5);
    dashed->setTextAt(1, OD_T("GAS"));
    dashed->setShapeStyleAt(1, db->getTextStyleStandardId());
    dashed->setShapeScaleAt(1, 0.1);
    dashed->setShapeOffsetAt(1, OdGeVector2d(-0.1, -0.05));
    const OdDbObjectId dashedId = addRecord<OdDbLinetypeTable>(db->getLinetypeTableId(), dashed.get());

    OdDbLayerTableRecordPtr walls = OdDbLayerTableRecord::createObject();
    walls->setName(OD_T("Walls"));
    // Walls has colour index 3 in the source and 5 in the destination, so the same-named layer has
    // a conflicting field.
    walls->setColorIndex(destination ? 5 : 3);
    walls->setLinetypeObjectId(dashedId);
    const OdDbObjectId wallsId = addRecord<OdDbLayerTable>(db->getLayerTableId(), walls.get());
    OdDbLayerTableRecordPtr pipes = OdDbLayerTableRecord::createObject();
    // This layer is Pipes in the source but Pipes2 in the destination, so neither has a
    // counterpart. It carries a true colour, a description, a lineweight and transparency 127 for
    // the field check.
    pipes->setName(destination ? OD_T("Pipes2") : OD_T("Pipes"));
    OdCmColor orange;
    orange.setRGB(255, 97, 0);
    pipes->setColor(orange);
    pipes->setDescription(OD_T("water"));
    pipes->setLineWeight(OdDb::kLnWt035);
    pipes->setTransparency(OdCmTransparency(OdUInt8(127)));
    const OdDbObjectId pipesId = addRecord<OdDbLayerTable>(db->getLayerTableId(), pipes.get());

    // The dimension style refers to the linetype, so its copy needs the linetype's mapping.
    OdDbDimStyleTableRecordPtr mech = OdDbDimStyleTableRecord::createObject();
    mech->setName(OD_T("Mech"));
    mech->setDimfxl(2.5);
    mech->setDimarcsym(1);
    mech->setDimjogang(0.5);
    mech->setDimltype(dashedId);
    const OdDbObjectId mechId = addRecord<OdDbDimStyleTable>(db->getDimStyleTableId(), mech.get());

    {
        // Passing true creates the material dictionary if the database has none yet. The material
        // is Steel in the source and STEEL in the destination, which again differ only in case.
        OdDbDictionaryPtr materials = db->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
        OdDbMaterialPtr steel = OdDbMaterial::createObject();
        steel->setName(destination ? OD_T("STEEL") : OD_T("Steel"));
        steel->setDescription(OD_T("grey metal"));
        materials->setAt(steel->name(), steel);
    }

    // Only the source gets a sheet with two viewports. The destination gets an empty Sheet2, so
    // each side has a layout the other lacks. TILEMODE is true in both, so model space stays the
    // active space.
    if (!destination) {
        OdDbObjectId sheetBlock;
        const OdDbObjectId sheet = db->createLayout(OD_T("Sheet1"), &sheetBlock);
        OdDbLayoutPtr layout = sheet.safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 2; ++i) {
            OdDbViewportPtr viewport = OdDbViewport::createObject();
            viewport->setDatabaseDefaults(db);
            viewport->setCenterPoint(OdGePoint3d(100 + 150 * i, 100, 0));
            viewport->setWidth(140);
            viewport->setHeight(90);
            viewport->setViewTarget(OdGePoint3d(0, 0, 0));
            viewport->setViewDirection(OdGeVector3d(0, 0, 1));
            viewport->setViewHeight(60 + 10 * i);
            viewport->setViewCenter(OdGePoint2d(20 + i, 10));
            viewport->setLensLength(50);
            // The viewport is first appended to the sheet's block, and its resulting id is then
            // registered with the layout.
            layout->addViewport(add(db, viewport, sheetBlock));
        }
        db->setTILEMODE(true);
    } else {
        db->createLayout(OD_T("Sheet2"));
        db->setTILEMODE(true);
    }

    // Entities.
    const OdDbObjectId wall = line(db, OdGePoint3d(0, 0, 0), OdGePoint3d(60, 0, 0));
    {
        OdDbEntityPtr open = wall.safeOpenObject(OdDb::kForWrite);
        open->setLayer(wallsId);
    }
    line(db, OdGePoint3d(0, 0, 0), OdGePoint3d(0, 40 + shift, 0));
    {
        // This line sets every common property the checker compares: true colour, layer, linetype
        // scale 2, the dashed linetype and lineweight 0.50 mm.
        OdDbLinePtr pipe = OdDbLine::createObject();
        pipe->setDatabaseDefaults(db);
        pipe->setStartPoint(OdGePoint3d(5, 35, 0));
        pipe->setEndPoint(OdGePoint3d(55, 35, 0));
        pipe->setLayer(pipesId);
        OdCmColor colour;
        colour.setRGB(10, 120, 200);
        pipe->setColor(colour);
        pipe->setLinetypeScale(2.0);
        pipe->setLinetype(dashedId);
        pipe->setLineWeight(OdDb::kLnWt050);
        add(db, pipe);
    }
    {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setDatabaseDefaults(db);
        circle->setCenter(OdGePoint3d(15, 15, 0));
        circle->setRadius(5 + shift);
        // The circle differs between the two drawings in both colour (index 1 against 2) and
        // radius (5 against 8).
        circle->setColorIndex(destination ? 2 : 1);
        add(db, circle);
        OdDbArcPtr arc = OdDbArc::createObject();
        arc->setDatabaseDefaults(db);
        arc->setCenter(OdGePoint3d(30, 15, 0));
        arc->setRadius(6);
        arc->setStartAngle(0.25);
        arc->setEndAngle(kPi);
        add(db, arc);
        OdDbSolidPtr solid = OdDbSolid::createObject();
        solid->setDatabaseDefaults(db);
        // The four corners in setPointAt order are (40,5), (45,5), (40,9), (45,9).
        solid->setPointAt(0, OdGePoint3d(40, 5, 0));
        solid->setPointAt(1, OdGePoint3d(45, 5, 0));
        solid->setPointAt(2, OdGePoint3d(40, 9, 0));
        solid->setPointAt(3, OdGePoint3d(45, 9, 0));
        add(db, solid);
    }
    {
        OdDb3dPolylinePtr poly = OdDb3dPolyline::createObject();
        poly->setDatabaseDefaults(db);
        // The polyline must be database-resident before vertices can be appended, so it is added
        // first and reopened for write. Vertex i sits at (50 + 2i, 20 or 23, i); for example, i =
        // 3 gives (56, 23, 3).
        const OdDbObjectId id = add(db, poly);
        OdDb3dPolylinePtr open = id.safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 4; ++i) {
            OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
            vertex->setPosition(OdGePoint3d(50 + i * 2, 20 + (i % 2) * 3, i));
            open->appendVertex(vertex);
        }
    }
    {
        OdDb2dPolylinePtr poly = OdDb2dPolyline::createObject();
        poly->setDatabaseDefaults(db);
        const OdDbObjectId id = add(db, poly);
        OdDb2dPolylinePtr open = id.safeOpenObject(OdDb::kForWrite);
        for (int i = 0; i < 3; ++i) {
            OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
            vertex->setPosition(OdGePoint3d(5 + i * 4, 45, 0));
            // Every vertex has bulge 0.5, and makeClosed adds a closing segment, so the fixture
            // holds arcs the checker can compare.
            vertex->setBulge(0.5);
            open->appendVertex(vertex);
        }
        open->makeClosed();
    }
    {
        OdDbPolylinePtr poly = OdDbPolyline::createObject();
        poly->setDatabaseDefaults(db);
        // The arguments are index, point, bulge, start width and end width. Vertices 0 and 1 end
        // at width 1, and vertex 1 bulges by 0.5. The normal points down -z at elevation 5, so the
        // polyline lies in a plane that is not the default.
        poly->addVertexAt(0, OdGePoint2d(-20, 45), 0.0, 0.0, 1.0);
        poly->addVertexAt(1, OdGePoint2d(-30, 45), 0.5, 0.0, 1.0);
        poly->addVertexAt(2, OdGePoint2d(-30, 52));
        poly->setNormal(OdGeVector3d(0, 0, -1));
        poly->setElevation(5);
        add(db, poly);
    }
    {
        OdDbTextStyleTableRecordPtr roman = OdDbTextStyleTableRecord::createObject();
        roman->setName(OD_T("Roman"));
        const OdDbObjectId romanId = addRecord<OdDbTextStyleTable>(db->getTextStyleTableId(), roman.get());
        OdDbTextPtr text = OdDbText::createObject();
        text->setDatabaseDefaults(db);
        // The texts differ, "Ab" against "Ab 2". kTextAlign uses both the position and the
        // alignment point, so both points are part of the compared data.
        text->setTextString(destination ? OD_T("Ab 2") : OD_T("Ab"));
        text->setPosition(OdGePoint3d(5, 55, 0));
        text->setAlignmentPoint(OdGePoint3d(25, 55, 0));
        text->setHorizontalMode(OdDb::kTextAlign);
        text->setRotation(kPi / 6);
        text->setHeight(2.5);
        text->setTextStyle(romanId);
        add(db, text);
        OdDbMTextPtr mtext = OdDbMText::createObject();
        mtext->setDatabaseDefaults(db);
        mtext->setLocation(OdGePoint3d(35, 55, 0));
        // \P is the MText paragraph break, so the contents are two lines.
        mtext->setContents(OD_T("two\\Plines"));
        mtext->setTextHeight(2.0);
        mtext->setWidth(20);
        add(db, mtext);
    }
    {
        OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
        ellipse->setDatabaseDefaults(db);
        // The arguments are centre, normal, major axis, radius ratio and start and end parameter.
        // The major axis is 8 along x and the minor axis 4, and the parameters 0 to kPi make a
        // half ellipse.
        ellipse->set(OdGePoint3d(-15, 15, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(8, 0, 0), 0.5, 0.0, kPi);
        add(db, ellipse);
        OdGePoint3dArray fit;
        for (int i = 0; i < 4; ++i)
            fit.push_back(OdGePoint3d(-30 + i * 5, 25 + (i % 2) * 4, 0));
        OdDbSplinePtr fitted = OdDbSpline::createObject();
        fitted->setDatabaseDefaults(db);
        // A degree-3 fit spline through four points with zero tolerance and unit start and end
        // tangents.
        fitted->setFitData(fit, 3, 0.0, OdGeVector3d(1, 1, 0).normal(), OdGeVector3d(1, -1, 0).normal());
        add(db, fitted);
        OdGePoint3dArray controls;
        for (int i = 0; i < 5; ++i)
            controls.push_back(OdGePoint3d(-30 + i * 5, 35 + (i % 2) * 4, 0));
        // Nine knots are five control points plus degree 3 plus 1. The four repeated zeros and
        // four repeated ones clamp the curve to its end points, and 0.5 is the single interior
        // knot.
        OdGeDoubleArray knots;
        for (double k : {0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 1.0})
            knots.push_back(k);
        OdGeDoubleArray weights;
        for (double w : {1.0, 2.0, 1.0, 0.5, 1.0})
            weights.push_back(w);
        OdDbSplinePtr nurbs = OdDbSpline::createObject();
        nurbs->setDatabaseDefaults(db);
        // The arguments are degree 3, rational, not closed, not periodic. The weights are not all
        // equal, so the rational flag matters.
        nurbs->setNurbsData(3, true, false, false, controls, knots, weights);
        add(db, nurbs);
    }
    {
        OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::createObject();
        aligned->setDatabaseDefaults(db);
        aligned->setXLine1Point(OdGePoint3d(0, -5, 0));
        aligned->setXLine2Point(OdGePoint3d(60, -5, 0));
        aligned->setDimLinePoint(OdGePoint3d(30, -10, 0));
        // Both dimensions use Mech, so they refer to a copied dimension style.
        aligned->setDimensionStyle(mechId);
        add(db, aligned);
        OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::createObject();
        rotated->setDatabaseDefaults(db);
        rotated->setXLine1Point(OdGePoint3d(-5, 0, 0));
        rotated->setXLine2Point(OdGePoint3d(-5, 40 + shift, 0));
        rotated->setDimLinePoint(OdGePoint3d(-10, 20, 0));
        rotated->setRotation(kPi / 2);
        rotated->setDimensionStyle(mechId);
        add(db, rotated);
    }
    {
        OdDbHatchPtr hatch = OdDbHatch::createObject();
        hatch->setDatabaseDefaults(db);
        add(db, hatch);
        // AR-CONC resolves through the pattern that initTestCase registers with the shared
        // services.
        hatch->setPattern(OdDbHatch::kPreDefined, OD_T("AR-CONC"));
        hatch->setPatternSpace(1.0);
        hatch->setPatternScale(0.05);
        OdGePoint2dArray square{OdGePoint2d(65, 0), OdGePoint2d(80, 0), OdGePoint2d(80, 15), OdGePoint2d(65, 15)};
        // A square loop from (65,0) to (80,15) given as a polyline. The empty bulge array means
        // straight edges.
        hatch->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, square, OdGeDoubleArray());
        OdDbHatchPtr solid = OdDbHatch::createObject();
        solid->setDatabaseDefaults(db);
        add(db, solid);
        solid->setPattern(OdDbHatch::kPreDefined, OD_T("SOLID"));
        // The solid fill differs only in colour between the two drawings: index 3 against 4.
        solid->setColorIndex(destination ? 4 : 3);
        OdGePoint2dArray small{OdGePoint2d(65, 20), OdGePoint2d(70, 20), OdGePoint2d(70, 25)};
        solid->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, small, OdGeDoubleArray());
    }
    {
        const OdDbObjectId door = addBlock(db, OD_T("Door"));
        line(db, OdGePoint3d(0, 0, 0), OdGePoint3d(8, 0, 0), door);
        OdDbArcPtr swing = OdDbArc::createObject();
        swing->setDatabaseDefaults(db);
        swing->setRadius(8);
        swing->setEndAngle(kPi / 2);
        add(db, swing, door);
        addReference(db, door, OdGePoint3d(70, 30, 0));
        addReference(db, door, OdGePoint3d(70, 45 + shift, 0), kPi / 2);
        // A block named *U12 is inserted from model space, so a leading asterisk in a block name
        // is carried through the copy.
        const OdDbObjectId anonymous = addBlock(db, OD_T("*U12"));
        line(db, OdGePoint3d(0, 0, 0), OdGePoint3d(4, 4, 0), anonymous);
        addReference(db, anonymous, OdGePoint3d(85, 30, 0));
    }
    if (destination) {
        // This circle exists only in the destination, so it has no source counterpart.
        OdDbCirclePtr extra = OdDbCircle::createObject();
        extra->setDatabaseDefaults(db);
        extra->setCenter(OdGePoint3d(30, 35, 0));
        extra->setRadius(3);
        add(db, extra);
    }
    return db;
}

// Writes the engine's records for the checker. Under "records", each id-map entry becomes [side,
// original record handle, result record handle]; the side is S when the key belongs to the source
// database and D otherwise. Under "entities", each source-map and dest-map entry becomes [side,
// original handle, copy handle].
void writeMaps(const CCompareEngine& engine, OdDbDatabase* source, const QString& path)
{
    QJsonArray records;
    for (const auto& entry : engine.idMap())
        records.append(QJsonArray{entry.first.database() == source ? "S" : "D",
                                  entry.first.getHandle().ascii().toQString(),
                                  entry.second.getHandle().ascii().toQString()});
    QJsonArray entities;
    for (const auto& entry : engine.sourceMap())
        entities.append(QJsonArray{"S", hex(entry.first), entry.second.getHandle().ascii().toQString()});
    for (const auto& entry : engine.destMap())
        entities.append(QJsonArray{"D", hex(entry.first), entry.second.getHandle().ascii().toQString()});
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{"records", records}, {"entities", entities}}).toJson());
}

} // namespace

// A Qt Test class. initTestCase runs first, then the slots run in declaration order, and samples
// runs once per row that samples_data adds.
class TestCompareCopies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fixturePair();
    void samples_data();
    void samples();
};

void TestCompareCopies::initTestCase()
{
    // The patterns the fixture uses; "BOX" the runtime knows itself.
    OdHatchPattern concrete(1);
    concrete[0].angle = 0.8;
    concrete[0].patternOffset = OdGeVector2d(0.1, 0.2);
    concrete[0].dashes = {0.05, -0.1};
    services().patternManager()->appendPattern(OdHatchPatternManager::kPreDefined, OD_T("AR-CONC"), concrete);
}

// Builds the fixture pair and copies both drawings into a fresh result. It then writes the three
// drawings and the maps into one folder and runs the checker in "fields" mode on that folder.
void TestCompareCopies::fixturePair()
{
    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    QString folder = temporary.path();
    // When the variable is set, the files go to that folder instead of the temporary one, and the
    // folder is created if needed. The temporary directory is still made and removed.
    if (!qEnvironmentVariableIsEmpty("SKETVON_COMPARE_FIXTURE_DIR")) {
        folder = QString::fromLocal8Bit(qgetenv("SKETVON_COMPARE_FIXTURE_DIR"));
        QVERIFY(QDir().mkpath(folder));
    }
    OdDbDatabasePtr s = fixture(false);
    OdDbDatabasePtr d = fixture(true);
    OdDbDatabasePtr r = newDatabase();
    // The recorder captures message boxes raised during the copy, so the test can require that
    // none appeared.
    Frame::MessageBoxRecorder boxes;
    TestEngine engine;
    copyAll(engine, s, d, r);
    // The result view is set before the result is written, so the written file holds that view.
    engine.SetResultView(r);
    QVERIFY(boxes.boxes().empty());
    // The source model space alone holds 21 entities, so at least 20 copied entities shows the run
    // did not stop early.
    QVERIFY(engine.sourceMap().size() >= 20);

    odDbWriteDxf(s, OdString(folder + "/source.dxf"));
    odDbWriteDxf(d, OdString(folder + "/destination.dxf"));
    odDbWriteDxf(r, OdString(folder + "/result.dxf"));
    writeMaps(engine, s, folder + "/maps.json");

    const QJsonObject report = runCheck({QStringLiteral("fields"), folder});
    QVERIFY2(!report.isEmpty(), "ezdxf_copies.py gave no report");
    const QJsonArray mismatches = report.value("mismatches").toArray();
    for (const QJsonValue& mismatch : mismatches)
        qWarning("%s", qPrintable(mismatch.toString()));
    // More than 300 fields must have been checked, so a report that checked almost nothing cannot
    // pass just because it lists no mismatches. The mismatches were logged above, before this
    // check.
    QVERIFY(report.value("checked").toInt() > 300);
    QCOMPARE(mismatches.size(), 0);
}

void TestCompareCopies::samples_data()
{
    // One row per .dxf file found recursively under the sample root. The list is sorted so row
    // order is stable, and rows are named by their path relative to the root.
    QTest::addColumn<QString>("path");
    const QString root = QStringLiteral(SKETVON_SAMPLE_DRAWINGS);
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.dxf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    // QSKIP in a data function skips the whole samples test when no drawing is found.
    if (files.isEmpty())
        QSKIP("no sample drawings");
    for (const QString& file : files)
        QTest::newRow(qPrintable(QDir(root).relativeFilePath(file))) << file;
}

void TestCompareCopies::samples()
{
    QFETCH(QString, path);
    OdDbDatabasePtr s;
    OdDbDatabasePtr d;
    try {
        // The same file is read twice, so source and destination are separate databases with
        // identical content.
        s = readFile(path);
        d = readFile(path);
    } catch (const OdError& error) {
        // A drawing the reader rejects is skipped, not failed. Only an error raised by the copy
        // itself fails the row.
        QSKIP(qPrintable("does not open: " + error.description().toQString()));
    }
    if (s.isNull() || d.isNull())
        QSKIP("does not open");
    OdDbDatabasePtr r = newDatabase();
    Frame::MessageBoxRecorder boxes;
    TestEngine engine;
    try {
        copyAll(engine, s, d, r);
    } catch (const OdError& error) {
        QFAIL(qPrintable("the copies ended: " + error.description().toQString()));
    }
    // Every box is logged before the check, so a failure shows each caption and text.
    for (const auto& box : boxes.boxes())
        qWarning("%s: %s", qPrintable(box.caption), qPrintable(box.text));
    QVERIFY(boxes.boxes().empty());

    QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    const QString result = temporary.filePath(QStringLiteral("result.dxf"));
    odDbWriteDxf(r, OdString(result));
    // "counts" mode compares the original file with the written result.
    const QJsonObject report = runCheck({QStringLiteral("counts"), path, result});
    QVERIFY2(!report.isEmpty(), "ezdxf_copies.py gave no report");
    // The checker may skip a file itself, and its reason is reported as the skip message.
    if (report.contains("skipped"))
        QSKIP(qPrintable(report.value("skipped").toString()));
    const QJsonArray mismatches = report.value("mismatches").toArray();
    for (const QJsonValue& mismatch : mismatches)
        qWarning("%s", qPrintable(mismatch.toString()));
    QCOMPARE(mismatches.size(), 0);
}

TRV_TEST_MAIN(TestCompareCopies)
#include "tst_comparecopies.moc"
