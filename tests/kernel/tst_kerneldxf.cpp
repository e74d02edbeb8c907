// The kernel's classes in the drawing-exchange format: written by our writer and read
// by ezdxf and by our reader, refused records kept as proxies, and the same records
// written back unchanged by a program that does not know the classes.

#include "KernelDescribe.h"
#include "KernelFixture.h"
#include "OdDbDictionary.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbProxy.h"
#include "OdRxSystemServices.h"
#include "OdStreamBuf.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace DrawingTest;
using namespace KernelTest;

namespace {

// Writes a sample drawing to DXF bytes in memory and checks those bytes three ways. First, an
// external Python script using ezdxf reports the records, classes, layers and project dictionary
// keys as JSON. Second, the library's own reader reads the bytes back. Third, with the kernel
// classes unregistered, each record must come back as a proxy and be written out again with the
// same groups. Hand-built ENTITIES sections check which malformed records the reader turns into
// proxies without stopping. Class registration is shared state: initTestCase registers everything,
// and each test that unregisters registers again before it ends. kHeader is the minimal HEADER
// section, holding a version and a handle seed, that those hand-built files start with.
const QByteArray kHeader = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$HANDSEED\n  5\n400\n"
                           "  0\nENDSEC\n";

// Writes the whole database into a memory stream and returns its bytes. Exceptions from the
// writer, such as the stretch point limit, reach the caller. The cast relies on the stream created
// just above being an OdMemoryStreamBuf.
QByteArray writeBytes(OdDbDatabase* db)
{
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject();
    odDbWriteDxf(db, stream.get());
    return static_cast<OdMemoryStreamBuf*>(stream.get())->data();
}

// Builds a new database from DXF bytes held in memory, using the fixture's services. The name
// given to the stream is only its file name.
OdDbDatabasePtr readBytes(const QByteArray& data)
{
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(data, OD_T("kernel.dxf"));
    return odDbReadDxf(&services(), stream.get());
}

// Looks a handle up in the given database and opens that object for reading. Callers test the
// result with isNull before using it.
OdDbObjectPtr objectOf(OdDbDatabase* db, const OdDbHandle& handle)
{
    return db->getOdDbObjectId(handle).openObject();
}

// What ezdxf_custom.py prints for the bytes, or the reason it failed.
QJsonObject ezdxf(const QByteArray& data, QString& error)
{
    // The temporary folder and its file are removed when this function returns, so the script only
    // sees the file during the call.
    QTemporaryDir folder;
    const QString path = folder.filePath("kernel.dxf");
    QFile file(path);
    // A short write counts as a failure, just like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        error = "cannot write " + path;
        return {};
    }
    file.close();
    QProcess python;
    // The script path comes from the KERNEL_TEST_DIR macro at build time; the script gets the file
    // path as its only argument.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KERNEL_TEST_DIR "/ezdxf_custom.py"), path});
    // Waits at most 120000 ms. A timeout returns an empty object with error set.
    if (!python.waitForFinished(120000)) {
        error = "ezdxf did not answer";
        return {};
    }
    // A nonzero exit passes the script's standard error text back as the error.
    if (python.exitCode() != 0) {
        error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    // If the output is not a JSON object, object() gives an empty object, and later lookups find
    // nothing.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Turns a list of [code, value] pairs into "code:value" texts joined by spaces. Point arrays print
// as "(x y z)", and numbers print with 17 significant digits, so 1.5 stays "1.5" and 2 prints "2".
// For example, [10,[1,1,1]] becomes "10:(1 1 1)".
QString groupsText(const QJsonArray& groups)
{
    QStringList parts;
    for (const QJsonValue& group : groups) {
        const QJsonArray pair = group.toArray();
        QString v;
        if (pair[1].isArray()) {
            QStringList c;
            for (const QJsonValue& x : pair[1].toArray())
                c << QString::number(x.toDouble(), 'g', 17);
            v = "(" + c.join(' ') + ")";
        } else if (pair[1].isDouble()) {
            v = QString::number(pair[1].toDouble(), 'g', 17);
        } else {
            v = pair[1].toString();
        }
        parts << QString("%1:%2").arg(pair[0].toInt()).arg(v);
    }
    return parts.join(' ');
}

// Stores handles, not ids, so each object can be found again in a database read back from bytes.
struct Sample {
    OdDbDatabasePtr db;
    QMap<QString, OdDbHandle> handles; // by a name of the test's
};

// One object of every class, and a project with a level, a sub-level of it and a
// section.
Sample sampleDrawing()
{
    // The objects go into the named objects dictionary under Tst keys, and the entities go into
    // model space. The inner block releases the dictionary, which was opened for write, before any
    // entity is appended.
    Sample s;
    s.db = newDatabase();
    OdDbDatabase* db = s.db.get();
    // Records each new object's handle under the test's own name.
    const auto keep = [&s](const QString& name, const OdDbObjectId& id) { s.handles[name] = id.getHandle(); };
    {
        OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
        ExDbObjectPtr plain = ExDbObject::createObject();
        plain->setName(OD_T("named object"));
        keep("object", named->setAt(OD_T("TstObject"), plain));
        keep("unnamed", named->setAt(OD_T("TstUnnamed"), ExDbObject::createObject()));
        ExDbWallPtr wall = ExDbWall::createObject();
        wall->setName(OD_T("wall"));
        wall->Set(1, 2, 3, 4, 5, 6, 7, 8);
        keep("wall", named->setAt(OD_T("TstWall"), wall));
        ExDbWallDefPtr definition = ExDbWallDef::createObject();
        definition->Set(2, 240, 3000);
        keep("walldef", named->setAt(OD_T("TstWallDef"), definition));
    }
    ExDbEntityPtr entity = ExDbEntity::createObject();
    entity->setName(OD_T("entity"));
    keep("entity", appendToModelSpace(db, entity));
    ExDbAxisPtr axis = ExDbAxis::createObject();
    keep("axis", appendToModelSpace(db, axis));
    ExDbGridPtr grid = ExDbGrid::createObject();
    grid->Set(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
    keep("grid", appendToModelSpace(db, grid));
    ExDbNodePtr node = ExDbNode::createObject();
    node->setPosition(OdGePoint3d(3, 4, 5));
    keep("node", appendToModelSpace(db, node));
    ExDbSectionCalLinePtr edge = ExDbSectionCalLine::createObject();
    keep("edge", appendToModelSpace(db, edge));
    ExDbStretchPtr stretch = ExDbStretch::createObject();
    stretch->setStart(OdGePoint3d(0, 0, 0));
    stretch->setEnd(OdGePoint3d(100, 0, 0));
    stretch->setSection({{0, 0, 0}, {1.5, 0, 0}, {1.5, 2.25, 0}});
    keep("stretch", appendToModelSpace(db, stretch));
    ExDbSpherePtr sphere = ExDbSphere::createObject();
    sphere->setCenter(OdGePoint3d(1, 1, 1));
    sphere->setRadius(2);
    keep("sphere", appendToModelSpace(db, sphere));

    // A static field is set to 0 before each sample, so every call to sampleDrawing starts from
    // the same value. The project keys that ezdxfSeesEveryRecordAndClass expects depend on this.
    ExDbProject::m_nNameDicName = 0;
    const OdDbObjectId projectId = ExGlobal::_CreateProject(db);
    keep("project", projectId);
    ExDbProjectPtr project = projectId.safeOpenObject(OdDb::kForWrite);
    project->setName(OD_T("tower"));
    const OdDbObjectId level = project->AddLevel(OD_T("ground"), 1, 0.0, false);
    keep("level", level);
    keep("section", project->AddSection(OD_T("beam")));
    // The project is released before the level is opened for write, so only one of them is open
    // for write at a time.
    project = nullptr;
    ExDbLevelPtr levelObject = level.safeOpenObject(OdDb::kForWrite);
    keep("sublevel", levelObject->AddSubLevel(OD_T("mezzanine"), 2, 3.5));
    return s;
}

} // namespace

class TestKernelDxf : public QObject {
    Q_OBJECT

private slots:
    // Tests that call unregisterAll call registerAll again before they return, so later tests
    // still find the classes.
    void initTestCase() { registerAll(); }
    void cleanupTestCase() { unregisterAll(); }

    void ezdxfSeesEveryRecordAndClass();
    void ourReaderGivesEveryClassBack();
    void unknownClassesComeBackUnchanged();
    void refusedRecordsBecomeProxies_data();
    void refusedRecordsBecomeProxies();
    void tooManyProfilePointsRefusedByTheWriters();
    void typeLayersReadBack();
    void programOrderGivesTheReaderTheClasses();
};

void TestKernelDxf::ezdxfSeesEveryRecordAndClass()
{
    Sample s = sampleDrawing();
    QString error;
    const QJsonObject seen = ezdxf(writeBytes(s.db), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Both maps are keyed by the handle text that the script reports.
    QMap<QString, QString> byHandle;
    QMap<QString, QString> typeByHandle;
    for (const QJsonValue& value : seen["records"].toArray()) {
        const QJsonObject record = value.toObject();
        byHandle[record["handle"].toString()] = groupsText(record["groups"].toArray());
        typeByHandle[record["handle"].toString()] = record["type"].toString();
    }
    // Each test name maps to the expected DXF type and the expected group text. Objects written
    // with a name carry 70:2 followed by a 1 group, while unnamed ones carry 70:1. Entities are
    // all written as EXCUSTOBJECT, except stretch and sphere, which have their own DXF names.
    const QMap<QString, QPair<QString, QString>> expected = {
        {"object", {"EXCUSTOBJECT", "100:ExDbObject 70:2 1:named object"}},
        {"unnamed", {"EXCUSTOBJECT", "100:ExDbObject 70:1"}},
        {"wall", {"ExDbWall", "100:ExDbObject 70:2 1:wall"}},
        {"walldef", {"ExDbWallDef", "100:ExDbObject 70:1"}},
        {"project", {"ExDbProject", "100:ExDbObject 70:2 1:tower"}},
        {"level", {"ExDbLevel", "100:ExDbObject 70:2 1:ground"}},
        {"sublevel", {"ExDbLevel", "100:ExDbObject 70:2 1:mezzanine"}},
        {"section", {"ExDbSection", "100:ExDbObject 70:2 1:beam"}},
        {"entity", {"EXCUSTOBJECT", "100:ExDbEntity"}},
        {"axis", {"EXCUSTOBJECT", "100:ExDbEntity 100:ExDbAxis 70:1"}},
        {"grid", {"EXCUSTOBJECT", "100:ExDbEntity 100:ExDbGrid 70:1"}},
        {"node", {"EXCUSTOBJECT", "100:ExDbEntity 100:ExDbNode 70:1"}},
        {"edge", {"EXCUSTOBJECT", "100:ExDbEntity 100:ExDbSectionCalLine 70:1"}},
        {"stretch", {"ExDbStretch", "100:ExDbStretch 70:1 10:(0 0 0) 10:(100 0 0) 70:3 10:(0 0 0) 10:(1.5 0 0) "
                                    "10:(1.5 2.25 0)"}},
        {"sphere", {"EXSPHERE", "100:ExDbSphere 70:1 10:(1 1 1) 40:2"}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The handle is turned into hex text so it matches the handle strings in the script's
        // output.
        const QString handle = s.handles[it.key()].ascii().toQString();
        QVERIFY2(byHandle.contains(handle), qPrintable(it.key() + " not seen"));
        QCOMPARE(typeByHandle[handle], it.value().first);
        QCOMPARE(byHandle[handle], it.value().second);
    }
    // Fifteen records are expected, so the script must report no record beyond them.
    QCOMPARE(byHandle.size(), expected.size());

    // The classes: the ten of the program and the three the test registered.
    const QString a = "Sketvon|Description: Teigha Run-time Extension Example";
    const QString b = "ExCustObjs|Description: Teigha Run-time Extension Example";
    // Each row reads: DXF name, class name, application (as A or B), then the fourth and fifth
    // class entries as integers. The fifth entry is 1 exactly for the entity classes.
    const QStringList expectedClasses = {
        "EXCUSTOBJECT ExDbObject A 0 0",     "EXCUSTOBJECT ExDbEntity A 0 1",   "ExDbProject ExDbProject A 0 0",
        "ExDbLevel ExDbLevel A 0 0",         "EXCUSTOBJECT ExDbNode A 0 1",     "EXCUSTOBJECT ExDbAxis A 0 1",
        "EXCUSTOBJECT ExDbGrid A 0 1",       "ExDbSection ExDbSection A 0 0",   "ExDbStretch ExDbStretch B 3069 1",
        "EXCUSTOBJECT ExDbSectionCalLine A 0 1", "EXSPHERE ExDbSphere B 3069 1", "ExDbWall ExDbWall A 0 0",
        "ExDbWallDef ExDbWallDef A 0 0",
    };
    QStringList classes;
    for (const QJsonValue& value : seen["classes"].toArray()) {
        const QJsonArray c = value.toArray();
        // Classes whose names do not start with ExDb are skipped.
        if (!c[1].toString().startsWith("ExDb"))
            continue;
        // The two known application texts shorten to A and B. Any other text is kept whole, so a
        // mismatch shows it.
        const QString app = c[2].toString() == a ? "A" : (c[2].toString() == b ? "B" : c[2].toString());
        classes << QString("%1 %2 %3 %4 %5")
                       .arg(c[0].toString(), c[1].toString(), app)
                       .arg(c[3].toInt())
                       .arg(c[4].toInt());
    }
    // Both lists are sorted, so the order of classes in the file does not matter.
    QStringList sortedExpected = expectedClasses;
    sortedExpected.sort();
    classes.sort();
    QCOMPARE(classes, sortedExpected);

    // The keys are kept in the order the script reports them.
    QStringList keys;
    for (const QJsonValue& key : seen["project_keys"].toArray())
        keys << key.toString();
    QCOMPARE(keys, (QStringList{"SketvonCustomObject0", "SketvonCustomObject1", "SketvonCustomObject2",
                                "SketvonProject"}));
}

void TestKernelDxf::ourReaderGivesEveryClassBack()
{
    Sample s = sampleDrawing();
    OdDbDatabasePtr db = readBytes(writeBytes(s.db));
    // Only what a record carries comes back. The wall was set with 1 to 8, but its record holds
    // only 70 and 1, so it reads back as eight zeros. Likewise the node position (3,4,5) reads
    // back as (0 0 0), and level links come back empty. Stretch and sphere keep their points and
    // radius.
    const QMap<QString, QString> expected = {
        {"object", "ExDbObject name=named object"},
        {"unnamed", "ExDbObject name="},
        {"wall", "ExDbWall name=wall wall=0,0,0,0,0,0,0,0"},
        {"walldef", "ExDbWallDef name= walldef=0,0,0"},
        {"project", "ExDbProject name=tower levels=[] sections=[]"},
        {"level", "ExDbLevel name=ground value=0 real=0 parent=null subs=[] elements=[]"},
        {"sublevel", "ExDbLevel name=mezzanine value=0 real=0 parent=null subs=[] elements=[]"},
        {"section", "ExDbSection name=beam base=null boundary=[] edges=[]"},
        {"entity", "ExDbEntity name= colour=256"},
        {"axis", "ExDbAxis name= colour=256 j1=null j2=null circle=0"},
        {"grid", "ExDbGrid name= colour=256 j1=(0 0 0) j2=(0 0 0)"},
        {"node", "ExDbNode name= colour=256 position=(0 0 0)"},
        {"edge", "ExDbSectionCalLine name= colour=256 polyline=null"},
        {"stretch", "ExDbStretch colour=256 start=(0 0 0) end=(100 0 0) up=(0 1 0) section=null "
                    "points=(0 0 0) (1.5 0 0) (1.5 2.25 0)"},
        {"sphere", "ExDbSphere colour=256 center=(1 1 1) radius=2"},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        OdDbObjectPtr object = objectOf(db, s.handles[it.key()]);
        QVERIFY2(!object.isNull(), qPrintable(it.key()));
        QCOMPARE(describeObject(object.get()), it.value());
    }
    // The project is found again through its dictionary.
    QCOMPARE(ExGlobal::_GetProject(db)->getDbHandle(), s.handles["project"]);
}

void TestKernelDxf::unknownClassesComeBackUnchanged()
{
    Sample s = sampleDrawing();
    const QByteArray written = writeBytes(s.db);
    // The sample database is released before the classes are unregistered, so no object of those
    // classes is alive then.
    s.db = nullptr;
    QString error;
    const QJsonObject first = ezdxf(written, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    unregisterAll();
    QByteArray again;
    int proxies = 0;
    {
        OdDbDatabasePtr db = readBytes(written);
        for (const OdDbHandle& handle : s.handles) {
            OdDbObjectPtr object = objectOf(db, handle);
            QVERIFY(!object.isNull());
            // Both proxy kinds count, because the sample holds objects as well as entities.
            if (object->isKindOf(OdDbProxyEntity::desc()) || object->isKindOf(OdDbProxyObject::desc()))
                ++proxies;
        }
        again = writeBytes(db);
    }
    registerAll();
    // All fifteen sampled handles must have been read as proxies.
    QCOMPARE(proxies, s.handles.size());
    const QJsonObject second = ezdxf(again, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The proxies' output is compared with the first output as JSON. Equal records and keys mean
    // the groups went out as they came in.
    QCOMPARE(second["records"], first["records"]);
    QCOMPARE(second["project_keys"], first["project_keys"]);
}

void TestKernelDxf::refusedRecordsBecomeProxies_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("className"); // the class when read, empty for a proxy
    // These groups are shared by every row: handle 30, owner 1F, the AcDbEntity marker and layer
    // 0.
    const QByteArray common = "  5\n30\n330\n1F\n100\nAcDbEntity\n  8\n0\n";
    // Rows with a class name are accepted as that class; rows with an empty name must become
    // proxies. Axis version 2 is accepted but version 3 is refused, and an axis without the
    // ExDbEntity marker is refused.
    QTest::newRow("axis") << "  0\nEXCUSTOBJECT\n" + common + "100\nExDbEntity\n100\nExDbAxis\n 70\n1\n"
                          << "ExDbAxis";
    QTest::newRow("axis, version 2 accepted")
        << "  0\nEXCUSTOBJECT\n" + common + "100\nExDbEntity\n100\nExDbAxis\n 70\n2\n"
                                              << "ExDbAxis";
    QTest::newRow("axis without ExDbEntity") << "  0\nEXCUSTOBJECT\n" + common + "100\nExDbAxis\n 70\n1\n"
                                             << "";
    QTest::newRow("axis of version 3") << "  0\nEXCUSTOBJECT\n" + common + "100\nExDbEntity\n100\nExDbAxis\n 70\n3\n"
                                       << "";
    // This is a valid stretch: version 1, start (0,0,0), end (1,0,0), a count of 1 and the point
    // (2,3,0). The stretch rows after it each break one of these parts.
    QTest::newRow("stretch") << "  0\nExDbStretch\n" + common
                                    + "100\nExDbStretch\n 70\n1\n 10\n0\n 20\n0\n 30\n0\n 10\n1\n 20\n0\n 30\n0\n"
                                      " 70\n1\n 10\n2\n 20\n3\n 30\n0\n"
                             << "ExDbStretch";
    QTest::newRow("stretch with a 40 for a point")
        << "  0\nExDbStretch\n" + common + "100\nExDbStretch\n 70\n1\n 40\n5\n 10\n1\n 20\n0\n 30\n0\n 70\n0\n"
        << "";
    QTest::newRow("stretch with fewer points than counted")
        << "  0\nExDbStretch\n" + common + "100\nExDbStretch\n 70\n1\n 10\n0\n 20\n0\n 30\n0\n 10\n1\n 20\n0\n 30\n0\n"
                                           " 70\n2\n 10\n2\n 20\n3\n 30\n0\n"
        << "";
    QTest::newRow("stretch with a negative count")
        << "  0\nExDbStretch\n" + common + "100\nExDbStretch\n 70\n1\n 10\n0\n 20\n0\n 30\n0\n 10\n1\n 20\n0\n 30\n0\n"
                                           " 70\n-1\n"
        << "";
    QTest::newRow("stretch of version 2")
        << "  0\nExDbStretch\n" + common + "100\nExDbStretch\n 70\n2\n"
        << "";
    QTest::newRow("sphere with a point for the radius")
        << "  0\nEXSPHERE\n" + common + "100\nExDbSphere\n 70\n1\n 10\n1\n 20\n1\n 30\n1\n 10\n2\n 20\n0\n 30\n0\n"
        << "";
    QTest::newRow("sphere without its marker")
        << "  0\nEXSPHERE\n" + common + " 70\n1\n 10\n1\n 20\n1\n 30\n1\n 40\n2\n"
                                               << "";
}

void TestKernelDxf::refusedRecordsBecomeProxies()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, className);
    // A LINE with handle 31 follows the record under test, so the test can tell that the reader
    // went on after refusing it.
    const QByteArray line = "  0\nLINE\n  5\n31\n330\n1F\n100\nAcDbEntity\n  8\n0\n100\nAcDbLine\n"
                            " 10\n0\n 20\n0\n 30\n0\n 11\n7\n 21\n0\n 31\n0\n";
    // No CLASSES section is written; the file is just the header, one ENTITIES section and EOF.
    const QByteArray file = kHeader + "  0\nSECTION\n  2\nENTITIES\n" + record + line + "  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr db = readBytes(file);
    // 0x30 is the handle written as group 5 "30" in the shared groups.
    OdDbObjectPtr read = objectOf(db, OdDbHandle(0x30));
    QVERIFY(!read.isNull());
    // isA must be OdDbProxyEntity exactly, not just a kind of it.
    if (className.isEmpty())
        QCOMPARE(read->isA(), OdDbProxyEntity::desc());
    else
        QCOMPARE(read->isA()->name().toQString(), className);
    // The reading went on.
    OdDbLinePtr after = objectOf(db, OdDbHandle(0x31));
    QVERIFY(!after.isNull());
    KERNEL_COMPARE_POINT(after->endPoint(), OdGePoint3d(7, 0, 0));
    // A refused record goes back out as it came in, and is refused again.
    if (className.isEmpty()) {
        // The proxy is written and read again. It must still be a proxy, with the same original
        // DXF name and the same number of stored groups.
        OdDbProxyEntityPtr proxy = read;
        OdDbObjectPtr again = objectOf(readBytes(writeBytes(db)), OdDbHandle(0x30));
        OdDbProxyEntityPtr proxyAgain = OdDbProxyEntity::cast(again.get());
        QVERIFY(!proxyAgain.isNull());
        QCOMPARE(proxyAgain->originalDxfName(), proxy->originalDxfName());
        int items = 0;
        int itemsAgain = 0;
        // Counts the items in the proxy's linked list of result buffers.
        for (const OdResBuf* item = proxy->proxyData().dxfItems.get(); item; item = item->next().get())
            ++items;
        for (const OdResBuf* item = proxyAgain->proxyData().dxfItems.get(); item; item = item->next().get())
            ++itemsAgain;
        QCOMPARE(itemsAgain, items);
    }
}

void TestKernelDxf::tooManyProfilePointsRefusedByTheWriters()
{
    OdDbDatabasePtr db = newDatabase();
    ExDbStretchPtr stretch = ExDbStretch::createObject();
    stretch->setEnd(OdGePoint3d(10, 0, 0));
    OdGePoint3dArray points;
    // The loop runs from 0 to kMaxFiledPoints inclusive, giving one point more than the limit.
    for (int i = 0; i <= ExDbStretch::kMaxFiledPoints; ++i)
        points.push_back(OdGePoint3d(i, 0, 0));
    stretch->setSection(points);
    const OdDbObjectId id = appendToModelSpace(db, stretch);
    const QString handle = id.getHandle().ascii().toQString();
    // The stretch is released before writing.
    stretch = nullptr;
    try {
        // The writer must throw rather than write the count. The error carries code 5 and names
        // the stretch's handle.
        writeBytes(db);
        QFAIL("the DXF writer wrapped the count");
    } catch (const OdError& error) {
        QCOMPARE(int(error.code()), 5);
        QVERIFY2(error.description().toQString().contains(handle), qPrintable(error.description().toQString()));
    }
    ExDbStretchPtr open = id.safeOpenObject();
    // A DWG memory filer is used to test the other writer on the same object.
    OdStaticRxObject<OdDbDwgMemoryFiler> file(db.get(), OdDbFiler::kFileFiler);
    try {
        open->dwgOutFields(&file);
        QFAIL("the DWG filer wrapped the count");
    } catch (const OdError& error) {
        QCOMPARE(int(error.code()), 5);
        QVERIFY(error.description().toQString().contains(handle));
    }
    // A length of 0 means the refusal came before any field was written.
    QCOMPARE(file.length(), OdUInt64(0));
    // Undo and copies carry them all.
    OdDbObjectPtr copy = open->clone();
    QCOMPARE(int(ExDbStretchPtr(copy)->section().size()), ExDbStretch::kMaxFiledPoints + 1);
    open = nullptr;
    // The section is cut to one point inside an undo record, and the undo must bring back every
    // point.
    db->startUndoRecord();
    {
        ExDbStretchPtr changed = id.safeOpenObject(OdDb::kForWrite);
        changed->setSection({OdGePoint3d()});
    }
    db->undo();
    QCOMPARE(int(ExDbStretchPtr(id.safeOpenObject())->section().size()), ExDbStretch::kMaxFiledPoints + 1);
    // Exactly the most still goes.
    {
        // After one point is removed, exactly kMaxFiledPoints remain, and these write and read
        // back whole.
        ExDbStretchPtr fits = id.safeOpenObject(OdDb::kForWrite);
        fits->section().removeLast();
    }
    OdDbDatabasePtr back = readBytes(writeBytes(db));
    QCOMPARE(int(ExDbStretchPtr(back->getOdDbObjectId(id.getHandle()).safeOpenObject())->section().size()),
             ExDbStretch::kMaxFiledPoints);
}

void TestKernelDxf::typeLayersReadBack()
{
    OdDbDatabasePtr db = newDatabase();
    addLayer(db, OD_T("Walls"), 2);
    // Layers of types 0, 1 and 5 are added beside a plain layer. They must appear as SketvonLayer
    // followed by the type number, and no layer may have an empty name.
    for (int type : {0, 1, 5})
        QVERIFY(!ExGlobal::addLayer(db, type).isNull());
    QString error;
    const QJsonArray seen = ezdxf(writeBytes(db), error)["layers"].toArray();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const char* name : {"Walls", "SketvonLayer0", "SketvonLayer1", "SketvonLayer5"})
        QVERIFY2(seen.contains(QJsonValue(QString::fromLatin1(name))), name);
    QVERIFY(!seen.contains(QJsonValue("")));
}

// The program's order: the runtime starts, the kernel registers, drawings read
// through the shared runtime find the kernel's classes; then the reverse.
void TestKernelDxf::programOrderGivesTheReaderTheClasses()
{
    Sample s = sampleDrawing();
    const QByteArray written = writeBytes(s.db);
    s.db = nullptr;
    // The test's registrations are removed, so only what RxInit registers is known to the reader.
    unregisterAll();
    OdStaticRxObject<OdPlainSystemServices> system;
    // The runtime starts with its own system services before the kernel registers.
    odInitialize(&system);
    ExGlobal::RxInit(true);
    {
        OdDbDatabasePtr db = readBytes(written);
        QCOMPARE(objectOf(db, s.handles["axis"])->isA(), ExDbAxis::desc());
        QCOMPARE(objectOf(db, s.handles["stretch"])->isA(), ExDbStretch::desc());
        QCOMPARE(objectOf(db, s.handles["project"])->isA(), ExDbProject::desc());
        // Not registered by the program: a proxy.
        QCOMPARE(objectOf(db, s.handles["sphere"])->isA(), OdDbProxyEntity::desc());
    }
    // Teardown runs in reverse order after the read database is gone; registerAll then restores
    // the state the other tests expect.
    ExGlobal::RxInit(false);
    odUninitialize();
    registerAll();
}

TRV_TEST_MAIN(TestKernelDxf)
#include "tst_kerneldxf.moc"
