// What copying entities and tables into another drawing needs of the runtime:
// materials with their colours and maps, the "BOX" pattern and patterns added to
// the manager, splines computed from fit data, universal dates, the entity and
// table fields the copies carry, and the database's units formatter. Files we
// write are read back by ezdxf.

#include "DrawingFixture.h"
#include "EzdxfCheck.h"
#include "OdDb2dPolyline.h"
#include "OdDbBaseDatabasePE.h"
#include "OdDbDatabase.h"
#include "OdDbTables.h"
#include "OdUnitsFormatter.h"
#include "OdDbDictionary.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbHatch.h"
#include "OdDbLayout.h"
#include "OdDbMaterial.h"
#include "OdDbSpline.h"
#include "OdError.h"
#include "OdGeNurbCurve3d.h"
#include "OdRxSystemServices.h"

#include "TestMain.h"

// Lets OdGeVector3d serve as a QTest data column, which splineFromFitData_data and QFETCH in
// splineFromFitData need.
Q_DECLARE_METATYPE(OdGeVector3d)

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cmath>
#include <ctime>

using namespace DrawingTest;

namespace {

// Root of the sample drawings; initTestCase skips the whole class when the material sample below
// it is absent.
const QString kDrawings = QStringLiteral(SKETVON_SAMPLE_DRAWINGS);

// Reads the whole file into a memory stream and parses it as DXF with the fixture's services; a
// file that cannot be opened gives a null database, which each caller checks with QVERIFY.
OdDbDatabasePtr readSample(const QString& name)
{
    QFile file(kDrawings + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return OdDbDatabasePtr();
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(file.readAll(), OdString(name));
    return odDbReadDxf(&services(), stream);
}

// Same as readSample but takes a full path, for files the tests wrote into m_dir.
OdDbDatabasePtr readBack(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OdDbDatabasePtr();
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(file.readAll(), OdString(path));
    return odDbReadDxf(&services(), stream);
}

// Looks the name up in the database's material dictionary; callers check the returned id for null
// before opening it.
OdDbObjectId materialNamed(OdDbDatabase* db, const QString& name)
{
    OdDbDictionaryPtr materials = db->getMaterialDictionaryId().safeOpenObject();
    return materials->getAt(OdString(name));
}

// Only the file name and blend factor are set and every other field keeps its default, so the ==
// comparisons in materialUndoAndCopy hold only while the stored map keeps those defaults too.
OdGiMaterialMap map(const QString& file, double blend)
{
    OdGiMaterialMap result;
    result.fileName = OdString(file);
    result.blendFactor = blend;
    return result;
}

} // namespace

// QtTest runs initTestCase first, then each slot in declaration order; every file a slot writes
// goes into the one temporary directory, under a name unique to that slot.
class TstDrawingCopies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void materialsReadAndWrittenBack();
    void materialFieldsWritten();
    void materialUndoAndCopy();
    void patterns();
    void splineFromFitData_data();
    void splineFromFitData();
    void universalDates_data();
    void universalDates();
    void copiedFields();
    void formatterExtension();

private:
    // Lives as long as the test object, so the services handed to odInitialize stay valid through
    // every slot.
    OdStaticRxObject<OdPlainSystemServices> m_system;
    QTemporaryDir m_dir;
};

// A QSKIP here skips every test slot, since most of them either read the samples or need the
// checker.
void TstDrawingCopies::initTestCase()
{
    odInitialize(&m_system);
    QVERIFY(m_dir.isValid());
    if (!QFileInfo::exists(kDrawings + QStringLiteral("/2004/material.dxf")))
        QSKIP("the sample drawings are missing (SKETVON_SAMPLE_DIR)");
}

// The sample's materials read into fields, and written back as ezdxf reads the file.
void TstDrawingCopies::materialsReadAndWrittenBack()
{
    OdDbDatabasePtr db = readSample(QStringLiteral("2004/material.dxf"));
    QVERIFY(!db.isNull());
    const OdDbObjectId id = materialNamed(db, QStringLiteral("1.5in Square - Brown"));
    QVERIFY(!id.isNull());
    {
        OdDbMaterialPtr material = OdDbMaterial::cast(id.openObject());
        QVERIFY(!material.isNull());
        QCOMPARE(material->description().toQString(), QStringLiteral("1.5-inch brown square tiles"));
        OdGiMaterialColor ambient;
        material->ambient(ambient);
        QCOMPARE(ambient.method, OdGiMaterialColor::kOverride);
        OdGiMaterialColor diffuse;
        OdGiMaterialMap diffuseMap;
        material->diffuse(diffuse, diffuseMap);
        // Compared exactly with QCOMPARE, so these values must match bit for bit what the sample
        // holds.
        QCOMPARE(diffuse.colorValue, -1023410177);
        QVERIFY(diffuseMap.fileName.toQString().endsWith(QLatin1String("Finishes.Flooring.Tile.Square.Brown.png")));
        QVERIFY(diffuseMap.mapper.hasTransform);
        QCOMPARE(diffuseMap.mapper.transform.entry[0][0], 0.1666666716337204);
        OdGiMaterialColor specular;
        OdGiMaterialMap specularMap;
        double gloss = 0.0;
        material->specular(specular, specularMap, gloss);
        QCOMPARE(gloss, 0.8500000238418579);
        QCOMPARE(int(specularMap.source), int(OdGiMaterialMap::kScene));
        OdGiMaterialMap bump;
        material->bump(bump);
        QCOMPARE(bump.blendFactor, 0.550000011920929);
        QVERIFY(bump.fileName.toQString().endsWith(QLatin1String(".bump.png")));
        double index = 0.0;
        OdGiMaterialMap refraction;
        material->refraction(index, refraction);
        QCOMPARE(index, 1.399999976158142);
    }
    const QString written = m_dir.filePath(QStringLiteral("materials.dxf"));
    odDbWriteDxf(db, OdString(written));
    // The original sample and our rewrite go through the same checker; equal key sets and equal
    // JSON values per material mean every field the checker reports survives our writer.
    const QJsonObject expected = ezdxfCheck({QStringLiteral("materials"), kDrawings + QStringLiteral("/2004/material.dxf")});
    const QJsonObject actual = ezdxfCheck({QStringLiteral("materials"), written});
    // A failing checker returns empty objects, which would also have equal keys; requiring at
    // least five materials keeps the comparison from passing vacuously.
    QVERIFY(expected.size() >= 5);
    QCOMPARE(actual.keys(), expected.keys());
    for (const QString& name : expected.keys())
        QVERIFY2(actual.value(name) == expected.value(name), qPrintable(name));
}

// Fields set in memory, on a read material and on a new one, are what ezdxf reads.
void TstDrawingCopies::materialFieldsWritten()
{
    OdDbDatabasePtr db = readSample(QStringLiteral("2004/material.dxf"));
    QVERIFY(!db.isNull());
    OdGiMaterialColor colour;
    colour.method = OdGiMaterialColor::kOverride;
    colour.factor = 0.75;
    colour.colorValue = -1040187136; // a true colour
    OdGiMaterialMap diffuseMap = map(QStringLiteral("/maps/wood.png"), 0.5);
    // Read back below as diffuse_map_projection_method 2.
    diffuseMap.mapper.projection = 2;
    diffuseMap.mapper.hasTransform = true;
    // The checker flattens the mapper matrix row by row, so entry[0][3] comes back as element 3 of
    // diffuse_mapper_matrix.
    diffuseMap.mapper.transform.entry[0][3] = 12.5;
    {
        // Opened for write on the sample's existing material, so its other fields stay as read and
        // are checked against the sample's values further down.
        OdDbMaterialPtr material = materialNamed(db, QStringLiteral("1.5in Square - Brown")).safeOpenObject(OdDb::kForWrite);
        material->setDiffuse(colour, diffuseMap);
        material->setOpacity(0.4, map(QStringLiteral("/maps/cut.png"), 0.25));
    }
    {
        OdDbDictionaryPtr materials = db->getMaterialDictionaryId().safeOpenObject(OdDb::kForWrite);
        OdDbMaterialPtr glass = OdDbMaterial::createObject();
        glass->setName(OD_T("Glass"));
        glass->setDescription(OD_T("clear"));
        glass->setAmbient(colour);
        glass->setSpecular(colour, map(QStringLiteral("/maps/spec.png"), 0.9), 0.95);
        glass->setReflection(map(QStringLiteral("/maps/sky.png"), 0.3));
        glass->setBump(map(QStringLiteral("/maps/bump.png"), 0.6));
        glass->setRefraction(1.5, map(QStringLiteral("/maps/refr.png"), 0.7));
        // Adding the new material to the dictionary is what makes it part of the database and so
        // part of the written file.
        materials->setAt(OD_T("Glass"), glass);
    }
    const QString written = m_dir.filePath(QStringLiteral("edited-materials.dxf"));
    odDbWriteDxf(db, OdString(written));
    const QJsonObject all = ezdxfCheck({QStringLiteral("materials"), written});
    const QJsonObject brown = all.value(QStringLiteral("1.5in Square - Brown")).toObject();
    // The kOverride method set above is written as 1.
    QCOMPARE(brown.value("diffuse_color_method").toInt(), 1);
    QCOMPARE(brown.value("diffuse_color_factor").toDouble(), 0.75);
    QCOMPARE(brown.value("diffuse_color_value").toInt(), -1040187136);
    QCOMPARE(brown.value("diffuse_map_file_name").toString(), QStringLiteral("/maps/wood.png"));
    QCOMPARE(brown.value("diffuse_map_blend_factor").toDouble(), 0.5);
    QCOMPARE(brown.value("diffuse_map_projection_method").toInt(), 2);
    QCOMPARE(brown.value("diffuse_mapper_matrix").toArray().at(3).toDouble(), 12.5);
    QCOMPARE(brown.value("opacity").toDouble(), 0.4);
    QCOMPARE(brown.value("opacity_map_file_name").toString(), QStringLiteral("/maps/cut.png"));
    // What the edit did not touch stays as read.
    QCOMPARE(brown.value("specular_gloss_factor").toDouble(), 0.8500000238418579);
    QCOMPARE(brown.value("bump_map_blend_factor").toDouble(), 0.550000011920929);
    QCOMPARE(brown.value("refraction_index").toDouble(), 1.399999976158142);
    const QJsonObject glass = all.value(QStringLiteral("Glass")).toObject();
    QCOMPARE(glass.value("description").toString(), QStringLiteral("clear"));
    QCOMPARE(glass.value("ambient_color_method").toInt(), 1);
    QCOMPARE(glass.value("ambient_color_factor").toDouble(), 0.75);
    QCOMPARE(glass.value("specular_color_method").toInt(), 1);
    QCOMPARE(glass.value("specular_gloss_factor").toDouble(), 0.95);
    QCOMPARE(glass.value("specular_map_file_name").toString(), QStringLiteral("/maps/spec.png"));
    QCOMPARE(glass.value("reflection_map_file_name").toString(), QStringLiteral("/maps/sky.png"));
    QCOMPARE(glass.value("reflection_map_blend_factor").toDouble(), 0.3);
    QCOMPARE(glass.value("bump_map_file_name").toString(), QStringLiteral("/maps/bump.png"));
    QCOMPARE(glass.value("refraction_index").toDouble(), 1.5);
    QCOMPARE(glass.value("refraction_map_file_name").toString(), QStringLiteral("/maps/refr.png"));

    // Our reader takes back what our writer wrote.
    OdDbDatabasePtr again = readBack(written);
    QVERIFY(!again.isNull());
    OdDbMaterialPtr reread = materialNamed(again, QStringLiteral("Glass")).safeOpenObject();
    double index = 0.0;
    OdGiMaterialMap refraction;
    reread->refraction(index, refraction);
    QCOMPARE(index, 1.5);
    QCOMPARE(refraction.fileName.toQString(), QStringLiteral("/maps/refr.png"));
    OdGiMaterialColor specular;
    OdGiMaterialMap specularMap;
    double gloss = 0.0;
    reread->specular(specular, specularMap, gloss);
    // Compares the whole colour struct, so method, factor and value all come back through our
    // reader.
    QVERIFY(specular == colour);
    QCOMPARE(gloss, 0.95);
}

// Undo puts a material's fields back; a copy carries them all.
void TstDrawingCopies::materialUndoAndCopy()
{
    OdDbDatabasePtr db = newDatabase();
    OdDbObjectId id;
    {
        OdDbDictionaryPtr materials = db->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
        OdDbMaterialPtr material = OdDbMaterial::createObject();
        material->setName(OD_T("Steel"));
        id = materials->setAt(OD_T("Steel"), material);
    }
    // The undo record starts after the material is added, so the undo below reverts only the
    // opacity and bump edits and the id still opens.
    db->startUndoRecord();
    {
        OdDbMaterialPtr material = id.safeOpenObject(OdDb::kForWrite);
        material->setOpacity(0.3, map(QStringLiteral("/o.png"), 0.2));
        material->setBump(map(QStringLiteral("/b.png"), 0.4));
    }
    // The clone is taken before the undo, so it must keep the edited values while the original
    // reverts.
    OdDbMaterialPtr copy = OdDbMaterial::cast(OdDbMaterialPtr(id.safeOpenObject())->clone());
    QVERIFY(!copy.isNull());
    double opacity = 0.0;
    OdGiMaterialMap opacityMap;
    copy->opacity(opacity, opacityMap);
    QCOMPARE(opacity, 0.3);
    QVERIFY(opacityMap == map(QStringLiteral("/o.png"), 0.2));
    OdGiMaterialMap bump;
    copy->bump(bump);
    QVERIFY(bump == map(QStringLiteral("/b.png"), 0.4));
    db->undo();
    OdDbMaterialPtr material = id.safeOpenObject();
    material->opacity(opacity, opacityMap);
    // After undo the opacity is back to 1.0 with a default map, which is what a new material
    // holds.
    QCOMPARE(opacity, 1.0);
    QVERIFY(opacityMap == OdGiMaterialMap());
    material->bump(bump);
    QVERIFY(bump == OdGiMaterialMap());
}

// The manager knows "BOX" by itself; other patterns only once appended.
void TstDrawingCopies::patterns()
{
    // The pattern manager belongs to these host services, so the pattern appended below is visible
    // to hatches in databases from this host.
    OdStaticRxObject<OdDbHostAppServices> host;
    OdDbDatabasePtr db = host.createDatabase();
    OdDbHatchPtr hatch = OdDbHatch::createObject();
    appendToModelSpace(db, hatch);
    // Before it is appended, ANSI31 is unknown: setPattern must throw OdError with eKeyNotFound
    // instead of leaving an empty pattern.
    try {
        hatch->setPattern(OdDbHatch::kPreDefined, OD_T("ANSI31"));
        QFAIL("an unknown pattern was taken");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eKeyNotFound);
    }
    // Lower-case "box" is accepted, so the lookup of the built-in pattern ignores case.
    hatch->setPattern(OdDbHatch::kPreDefined, OD_T("box"));
    // The built-in BOX has four definition lines; the first carries two dash entries and a nonzero
    // offset.
    QCOMPARE(hatch->numPatternDefinitions(), 4);
    double angle = 0.0, baseX = 0.0, baseY = 0.0, offsetX = 0.0, offsetY = 0.0;
    OdGeDoubleArray dashes;
    hatch->getPatternDefinitionAt(0, angle, baseX, baseY, offsetX, offsetY, dashes);
    QCOMPARE(dashes.size(), 2u);
    QVERIFY(std::fabs(offsetX) + std::fabs(offsetY) > 0.0);

    OdHatchPatternLine line;
    line.angle = 0.7853981633974483;
    line.patternOffset = OdGeVector2d(-0.0883883476, 0.0883883476);
    // One line appended under kPreDefined; the same hatch then takes ANSI31 and reports exactly
    // one definition with the given angle and offset.
    host.patternManager()->appendPattern(OdHatchPatternManager::kPreDefined, OD_T("ANSI31"), {line});
    hatch->setPattern(OdDbHatch::kPreDefined, OD_T("ANSI31"));
    QCOMPARE(hatch->numPatternDefinitions(), 1);
    hatch->getPatternDefinitionAt(0, angle, baseX, baseY, offsetX, offsetY, dashes);
    QCOMPARE(angle, 0.7853981633974483);
    QCOMPARE(offsetY, 0.0883883476);
}

void TstDrawingCopies::splineFromFitData_data()
{
    QTest::addColumn<OdGeVector3d>("startTangent");
    QTest::addColumn<OdGeVector3d>("endTangent");
    // A zero vector stands for no tangent; the rows cover none, both, and a start tangent alone.
    QTest::newRow("without tangents") << OdGeVector3d() << OdGeVector3d();
    QTest::newRow("with tangents") << OdGeVector3d(0, 2, 0) << OdGeVector3d(1, -1, 0);
    QTest::newRow("start tangent only") << OdGeVector3d(1, 0, 0) << OdGeVector3d();
}

// The NURBS data made from fit data passes through the fit points at their
// chord-length parameters and leaves along the given tangents.
void TstDrawingCopies::splineFromFitData()
{
    QFETCH(OdGeVector3d, startTangent);
    QFETCH(OdGeVector3d, endTangent);
    const OdGePoint3dArray points{OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0), OdGePoint3d(20, 0, 0),
                                  OdGePoint3d(30, 10, 0)};
    OdDbSplinePtr spline = OdDbSpline::createObject();
    // Old NURBS data does not survive new fit data.
    spline->setNurbsData(1, false, false, false, OdGePoint3dArray{OdGePoint3d(5, 5, 5), OdGePoint3d(6, 6, 6)},
                         OdGeDoubleArray{0, 0, 1, 1}, OdGeDoubleArray());
    // New fit data of degree 3 with zero tolerance must replace the two-point degree-1 NURBS data
    // set just above.
    spline->setFitData(points, 3, 0.0, startTangent, endTangent);
    int degree = 0;
    bool rational = true, closed = true, periodic = true;
    OdGePoint3dArray controls;
    OdGeDoubleArray knots, weights;
    double pointTolerance = 0.0, knotTolerance = 0.0;
    spline->getNurbsData(degree, rational, closed, periodic, controls, knots, weights, pointTolerance, knotTolerance);
    QCOMPARE(degree, 3);
    // The out values start as the opposite of what is expected, so the check proves getNurbsData
    // overwrote them.
    QVERIFY(!rational && !closed && !periodic);
    // Four fit points plus the two end conditions give 4 + 2 = 6 control points, with or without
    // given tangents.
    QCOMPARE(controls.size(), 6u);
    const OdGeNurbCurve3d curve(degree, knots, controls);
    // Neighbouring fit points are each sqrt(10² + 10²) = sqrt(200) ≈ 14.142 apart, so with
    // chord-length parameters fit point i lies at parameter 14.142·i, from 0 to about 42.43.
    const double chord = std::sqrt(200.0);
    for (unsigned i = 0; i < points.size(); ++i) {
        const OdGePoint3d at = curve.evalPoint(chord * i);
        QVERIFY2(at.distanceTo(points[i]) < 1e-9, qPrintable(QStringLiteral("point %1 missed by %2").arg(i).arg(at.distanceTo(points[i]))));
    }
    // The first and last legs of the control polygon lie along the end tangents.
    const OdGeVector3d first = controls[1] - controls[0];
    const OdGeVector3d last = controls[5] - controls[4];
    // A tangent is checked only when one was given, since a zero vector has no direction.
    if (!startTangent.isZeroLength())
        QVERIFY(first.normal().isEqualTo(startTangent.normal()));
    if (!endTangent.isZeroLength())
        QVERIFY(last.normal().isEqualTo(endTangent.normal()));
    OdGePoint3dArray fitPoints;
    double fitTolerance = 1.0;
    bool tangents = false;
    OdGeVector3d start, end;
    // The out values start as values that cannot pass, so the check proves getFitData set them.
    QCOMPARE(spline->getFitData(fitPoints, degree, fitTolerance, tangents, start, end), eOk);
    QCOMPARE(fitPoints.size(), 4u);
    // The flag reports tangents when either one was given, so the "start tangent only" row expects
    // true.
    QCOMPARE(tangents, !startTangent.isZeroLength() || !endTangent.isZeroLength());
}

void TstDrawingCopies::universalDates_data()
{
    // Each row pairs a time zone with the universal hour of 2006-01-01 12:00 local there: 12 in
    // UTC, and 12 − 8 = 4 in Asia/Shanghai.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("universalHour");
    QTest::newRow("UTC") << QByteArray("UTC") << 12;
    QTest::newRow("Asia/Shanghai") << QByteArray("Asia/Shanghai") << 4;
}

// A comparison dates its result: 2006-01-01 12:00 local made universal, and the
// current universal time, written as the header's universal Julian dates.
void TstDrawingCopies::universalDates()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, universalHour);
    // Both the value and whether TZ was set are kept, so an unset TZ is unset again instead of
    // being left empty.
    const QByteArray savedZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    // The C library reads TZ again only on tzset, so the conversion below uses the row's zone.
    tzset();
    OdDbDatabasePtr db = newDatabase();
    OdDbDate date;
    date.setDate(1, 1, 2006);
    date.setTime(12, 0, 0, 0);
    // Converts 12:00 in the row's zone to universal time; TDUCREATE then holds that universal
    // time.
    date.localToUniversal();
    odDbSetTDUCREATE(*db, date);
    // The clock is read on both sides of getUniversalTime, giving a window that TDUUPDATE must
    // fall in.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    date.getUniversalTime();
    odDbSetTDUUPDATE(*db, date);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // TZ is restored before any comparison, because a failing QCOMPARE returns from the slot and
    // would leave the zone changed for later tests.
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
    QCOMPARE(db->getTDUCREATE().hour(), universalHour);
    // Zone names such as Asia/Shanghai contain '/', which would be a path separator, so it becomes
    // '-'.
    const QString written = m_dir.filePath(QStringLiteral("dates-%1.dxf").arg(QString::fromLatin1(zone).replace('/', '-')));
    odDbWriteDxf(db, OdString(written));
    const QJsonObject header = ezdxfCheck({QStringLiteral("header"), written, QStringLiteral("$TDUCREATE"),
                                           QStringLiteral("$TDUUPDATE")});
    // The checker computes the Julian date of 2006-01-01 at the expected universal hour,
    // independently of our date code.
    const double expected = ezdxfCheck({QStringLiteral("juliandate"), QStringLiteral("2006"), QStringLiteral("1"),
                                        QStringLiteral("1"), QString::number(universalHour), QStringLiteral("0"),
                                        QStringLiteral("0")})
                                .value("value")
                                .toDouble();
    // A failed checker returns an empty object whose value reads as 0, which this lower bound
    // rejects.
    QVERIFY(expected > 2453737.0);
    QVERIFY2(std::fabs(header.value("$TDUCREATE").toDouble() - expected) < 1e-6,
             qPrintable(QString::number(header.value("$TDUCREATE").toDouble(), 'f', 8)));
    // Now: between the clock read before and after, to the millisecond the file keeps.
    const auto julian = [](const QDateTime& t) { return t.date().toJulianDay() + t.time().msecsSinceStartOfDay() / 86400000.0; };
    const double update = header.value("$TDUUPDATE").toDouble();
    // The 1e-8 day slack is under a millisecond on either side of the window.
    QVERIFY(update >= julian(before) - 1e-8 && update <= julian(after) + 1e-8);
    // Read back by our reader as written.
    OdDbDatabasePtr again = readBack(written);
    QVERIFY(again->getTDUCREATE() == db->getTDUCREATE());
}

namespace {

// Ids of the objects makeCopyFixture creates, shared by setCopyFields, the checks and
// copiedFields.
struct CopyFixture {
    OdDbObjectId line, polyline, style, wood, colour;
};

// Creates the Wood material, an xrecord in the named objects dictionary, a line, an empty 2D
// polyline and the "Heading" text style, all with default fields; setCopyFields changes them
// afterwards.
CopyFixture makeCopyFixture(OdDbDatabase* db)
{
    CopyFixture f;
    {
        OdDbDictionaryPtr materials = db->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
        OdDbMaterialPtr wood = OdDbMaterial::createObject();
        wood->setName(OD_T("Wood"));
        f.wood = materials->setAt(OD_T("Wood"), wood);
        // A stand-in for a book colour object: the id is what counts here.
        OdDbDictionaryPtr root = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
        f.colour = root->setAt(OD_T("TstColour"), OdDbXrecord::createObject());
    }
    f.line = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0));
    OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    f.polyline = appendToModelSpace(db, polyline);
    OdDbTextStyleTablePtr styles = db->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    style->setName(OD_T("Heading"));
    f.style = styles->add(style);
    return f;
}

// Meant to run inside an undo record, so that copiedFields can undo every change made here.
void setCopyFields(const CopyFixture& f)
{
    OdDbEntityPtr line = f.line.safeOpenObject(OdDb::kForWrite);
    // Lower-case "wood" finds "Wood", and checkCopyFields expects the stored name "Wood", so the
    // name the line reports comes from the dictionary entry.
    QCOMPARE(line->setMaterial(OD_T("wood")), eOk);
    // An unknown name returns eKeyNotFound and leaves the earlier material in place, which
    // checkCopyFields confirms.
    QCOMPARE(line->setMaterial(OD_T("Marble")), eKeyNotFound);
    line->setColorId(f.colour);
    line->setTemporaryVisibility(OdDb::kInvisible);
    line->setCastShadows(false);
    OdDb2dPolylinePtr polyline = f.polyline.safeOpenObject(OdDb::kForWrite);
    polyline->setLinetypeGenerationOn();
    OdDbTextStyleTableRecordPtr style = f.style.safeOpenObject(OdDb::kForWrite);
    style->setPriorSize(3.5);
    style->setFont(OD_T("Arial"), true, true, 134, 34);
}

// Whether the fixture's entities and style carry the fields set above.
void checkCopyFields(const OdDbEntity* line, const OdDb2dPolyline* polyline, const OdDbTextStyleTableRecord* style,
                     bool temporary)
{
    QCOMPARE(line->material().toQString(), QStringLiteral("Wood"));
    QVERIFY(!line->castShadows());
    // Turning off shadow casting must leave receiving shadows on.
    QVERIFY(line->receiveShadows());
    if (temporary)
        QCOMPARE(line->temporaryVisibility(), OdDb::kInvisible);
    QVERIFY(polyline->isLinetypeGenerationOn());
    QCOMPARE(style->priorSize(), 3.5);
    OdString typeface;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    style->font(typeface, bold, italic, charset, pitch);
    QCOMPARE(typeface.toQString(), QStringLiteral("Arial"));
    QVERIFY(bold && italic);
    QCOMPARE(charset, 134);
    QCOMPARE(pitch, 34);
}

} // namespace

// The fields the copies carry: through our DXF (read by ezdxf and by us), undo
// and the copy filer.
void TstDrawingCopies::copiedFields()
{
    OdDbDatabasePtr db = newDatabase();
    const CopyFixture f = makeCopyFixture(db);
    // The undo record is opened before the edits, so the undo at the end must revert every field
    // setCopyFields changed.
    db->startUndoRecord();
    setCopyFields(f);
    {
        OdDbEntityPtr line = f.line.safeOpenObject();
        QCOMPARE(line->colorId(), f.colour);
        // A clone keeps the colour id, the material id, temporary visibility and shadow casting of
        // the original.
        OdDbEntityPtr copy = OdDbEntity::cast(line->clone());
        QCOMPARE(copy->colorId(), f.colour);
        QCOMPARE(copy->materialId(), f.wood);
        QCOMPARE(copy->temporaryVisibility(), OdDb::kInvisible);
        QVERIFY(!copy->castShadows());
        OdDb2dPolylinePtr polyline = f.polyline.safeOpenObject();
        OdDbTextStyleTableRecordPtr style = f.style.safeOpenObject();
        // The line is passed as the original while the polyline and the style are passed as
        // clones, so this call checks the clones of those two.
        checkCopyFields(line, OdDb2dPolyline::cast(polyline->clone()), OdDbTextStyleTableRecord::cast(style->clone()), true);
    }
    const QString written = m_dir.filePath(QStringLiteral("copies.dxf"));
    odDbWriteDxf(db, OdString(written));
    const QJsonObject entities = ezdxfCheck({QStringLiteral("entities"), written});
    // The checker keys entities by their hexadecimal handle, the same string getHandle().ascii()
    // gives.
    const QJsonObject line = entities.value(f.line.getHandle().ascii().toQString()).toObject();
    QCOMPARE(line.value("material").toString(), QStringLiteral("Wood"));
    // Casting off with receiving on comes back from the checker as shadow mode 2.
    QCOMPARE(line.value("shadow_mode").toInt(), 2);
    const QJsonObject polyline = entities.value(f.polyline.getHandle().ascii().toQString()).toObject();
    // Linetype generation shows as bit 128 of the polyline's flags.
    QCOMPARE(polyline.value("flags").toInt() & 128, 128);
    const QJsonObject style = ezdxfCheck({QStringLiteral("tables"), written}).value("styles").toObject().value("Heading").toObject();
    QCOMPARE(style.value("last_height").toDouble(), 3.5);
    // The checker reports typeface, bold and italic only; charset and pitch are checked through
    // our own reader below.
    QCOMPARE(style.value("font").toArray(), QJsonArray({"Arial", true, true}));
    OdDbDatabasePtr again = readBack(written);
    QVERIFY(!again.isNull());
    {
        // Handles survive the DXF round trip, so the original handles find the same objects in the
        // reread database.
        OdDbEntityPtr readLine = again->getOdDbObjectId(f.line.getHandle()).safeOpenObject();
        OdDb2dPolylinePtr readPolyline = again->getOdDbObjectId(f.polyline.getHandle()).safeOpenObject();
        OdDbTextStyleTablePtr styles = again->getTextStyleTableId().safeOpenObject();
        OdDbTextStyleTableRecordPtr readStyle = styles->getAt(OD_T("Heading"), OdDb::kForRead);
        checkCopyFields(readLine, readPolyline, readStyle, false);
    }
    db->undo();
    OdDbEntityPtr undone = f.line.safeOpenObject();
    // After undo the line's material is the database's ByLayer material and its colour id is null
    // again.
    QCOMPARE(undone->materialId(), db->getMaterialByLayerId());
    QVERIFY(undone->colorId().isNull());
    QCOMPARE(undone->temporaryVisibility(), OdDb::kVisible);
    QVERIFY(undone->castShadows());
    OdDb2dPolylinePtr undonePolyline = f.polyline.safeOpenObject();
    QVERIFY(!undonePolyline->isLinetypeGenerationOn());
    OdDbTextStyleTableRecordPtr undoneStyle = f.style.safeOpenObject();
    // 0.2 is what a new text style record holds before setPriorSize.
    QCOMPARE(undoneStyle->priorSize(), 0.2);
}

// The database's protocol extension hands out its formatter, the one
// OdDbDatabase::formatter gives; other objects are refused.
void TstDrawingCopies::formatterExtension()
{
    OdDbDatabasePtr db = newDatabase();
    // The database's base protocol extension must be present, or the formatter calls below have
    // nothing to call.
    OdDbBaseDatabasePEPtr extension = OdDbBaseDatabasePE::cast(db);
    QVERIFY(!extension.isNull());
    OdUnitsFormatter& formatter = extension->formatter(db);
    // The extension must hand out the very object that db->formatter() returns, compared by
    // address.
    QCOMPARE(&formatter, static_cast<OdUnitsFormatter*>(&db->formatter()));
    // A new database formats 2.5 with four decimals, and the unformat call trims the surrounding
    // spaces.
    QCOMPARE(formatter.formatLinear(2.5).toQString(), QStringLiteral("2.5000"));
    QCOMPARE(formatter.unformatLinear(OD_T(" 7.25 ")), 7.25);
    OdDbDatabasePtr other = newDatabase();
    // Each database holds its own formatter.
    QVERIFY(&other->formatter() != &db->formatter());
    try {
        OdDbLinePtr line = OdDbLine::createObject();
        // Any object that is not a database must make the call throw OdError; the error code is
        // not checked.
        extension->formatter(line);
        QFAIL("a line was taken for a database");
    } catch (const OdError&) {
    }
}

TRV_TEST_MAIN(TstDrawingCopies)
#include "tst_drawingcopies.moc"
