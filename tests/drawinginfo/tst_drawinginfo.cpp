// The drawing summary of sketvon-drawinginfo on drawings built in memory: counts
// per type and layout, the names it lists, and extents that leave texts and
// construction lines out, also inside placed blocks.

#include "DrawingInfo.h"
#include "TestMain.h"

#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbProxy.h"
#include "OdDbText.h"
#include "OdDbXline.h"
#include "OdRxSystemServices.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

OdDbHostAppServices& services()
{
    static OdStaticRxObject<OdDbHostAppServices> plain;
    return plain;
}

OdDbObjectId append(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    return block->appendOdDbEntity(entity);
}

OdDbLinePtr line(const OdGePoint3d& start, const OdGePoint3d& end)
{
    OdDbLinePtr entity = OdDbLine::createObject();
    entity->setStartPoint(start);
    entity->setEndPoint(end);
    return entity;
}

OdDbTextPtr text(const OdGePoint3d& position)
{
    OdDbTextPtr entity = OdDbText::createObject();
    entity->setPosition(position);
    entity->setHeight(50.0);
    entity->setTextString(OD_T("far away"));
    return entity;
}

OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block);
}

QJsonObject box(double x0, double y0, double x1, double y1)
{
    return QJsonObject{{"min", QJsonArray{x0, y0, 0.0}}, {"max", QJsonArray{x1, y1, 0.0}}};
}

bool sameBox(const QJsonValue& actual, const QJsonObject& expected)
{
    if (!actual.isObject())
        return false;
    for (const char* key : {"min", "max"}) {
        const QJsonArray a = actual.toObject().value(key).toArray();
        const QJsonArray e = expected.value(key).toArray();
        for (int i = 0; i < 3; ++i) {
            if (std::abs(a.at(i).toDouble() - e.at(i).toDouble()) > 1e-9)
                return false;
        }
    }
    return true;
}

QString show(const QJsonValue& value)
{
    return value.isObject() ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                            : QStringLiteral("null");
}

} // namespace

class TestDrawingInfo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void countsNamesAndVersion();
    void proxiesCountUnderTheirRecordName();
    void extents_data();
    void extents();

private:
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TestDrawingInfo::initTestCase()
{
    odInitialize(&m_system);
}

void TestDrawingInfo::cleanupTestCase()
{
    odUninitialize();
}

void TestDrawingInfo::countsNamesAndVersion()
{
    OdDbDatabasePtr db = services().createDatabase();
    {
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject(OdDb::kForWrite);
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(OD_T("Walls"));
        layers->add(layer);
    }
    const OdDbObjectId door = addBlock(db, OD_T("Door"));
    append(door, line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
    append(db->getModelSpaceId(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0)));
    append(db->getModelSpaceId(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 1, 0)));
    append(db->getModelSpaceId(), text(OdGePoint3d(0, 0, 0)));
    append(db->getPaperSpaceId(), line(OdGePoint3d(0, 0, 0), OdGePoint3d(3, 3, 0)));

    const QJsonObject info = DrawingInfo::describe(db, QStringLiteral("AC1032"));
    QCOMPARE(info.value("version").toString(), QStringLiteral("AC1032"));
    QCOMPARE(info.value("entities").toObject(), (QJsonObject{{"LINE", 3}, {"TEXT", 1}}));
    const QJsonObject layouts = info.value("layouts").toObject();
    QCOMPARE(layouts.value("Model").toObject(), (QJsonObject{{"LINE", 2}, {"TEXT", 1}}));
    OdDbBlockTableRecordPtr paper = db->getPaperSpaceId().safeOpenObject();
    OdDbLayoutPtr paperLayout = paper->getLayoutId().safeOpenObject();
    QCOMPARE(layouts.value(paperLayout->getLayoutName().toQString()).toObject(), (QJsonObject{{"LINE", 1}}));
    // Only named blocks: the spaces are layouts; names sorted.
    QCOMPARE(info.value("blocks").toArray(), (QJsonArray{"Door"}));
    QCOMPARE(info.value("layers").toArray(), (QJsonArray{"0", "Walls"}));
    QVERIFY2(sameBox(info.value("extents"), box(0, 0, 2, 1)), qPrintable(show(info.value("extents"))));
}

void TestDrawingInfo::proxiesCountUnderTheirRecordName()
{
    OdDbDatabasePtr db = services().createDatabase();
    OdDbProxyEntityPtr proxy = OdDbProxyEntity::createObject();
    OdDbProxyData data;
    data.originalDxfName = OD_T("TCH_WALL");
    proxy->setProxyData(data);
    append(db->getModelSpaceId(), proxy);
    const QJsonObject info = DrawingInfo::describe(db, QString());
    QCOMPARE(info.value("entities").toObject(), (QJsonObject{{"TCH_WALL", 1}}));
    QVERIFY(info.value("extents").isNull());
}

void TestDrawingInfo::extents_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<QJsonValue>("expected");
    QTest::newRow("empty model space") << 0 << QJsonValue(QJsonValue::Null);
    QTest::newRow("text and construction line left out") << 1 << QJsonValue(box(0, 0, 4, 2));
    // The block holds a line (0,0)-(2,0) and a text; placed at (10,10), scale 2,
    // turned a quarter: the line runs (10,10)-(10,14).
    QTest::newRow("placed block, its text left out") << 2 << QJsonValue(box(10, 10, 10, 14));
    // The array form: 3 columns and 2 rows 7 apart, turned a quarter.
    QTest::newRow("array of a block") << 3 << QJsonValue(box(-7, 0, 0, 14));
    // A block placing itself ends at the depth limit with the block's own line.
    QTest::newRow("block that places itself") << 4 << QJsonValue(box(0, 0, 1, 0));
    // The outline is measured, not the extrusion of a thickness.
    QTest::newRow("thickness left out") << 5 << QJsonValue(box(-1, -1, 1, 1));
}

void TestDrawingInfo::extents()
{
    QFETCH(int, scene);
    QFETCH(QJsonValue, expected);
    OdDbDatabasePtr db = services().createDatabase();
    const OdDbObjectId model = db->getModelSpaceId();
    switch (scene) {
    case 1: {
        append(model, line(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 2, 0)));
        append(model, text(OdGePoint3d(100, 100, 0)));
        OdDbXlinePtr xline = OdDbXline::createObject();
        xline->setBasePoint(OdGePoint3d(-50, -50, 0));
        xline->setUnitDir(OdGeVector3d(1, 0, 0));
        append(model, xline);
        break;
    }
    case 2: {
        const OdDbObjectId block = addBlock(db, OD_T("Mark"));
        append(block, line(OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0)));
        append(block, text(OdGePoint3d(500, 500, 0)));
        OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
        reference->setBlockTableRecord(block);
        reference->setPosition(OdGePoint3d(10, 10, 0));
        reference->setScaleFactors(OdGeVector3d(2, 2, 2));
        reference->setRotation(M_PI / 2);
        append(model, reference);
        break;
    }
    case 3: {
        const OdDbObjectId block = addBlock(db, OD_T("Post"));
        append(block, line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 0, 0)));
        OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
        array->setBlockTableRecord(block);
        array->setRotation(M_PI / 2);
        array->setColumns(3);
        array->setColumnSpacing(7.0);
        array->setRows(2);
        array->setRowSpacing(7.0);
        append(model, array);
        break;
    }
    case 4: {
        const OdDbObjectId block = addBlock(db, OD_T("Loop"));
        append(block, line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0)));
        OdDbBlockReferencePtr inner = OdDbBlockReference::createObject();
        inner->setBlockTableRecord(block);
        append(block, inner);
        OdDbBlockReferencePtr outer = OdDbBlockReference::createObject();
        outer->setBlockTableRecord(block);
        append(model, outer);
        break;
    }
    case 5: {
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setRadius(1.0);
        circle->setThickness(5.0);
        append(model, circle);
        break;
    }
    default:
        break;
    }
    const QJsonValue actual = DrawingInfo::modelSpaceExtents(db);
    if (expected.isNull())
        QVERIFY2(actual.isNull(), qPrintable(show(actual)));
    else
        QVERIFY2(sameBox(actual, expected.toObject()), qPrintable(show(actual)));
}

TRV_TEST_MAIN(TestDrawingInfo)
#include "tst_drawinginfo.moc"
