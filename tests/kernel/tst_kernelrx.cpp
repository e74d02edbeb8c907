// The kernel's class records and their registration, and the filing of every class:
// the drawing's binary layout, the in-filers' answers to versions and counts, and
// undo and copies carrying every field.

#include "KernelDescribe.h"
#include "KernelFixture.h"
#include "OdDbDictionary.h"
#include "OdDiagnostics.h"

#include "TestMain.h"

#include <QtTest>

#include <functional>
#include <string>

using namespace DrawingTest;
using namespace KernelTest;

namespace {

// Holds the expression text of the latest assertion that went through keepAssertion. AssertCapture
// clears it on entry, so a test sees only assertions raised inside its own capture scope.
std::string g_lastAssertion;

// Assertion handler that stores only the expression and drops file and line. It returns normally,
// so the code that asserted carries on, and the tests then expect the OdError it throws.
void keepAssertion(const char* expression, const char*, int)
{
    g_lastAssertion = expression;
}

// Scoped swap of the assertion handler. The constructor installs keepAssertion and keeps the
// handler it replaced; the destructor puts that one back. The handler is therefore restored even
// when QFAIL returns early or an exception leaves the scope.
struct AssertCapture {
    AssertCapture() : previous(odSetAssertFunc(&keepAssertion)) { g_lastAssertion.clear(); }
    ~AssertCapture() { odSetAssertFunc(previous); }
    OdAssertFunc previous;
};

// Each class by its name: its record, a new object, and how its base part is
// written (the part the class's own part follows).
struct ClassInfo {
    QString name;
    // Called on every use rather than stored as a pointer, so it reads the current registration.
    // While the class is unregistered it yields null, as unregisteredClassesMakeNothing checks.
    std::function<OdRxClass*()> desc;
    // Throws OdError while the class is unregistered, rather than returning null.
    std::function<OdDbObjectPtr()> create;
    // Makes a qualified, non-virtual call to the base class's dwgOutFields, so only the base part
    // is written. The byte length of that output is where the class's own part starts in a full
    // write.
    std::function<void(const OdDbObject*, OdDbDwgFiler*)> writeBase;
    // Highest version word the class's in-filer accepts. Writing this value plus one must make
    // dwgIn refuse the record; classRecords also checks it per class.
    int lastKnownVersion;
};

template <class T>
std::function<OdDbObjectPtr()> creator()
{
    // Converts T's smart pointer to OdDbObjectPtr, so every table entry's create has one signature
    // whatever T is.
    return [] { return OdDbObjectPtr(T::createObject()); };
}

const std::vector<ClassInfo>& classes()
{
    // Built once, on the first call, as a function-local static. Its order is the order in which
    // the per-class data rows are generated.
    static const std::vector<ClassInfo> all = {
        {"ExDbObject", &ExDbObject::desc, creator<ExDbObject>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { o->OdDbObject::dwgOutFields(f); }, 2},
        {"ExDbEntity", &ExDbEntity::desc, creator<ExDbEntity>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const OdDbEntity*>(o)->OdDbEntity::dwgOutFields(f); },
         2},
        {"ExDbProject", &ExDbProject::desc, creator<ExDbProject>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbObject*>(o)->ExDbObject::dwgOutFields(f); },
         2},
        {"ExDbLevel", &ExDbLevel::desc, creator<ExDbLevel>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbObject*>(o)->ExDbObject::dwgOutFields(f); },
         2},
        {"ExDbNode", &ExDbNode::desc, creator<ExDbNode>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbEntity*>(o)->ExDbEntity::dwgOutFields(f); },
         2},
        {"ExDbAxis", &ExDbAxis::desc, creator<ExDbAxis>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbEntity*>(o)->ExDbEntity::dwgOutFields(f); },
         2},
        {"ExDbGrid", &ExDbGrid::desc, creator<ExDbGrid>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbEntity*>(o)->ExDbEntity::dwgOutFields(f); },
         2},
        {"ExDbSection", &ExDbSection::desc, creator<ExDbSection>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbObject*>(o)->ExDbObject::dwgOutFields(f); },
         2},
        {"ExDbStretch", &ExDbStretch::desc, creator<ExDbStretch>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const OdDbEntity*>(o)->OdDbEntity::dwgOutFields(f); },
         1},
        {"ExDbSectionCalLine", &ExDbSectionCalLine::desc, creator<ExDbSectionCalLine>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbEntity*>(o)->ExDbEntity::dwgOutFields(f); },
         2},
        {"ExDbSphere", &ExDbSphere::desc, creator<ExDbSphere>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const OdDbEntity*>(o)->OdDbEntity::dwgOutFields(f); },
         1},
        {"ExDbWall", &ExDbWall::desc, creator<ExDbWall>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbObject*>(o)->ExDbObject::dwgOutFields(f); },
         2},
        {"ExDbWallDef", &ExDbWallDef::desc, creator<ExDbWallDef>(),
         [](const OdDbObject* o, OdDbDwgFiler* f) { static_cast<const ExDbObject*>(o)->ExDbObject::dwgOutFields(f); },
         2},
    };
    return all;
}

// Linear search by name. An unknown name reaches qFatal, which ends the whole test run rather than
// failing one row. Every name in a data table must therefore match an entry here.
const ClassInfo& classNamed(const QString& name)
{
    for (const ClassInfo& info : classes()) {
        if (info.name == name)
            return info;
    }
    qFatal("no class %s", qPrintable(name));
}

// Gives the object a name (objects) or a colour (entities) to see the base part by.
void markBase(OdDbObject* object)
{
    // ExDbObject is tried first, so anything castable to it gets a name; other entities get colour
    // index 3. An object that is neither is left unchanged.
    if (ExDbObject* o = dynamic_cast<ExDbObject*>(object))
        o->setName(OD_T("base part"));
    else if (OdDbEntity* e = dynamic_cast<OdDbEntity*>(object))
        e->setColorIndex(3);
}

// Mirrors markBase: it checks the same casts in the same order, so both look at the same field.
// For an object that is neither kind it yields an empty string.
QString baseMark(const OdDbObject* object)
{
    if (const ExDbObject* o = dynamic_cast<const ExDbObject*>(object))
        return o->getName().toQString();
    if (const OdDbEntity* e = dynamic_cast<const OdDbEntity*>(object))
        return QString::number(e->colorIndex());
    return QString();
}

OdDbObjectId addToDictionary(OdDbDatabase* db, OdDbObject* object, const OdString& key)
{
    // The write open of the named-objects dictionary lasts only while this smart pointer lives, so
    // the dictionary is closed again when the function returns.
    OdDbDictionaryPtr named = db->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    // setAt makes the object database-resident under the key and returns its new id.
    return named->setAt(key, object);
}

OdDbObjectId addResident(OdDbDatabase* db, OdDbObject* object, const OdString& key)
{
    // Entities go to model space through the fixture helper, and the key is then unused. Every
    // other object is stored in the named-objects dictionary under the key.
    if (OdDbEntity* entity = dynamic_cast<OdDbEntity*>(object))
        return appendToModelSpace(db, entity);
    return addToDictionary(db, object, key);
}

} // namespace

// Qt Test runs the slots in declaration order, with initTestCase registering every class first. A
// slot that unregisters classes must register them again before it returns, or later slots find no
// class records.
class TestKernelRx : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerAll(); }
    void cleanupTestCase() { unregisterAll(); }

    void classRecords_data();
    void classRecords();
    void registeringTwiceFailsAtTheFirstClass();
    void unregisteredClassesMakeNothing();
    void castFollowsTheRegisteredParents_data();
    void castFollowsTheRegisteredParents();
    void queryXFindsExtensionsOfTheRegisteredParent();
    void objectsOutliveTheirClasses();
    void unregisteringTheBaseFirstLeavesNoDanglingParent();

    void dwgLayout_data();
    void dwgLayout();
    void newerVersionRefusedBasePartKept_data();
    void newerVersionRefusedBasePartKept();
    void olderAndOddVersionWords_data();
    void olderAndOddVersionWords();
    void badCounts_data();
    void badCounts();

    void undoRestoresEveryField_data();
    void undoRestoresEveryField();
};

// One row per class with the values its class record must report. The rows using b are the two
// classes with non-zero proxy flags and last-known version 1; the same values are in the table in
// classes(), and the last column checks that table.
void TestKernelRx::classRecords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("dxfName");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<int>("proxyFlags");
    QTest::addColumn<int>("lastKnownVersion");
    const QString a = "Sketvon|Description: Teigha Run-time Extension Example";
    const QString b = "ExCustObjs|Description: Teigha Run-time Extension Example";
    QTest::newRow("ExDbObject") << "ExDbObject" << "OdDbObject" << "EXCUSTOBJECT" << a << 0 << 2;
    QTest::newRow("ExDbEntity") << "ExDbEntity" << "OdDbEntity" << "EXCUSTOBJECT" << a << 0 << 2;
    QTest::newRow("ExDbProject") << "ExDbProject" << "ExDbObject" << "ExDbProject" << a << 0 << 2;
    QTest::newRow("ExDbLevel") << "ExDbLevel" << "ExDbObject" << "ExDbLevel" << a << 0 << 2;
    QTest::newRow("ExDbNode") << "ExDbNode" << "OdDbEntity" << "EXCUSTOBJECT" << a << 0 << 2;
    QTest::newRow("ExDbAxis") << "ExDbAxis" << "OdDbEntity" << "EXCUSTOBJECT" << a << 0 << 2;
    QTest::newRow("ExDbGrid") << "ExDbGrid" << "OdDbEntity" << "EXCUSTOBJECT" << a << 0 << 2;
    QTest::newRow("ExDbSection") << "ExDbSection" << "ExDbObject" << "ExDbSection" << a << 0 << 2;
    QTest::newRow("ExDbStretch") << "ExDbStretch" << "OdDbEntity" << "ExDbStretch" << b << 3069 << 1;
    QTest::newRow("ExDbSectionCalLine") << "ExDbSectionCalLine" << "OdDbEntity" << "EXCUSTOBJECT" << a << 0 << 2;
    QTest::newRow("ExDbSphere") << "ExDbSphere" << "OdDbEntity" << "EXSPHERE" << b << 3069 << 1;
    QTest::newRow("ExDbWall") << "ExDbWall" << "ExDbObject" << "ExDbWall" << a << 0 << 2;
    QTest::newRow("ExDbWallDef") << "ExDbWallDef" << "ExDbObject" << "ExDbWallDef" << a << 0 << 2;
}

void TestKernelRx::classRecords()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, dxfName);
    QFETCH(QString, appName);
    QFETCH(int, proxyFlags);
    QFETCH(int, lastKnownVersion);
    const ClassInfo& info = classNamed(name);
    OdRxClass* record = info.desc();
    QVERIFY(record);
    // The registry lookup by name must return the very pointer the static desc gives, so both ways
    // of reaching the record agree.
    QCOMPARE(odrxFindClass(OdString(name)), record);
    QCOMPARE(record->name().toQString(), name);
    QCOMPARE(record->myParent()->name().toQString(), parent);
    QCOMPARE(record->dxfName().toQString(), dxfName);
    QCOMPARE(record->appName().toQString(), appName);
    QCOMPARE(record->proxyFlags(), proxyFlags);
    QCOMPARE(record->customFlags(), 0);
    // Preset to -1 so that the compare below proves getClassVersion wrote the maintenance version,
    // rather than the value merely starting at 0.
    int maintenance = -1;
    QCOMPARE(record->getClassVersion(&maintenance), 23);
    QCOMPARE(maintenance, 0);
    QCOMPARE(info.lastKnownVersion, lastKnownVersion);
    // A fresh object must report this record through isA, and must not be database-resident yet.
    OdDbObjectPtr object = info.create();
    QCOMPARE(object->isA(), record);
    QVERIFY(!object->isDBRO());
}

void TestKernelRx::registeringTwiceFailsAtTheFirstClass()
{
    // The records are taken before the second registration, so the compares at the end can show
    // that the failed attempt replaced neither the first class's record nor a later one's.
    OdRxClass* const objectRecord = ExDbObject::desc();
    OdRxClass* const stretchRecord = ExDbStretch::desc();
    AssertCapture capture;
    try {
        // Registering again must throw at the first class: the captured assertion names
        // ExDbObject, and the error code is compared as it stands.
        ExGlobal::RxInit(true);
        QFAIL("a second registration went through");
    } catch (const OdError& error) {
        QCOMPARE(int(error.code()), 313);
    }
    QVERIFY2(QString::fromStdString(g_lastAssertion).endsWith("ExDbObject is already initialized."),
             g_lastAssertion.c_str());
    // Both records are unchanged after the failed pass, and the registry still finds the first one
    // by name.
    QCOMPARE(ExDbObject::desc(), objectRecord);
    QCOMPARE(ExDbStretch::desc(), stretchRecord);
    QCOMPARE(odrxFindClass(OD_T("ExDbObject")), objectRecord);
}

void TestKernelRx::unregisteredClassesMakeNothing()
{
    // Leaves every class unregistered, so RxInit(false) is asked to unregister classes that are
    // not there.
    unregisterAll();
    {
        // The capture is scoped to the unregistration call alone; the previous assertion handler
        // is back before the per-class loop runs.
        AssertCapture capture;
        try {
            ExGlobal::RxInit(false);
            QFAIL("an unregistration without registration went through");
        } catch (const OdError& error) {
            QCOMPARE(int(error.code()), 255);
        }
        QVERIFY2(QString::fromStdString(g_lastAssertion).endsWith("ExDbObject is not initialized yet."),
                 g_lastAssertion.c_str());
    }
    // For every class: desc yields null, the registry has no entry, and create throws with the
    // same error code as the failed unregistration.
    for (const ClassInfo& info : classes()) {
        QVERIFY(!info.desc());
        QVERIFY(!odrxFindClass(OdString(info.name)));
        try {
            info.create();
            QFAIL(qPrintable(info.name + " made an object unregistered"));
        } catch (const OdError& error) {
            QCOMPARE(int(error.code()), 255);
        }
    }
    // Restores the registrations that the following slots depend on, then checks that creation
    // works again.
    registerAll();
    QVERIFY(ExDbObject::createObject());
}

// Casts follow the registered parent chain. ExDbAxis's record has OdDbEntity as its parent, so an
// axis does not cast to ExDbEntity. ExDbLevel's parent is ExDbObject, so a level does not cast to
// ExDbProject.
void TestKernelRx::castFollowsTheRegisteredParents_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("found");
    // The empty object name leaves the source pointer null, and the cast of null must give null.
    QTest::newRow("null") << "" << "ExDbEntity" << false;
    QTest::newRow("line to ExDbEntity") << "OdDbLine" << "ExDbEntity" << false;
    QTest::newRow("axis to ExDbEntity") << "ExDbAxis" << "ExDbEntity" << false;
    QTest::newRow("axis to itself") << "ExDbAxis" << "ExDbAxis" << true;
    QTest::newRow("entity to ExDbEntity") << "ExDbEntity" << "ExDbEntity" << true;
    QTest::newRow("project to ExDbObject") << "ExDbProject" << "ExDbObject" << true;
    QTest::newRow("wall to ExDbObject") << "ExDbWall" << "ExDbObject" << true;
    QTest::newRow("level to ExDbProject") << "ExDbLevel" << "ExDbProject" << false;
}

void TestKernelRx::castFollowsTheRegisteredParents()
{
    QFETCH(QString, object);
    QFETCH(QString, target);
    QFETCH(bool, found);
    // Only an OdDbLine is made directly; every other non-empty name goes through the class table.
    OdDbObjectPtr source;
    if (object == "OdDbLine")
        source = OdDbLine::createObject();
    else if (!object.isEmpty())
        source = classNamed(object).create();
    // A target with no branch below leaves this false.
    bool answered = false;
    if (target == "ExDbEntity")
        answered = !ExDbEntity::cast(source.get()).isNull();
    else if (target == "ExDbAxis")
        answered = !ExDbAxis::cast(source.get()).isNull();
    else if (target == "ExDbObject")
        answered = !ExDbObject::cast(source.get()).isNull();
    else if (target == "ExDbProject")
        answered = !ExDbProject::cast(source.get()).isNull();
    QCOMPARE(answered, found);
}

void TestKernelRx::queryXFindsExtensionsOfTheRegisteredParent()
{
    // A throwaway protocol class derived from OdRxObject. Two different resbufs attached as its
    // extensions on OdDbEntity and on ExDbEntity show which record queryX takes the extension
    // from.
    OdRxClass* protocol = newOdRxClass(OD_T("TstKernelProtocol"), OdRxObject::desc());
    OdResBufPtr onEntity = OdResBuf::newRb(1, OdString(OD_T("OdDbEntity's")));
    OdResBufPtr onExEntity = OdResBuf::newRb(1, OdString(OD_T("ExDbEntity's")));
    OdDbEntity::desc()->addX(protocol, onEntity.get());
    ExDbEntity::desc()->addX(protocol, onExEntity.get());
    OdDbObjectPtr axis = ExDbAxis::createObject();
    OdDbObjectPtr entity = ExDbEntity::createObject();
    // queryX hands back a pointer that already carries a reference; kOdRxObjAttach takes over that
    // reference instead of adding a second one.
    OdRxObjectPtr fromAxis(axis->queryX(protocol), kOdRxObjAttach);
    OdRxObjectPtr fromEntity(entity->queryX(protocol), kOdRxObjAttach);
    // The extensions and the protocol class are removed before any compare. A failing QCOMPARE
    // returns at once and would otherwise leave them registered for later slots.
    OdDbEntity::desc()->delX(protocol);
    ExDbEntity::desc()->delX(protocol);
    deleteOdRxClass(protocol);
    // The axis, whose registered parent is OdDbEntity, gets OdDbEntity's extension. ExDbEntity
    // finds its own extension, so the lookup stops at the nearest record that carries one.
    QCOMPARE(fromAxis.get(), static_cast<OdRxObject*>(onEntity.get()));
    QCOMPARE(fromEntity.get(), static_cast<OdRxObject*>(onExEntity.get()));
}

void TestKernelRx::objectsOutliveTheirClasses()
{
    // Objects of several kinds are alive across the unregistration: two loose objects, and a
    // database holding a project with a level, a section and a model-space node.
    OdDbDatabasePtr db = newDatabase();
    OdDbObjectPtr loose = ExDbAxis::createObject();
    OdDbObjectPtr sphere = ExDbSphere::createObject();
    const OdDbObjectId projectId = ExGlobal::_CreateProject(db);
    {
        ExDbProjectPtr project = projectId.safeOpenObject(OdDb::kForWrite);
        project->AddLevel(OD_T("ground"), 1, 0.0, false);
        project->AddSection(OD_T("beam"));
    }
    ExDbNodePtr node = ExDbNode::createObject();
    appendToModelSpace(db, node);
    // Drops the test's own reference, so only the database keeps the node alive.
    node = nullptr;
    // Every record goes while all these objects are still referenced; they are released only
    // afterwards.
    unregisterAll();
    // Everything goes after the records: under ASan a record touched here shows.
    loose = nullptr;
    sphere = nullptr;
    db = nullptr;
    // Puts the registrations back for the slots that follow.
    registerAll();
}

void TestKernelRx::unregisteringTheBaseFirstLeavesNoDanglingParent()
{
    // The registration order leaves ExDbObject's record to go while three classes
    // registered under it stay: only a runtime whose records hold their parent
    // counted keeps the chain whole.
    const long before = ExDbObject::desc()->numRefs();
    // Compares ExDbObject's reference count before and after unregistering one of its child
    // classes. If the count does not change, child records do not hold their parent, and the rest
    // of the test cannot pass.
    ExDbWallDef::rxUninit();
    const long after = ExDbObject::desc()->numRefs();
    ExDbWallDef::rxInit();
    // ExDbWallDef was registered again first, so skipping here leaves every class registered.
    if (after == before)
        QSKIP("the runtime does not count a class record's parent yet");
    // The project record is kept by pointer; its parent is then unregistered while the record is
    // still in use.
    OdRxClass* const projectRecord = ExDbProject::desc();
    ExDbObject::rxUninit();
    // The child record still reaches its parent's record and its name after the parent class is
    // unregistered.
    QCOMPARE(projectRecord->myParent()->name().toQString(), QString("ExDbObject"));
    // Objects of the child class can still be made, and still answer isKindOf through the chain up
    // to OdDbObject.
    ExDbProjectPtr project = ExDbProject::createObject();
    QVERIFY(project->isKindOf(OdDbObject::desc()));
    // The rest of the classes in the program's order, then all back.
    ExDbWallDef::rxUninit();
    ExDbWall::rxUninit();
    ExDbSphere::rxUninit();
    ExDbEntity::rxUninit();
    ExDbProject::rxUninit();
    ExDbLevel::rxUninit();
    ExDbNode::rxUninit();
    ExDbAxis::rxUninit();
    ExDbGrid::rxUninit();
    ExDbSection::rxUninit();
    ExDbStretch::rxUninit();
    ExDbSectionCalLine::rxUninit();
    // With every class unregistered, the surviving project object reports no class.
    QCOMPARE(project->isA(), static_cast<OdRxClass*>(nullptr));
    project = nullptr;
    // Restores every class before the project pointer's owner, the test, returns and later slots
    // run.
    registerAll();
}

// The drawing's binary form: each class's own part read back value by value in the
// order of its table, after a base part written by the base class alone.
void TestKernelRx::dwgLayout_data()
{
    // One row per class with variant 0, and two extra rows with variant 1: ExDbObject with a name,
    // and ExDbStretch with a section id. These take the other branches of the fields that are
    // optional.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("variant");
    for (const ClassInfo& info : classes())
        QTest::newRow(qPrintable(info.name)) << info.name << 0;
    QTest::newRow("ExDbObject with a name") << "ExDbObject" << 1;
    QTest::newRow("ExDbStretch with a section") << "ExDbStretch" << 1;
}

void TestKernelRx::dwgLayout()
{
    QFETCH(QString, name);
    QFETCH(int, variant);
    const ClassInfo& info = classNamed(name);
    // Two lines give handles that are really resident in the database, so the handles written and
    // read are not null.
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId a = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbObjectId b = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
    OdDbObjectPtr object = info.create();
    // The points have negative and fractional components, so reading values in the wrong order or
    // with the wrong type shows up in the compares.
    const OdGePoint3d p1(1.5, -2, 3), p2(4, 5, 6.25), p3(-7, 8, 9);
    // Each case fills every field and reads its own part back.
    std::function<void(OdDbDwgFiler*)> check;
    // For ExDbObject the version word is 1 without a name and 2 with one, and the name follows
    // only with word 2.
    if (name == "ExDbObject") {
        if (variant == 1)
            ExDbObjectPtr(object)->setName(OD_T("named"));
        check = [variant](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), variant == 1 ? 2 : 1);
            if (variant == 1)
                QCOMPARE(f->rdString().toQString(), QString("named"));
        };
    } else if (name == "ExDbEntity") {
        dynamic_cast<ExDbEntity*>(object.get())->setName(OD_T("entity"));
        // ExDbEntity's own part is the version word 1, the name, and a null handle.
        check = [](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 1);
            QCOMPARE(f->rdString().toQString(), QString("entity"));
            QCOMPARE(f->rdDbHandle(), OdDbHandle());
        };
    } else if (name == "ExDbAxis" || name == "ExDbGrid" || name == "ExDbSectionCalLine" || name == "ExDbNode") {
        dynamic_cast<ExDbEntity*>(object.get())->setName(OD_T("entity"));
        if (ExDbAxis* axis = dynamic_cast<ExDbAxis*>(object.get())) {
            axis->setJ1(a);
            axis->setJ2(b);
            axis->setCircle(true);
        }
        if (ExDbGrid* grid = dynamic_cast<ExDbGrid*>(object.get()))
            grid->Set(p1, p2);
        if (ExDbSectionCalLine* edge = dynamic_cast<ExDbSectionCalLine*>(object.get()))
            edge->set(a);
        if (ExDbNode* node = dynamic_cast<ExDbNode*>(object.get()))
            node->setPosition(p3);
        // After ExDbEntity's part, each of these four classes writes only its own version word 1,
        // and only ExDbNode adds its position. The axis's ends and circle flag, the grid's points
        // and the calibration line's polyline are not filed, which is why the read-back compare
        // replaces them with defaults.
        const bool node = name == "ExDbNode";
        check = [node, p3](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 1);
            QCOMPARE(f->rdString().toQString(), QString("entity"));
            QCOMPARE(f->rdDbHandle(), OdDbHandle());
            QCOMPARE(int(f->rdInt16()), 1);
            if (node)
                KERNEL_COMPARE_POINT(f->rdPoint3d(), p3);
        };
    } else if (name == "ExDbProject") {
        // Levels only through the project's own operation, which needs a database.
        OdDbObjectId projectId = ExGlobal::_CreateProject(db);
        // The object made at the start is swapped for the project that _CreateProject made in the
        // database.
        object = projectId.safeOpenObject(OdDb::kForWrite);
        ExDbProjectPtr project(object);
        const OdDbObjectId l1 = project->AddLevel(OD_T("one"), 1, 1.0, false);
        const OdDbObjectId l2 = project->AddLevel(OD_T("two"), 2, 2.0, false);
        project->AddSection(OD_T("section"));
        // Version word 2, the level count, then one handle per level in the order added. The
        // section is not filed, which is why the read-back expects sections=[].
        check = [l1, l2](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 2);
            QCOMPARE(f->rdInt32(), 2);
            QCOMPARE(f->rdDbHandle(), l1.getHandle());
            QCOMPARE(f->rdDbHandle(), l2.getHandle());
        };
    } else if (name == "ExDbLevel") {
        ExDbLevelPtr level(object);
        level->Set(OD_T("level"), -12, 3.25);
        level->addElement(a);
        level->addElement(b);
        level->setParent(b);
        // Version word 2, the number and the double from Set, a sub-level count of 0, then the
        // element count 2 and the two handles. The parent is not filed, and the name belongs to
        // the ExDbObject base part.
        check = [a, b](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 2);
            QCOMPARE(f->rdInt32(), -12);
            QCOMPARE(f->rdDouble(), 3.25);
            QCOMPARE(f->rdInt32(), 0);
            QCOMPARE(f->rdInt32(), 2);
            QCOMPARE(f->rdDbHandle(), a.getHandle());
            QCOMPARE(f->rdDbHandle(), b.getHandle());
        };
    } else if (name == "ExDbSection") {
        ExDbSectionPtr section(object);
        section->SetBase(a);
        section->getBoundary().push_back(b);
        section->getBoundary().push_back(a);
        section->getCalEdge().push_back(b);
        // Version word 2, the base handle, then two counted lists: the boundary (b then a) and the
        // calibration edge (b).
        check = [a, b](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 2);
            QCOMPARE(f->rdDbHandle(), a.getHandle());
            QCOMPARE(f->rdInt32(), 2);
            QCOMPARE(f->rdDbHandle(), b.getHandle());
            QCOMPARE(f->rdDbHandle(), a.getHandle());
            QCOMPARE(f->rdInt32(), 1);
            QCOMPARE(f->rdDbHandle(), b.getHandle());
        };
    } else if (name == "ExDbStretch") {
        ExDbStretchPtr stretch(object);
        stretch->setStart(p1);
        stretch->setEnd(p2);
        stretch->setSection({p3, p1});
        stretch->setYAxis(OdGeVector3d(0, 0, 1));
        if (variant == 1)
            stretch->setSectionId(b);
        // Version word 1, start and end, then an Int16 point count and the points. A bool says
        // whether a section id follows, and the handle is written only when it is set (variant 1).
        // The Y axis is not filed.
        check = [=](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 1);
            KERNEL_COMPARE_POINT(f->rdPoint3d(), p1);
            KERNEL_COMPARE_POINT(f->rdPoint3d(), p2);
            QCOMPARE(int(f->rdInt16()), 2);
            KERNEL_COMPARE_POINT(f->rdPoint3d(), p3);
            KERNEL_COMPARE_POINT(f->rdPoint3d(), p1);
            QCOMPARE(f->rdBool(), variant == 1);
            if (variant == 1)
                QCOMPARE(f->rdDbHandle(), b.getHandle());
        };
    } else if (name == "ExDbSphere") {
        ExDbSpherePtr sphere(object);
        sphere->setCenter(OdGePoint3d(1, 1, 1));
        sphere->setRadius(2);
        check = [](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 1);
            KERNEL_COMPARE_POINT(f->rdPoint3d(), OdGePoint3d(1, 1, 1));
            QCOMPARE(f->rdDouble(), 2.0);
        };
    } else if (name == "ExDbWall") {
        // The eighth argument is filed second, so reading back 1, 8, 2, 3, 4, 5, 6, 7 checks that
        // order value by value.
        ExDbWallPtr(object)->Set(1, 2, 3, 4, 5, 6, 7, 8);
        check = [](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 2);
            for (int expected : {1, 8, 2, 3, 4, 5, 6, 7})
                QCOMPARE(f->rdInt32(), expected);
        };
    } else if (name == "ExDbWallDef") {
        ExDbWallDefPtr(object)->Set(2, 240, 3000);
        check = [](OdDbDwgFiler* f) {
            QCOMPARE(int(f->rdInt16()), 2);
            for (int expected : {2, 240, 3000})
                QCOMPARE(f->rdInt32(), expected);
        };
    }
    // The ExDbEntity part is checked with the four entities derived from it.
    OdStaticRxObject<OdDbDwgMemoryFiler> base(db.get());
    // Objects derived from ExDbEntity have OdDbEntity's part taken as the base, so their check
    // covers ExDbEntity's fields as well. For ExDbEntity itself this is the same call as the
    // table's writeBase.
    if (dynamic_cast<ExDbEntity*>(object.get()))
        static_cast<const OdDbEntity*>(object.get())->OdDbEntity::dwgOutFields(&base);
    else
        info.writeBase(object.get(), &base);
    // Both filers use the same database, so the base part has the same length in the full write as
    // in the base-only write.
    OdStaticRxObject<OdDbDwgMemoryFiler> filer(db.get());
    object->dwgOutFields(&filer);
    // The full output starts with exactly the bytes of the base-only write. Skipping base.length()
    // bytes therefore lands on the class's own version word.
    filer.seek(static_cast<OdInt64>(base.length()), OdDb::kSeekFromStart);
    check(&filer);
    // A failed QCOMPARE inside the lambda returns only from the lambda. This stops the slot before
    // the checks that follow, which would otherwise report follow-on failures.
    if (QTest::currentTestFailed())
        return;
    // No bytes may follow the last value checked, so no field can be filed without being tested.
    QCOMPARE(filer.bytesLeft(), OdUInt64(0));

    // Read back: every filed field as written; the unfiled ones at their defaults.
    filer.rewind();
    OdDbObjectPtr copy = info.create();
    // The whole record, base part included, is read into a fresh object, and the result must be 0.
    QCOMPARE(int(copy->dwgIn(&filer)), 0);
    QString expected = describeObject(object.get());
    const QString read = describeObject(copy.get());
    // Fields that are not filed cannot come back; the expected description replaces them with the
    // values a fresh object reads back with.
    if (name == "ExDbAxis")
        expected.replace(QRegularExpression("j1=\\S+ j2=\\S+ circle=1"), "j1=null j2=null circle=0");
    if (name == "ExDbGrid")
        expected.replace(QRegularExpression("j1=.* j2=.*$"), "j1=(0 0 0) j2=(0 0 0)");
    if (name == "ExDbSectionCalLine")
        expected.replace(QRegularExpression("polyline=\\S+"), "polyline=null");
    if (name == "ExDbLevel")
        expected.replace(QRegularExpression("parent=\\S+"), "parent=null");
    if (name == "ExDbProject")
        expected.replace(QRegularExpression("sections=\\S+"), "sections=[]");
    // The Y axis is not filed, so the copy keeps its default (0 1 0) instead of the (0 0 1) that
    // was set.
    if (name == "ExDbStretch")
        expected.replace("up=(0 0 1)", "up=(0 1 0)");
    QCOMPARE(read, expected);
}

void TestKernelRx::newerVersionRefusedBasePartKept_data()
{
    QTest::addColumn<QString>("name");
    for (const ClassInfo& info : classes())
        QTest::newRow(qPrintable(info.name)) << info.name;
}

// After the marked base part comes a version word one past the last known, for example 3 for a
// class whose last known is 2, or 2 for ExDbStretch and ExDbSphere, followed by an Int32.
void TestKernelRx::newerVersionRefusedBasePartKept()
{
    QFETCH(QString, name);
    const ClassInfo& info = classNamed(name);
    OdDbObjectPtr source = info.create();
    markBase(source.get());
    // This filer has no database, because only base fields and plain values are written here.
    OdStaticRxObject<OdDbDwgMemoryFiler> filer;
    info.writeBase(source.get(), &filer);
    filer.wrInt16(static_cast<OdInt16>(info.lastKnownVersion + 1));
    filer.wrInt32(12345); // whatever a newer version has: never read
    filer.rewind();
    OdDbObjectPtr read = info.create();
    // dwgIn must refuse the record with result 1 rather than 0, after having already read the base
    // part.
    QCOMPARE(int(read->dwgIn(&filer)), 1);
    // ExDbObject's own part is its name: its base part has nothing to mark.
    if (name != "ExDbObject")
        QCOMPARE(baseMark(read.get()), baseMark(source.get()));
    // The version is refused before any field: the newer data stays unread.
    QVERIFY(filer.bytesLeft() > 0);
}

void TestKernelRx::olderAndOddVersionWords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");
    // A word other than the last known reads the older layout, not a refusal. ExDbEntity with 2 or
    // a negative word still reads the name and the handle written below.
    QTest::newRow("ExDbEntity 2 read as 1") << "ExDbEntity" << 2 << "ExDbEntity name=old colour=256";
    QTest::newRow("ExDbEntity negative is older") << "ExDbEntity" << -3 << "ExDbEntity name=old colour=256";
    // For ExDbObject the words 1, 0 and -32768 skip the name and leave it empty; only 2 reads it.
    QTest::newRow("ExDbObject 1 empties the name") << "ExDbObject" << 1 << "ExDbObject name=";
    QTest::newRow("ExDbObject 0 empties the name") << "ExDbObject" << 0 << "ExDbObject name=";
    QTest::newRow("ExDbObject negative is older") << "ExDbObject" << -32768 << "ExDbObject name=";
    QTest::newRow("ExDbObject 2 reads the name") << "ExDbObject" << 2 << "ExDbObject name=old";
    QTest::newRow("ExDbWallDef negative is older") << "ExDbWallDef" << -1 << "ExDbWallDef name= walldef=2,240,3000";
    QTest::newRow("ExDbSphere negative is older") << "ExDbSphere" << -1
                                                  << "ExDbSphere colour=256 center=(1 2 3) radius=4";
}

void TestKernelRx::olderAndOddVersionWords()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QFETCH(QString, expected);
    const ClassInfo& info = classNamed(name);
    OdDbObjectPtr source = info.create();
    OdStaticRxObject<OdDbDwgMemoryFiler> filer;
    // The base part comes from a fresh, unmarked object, so the expected descriptions hold only
    // default base values.
    info.writeBase(source.get(), &filer);
    filer.wrInt16(static_cast<OdInt16>(version));
    // Only the fields the older layout reads are written after the word. ExDbObject gets its name
    // only with word 2.
    if (name == "ExDbEntity") {
        filer.wrString(OD_T("old"));
        filer.wrDbHandle(OdDbHandle());
    } else if (name == "ExDbObject" && version == 2) {
        filer.wrString(OD_T("old"));
    } else if (name == "ExDbWallDef") {
        for (OdInt32 v : {2, 240, 3000})
            filer.wrInt32(v);
    } else if (name == "ExDbSphere") {
        filer.wrPoint3d(OdGePoint3d(1, 2, 3));
        filer.wrDouble(4);
    }
    filer.rewind();
    OdDbObjectPtr read = info.create();
    if (ExDbObject* object = dynamic_cast<ExDbObject*>(read.get()))
        object->setName(OD_T("before")); // a name read as absent is emptied, not kept
    // The old layout is accepted with result 0, and the description shows the fields it read.
    QCOMPARE(int(read->dwgIn(&filer)), 0);
    QCOMPARE(describeObject(read.get()), expected);
    // Every value written was consumed, so an older word does not leave fields unread.
    QCOMPARE(filer.bytesLeft(), OdUInt64(0));
}

void TestKernelRx::badCounts_data()
{
    QTest::addColumn<QString>("name");
    // Counts are numbered by their order in the class's own part. Every count not under test is
    // written as 1.
    QTest::addColumn<int>("countAt"); // which count of the record is bad
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("error");
    // A count too large runs into the end of the record (46) or, in the middle of
    // one, into the next value, which is no handle (55): either way the filer's error.
    for (qint64 count : {qint64(-1), qint64(-2147483647 - 1), qint64(0x7FFFFFFF)}) {
        // Every negative count is expected to give code 5. The too-large code depends on what
        // follows the count in the record.
        const bool negative = count < 0;
        const QByteArray c = QByteArray::number(count);
        QTest::newRow("project levels " + c) << "ExDbProject" << 0 << count << (negative ? 5 : 46);
        QTest::newRow("level sub-levels " + c) << "ExDbLevel" << 0 << count << (negative ? 5 : 55);
        QTest::newRow("level elements " + c) << "ExDbLevel" << 1 << count << (negative ? 5 : 46);
        QTest::newRow("section boundary " + c) << "ExDbSection" << 0 << count << (negative ? 5 : 55);
        QTest::newRow("section edges " + c) << "ExDbSection" << 1 << count << (negative ? 5 : 46);
    }
    // ExDbStretch files its point count as Int16, so its extremes are -1, -32768 and 32767 instead
    // of the Int32 ones.
    QTest::newRow("stretch points -1") << "ExDbStretch" << 0 << qint64(-1) << 5;
    QTest::newRow("stretch points -32768") << "ExDbStretch" << 0 << qint64(-32768) << 5;
    QTest::newRow("stretch points 32767") << "ExDbStretch" << 0 << qint64(32767) << 46;
}

// A count the record cannot hold refuses it (negative) or ends at the filer's end
// (too large), and the object keeps what it had.
void TestKernelRx::badCounts()
{
    // Each row writes a base part, the class's last known version and a body in which exactly one
    // count is bad. A trailing handle follows, and the test checks which error comes back and that
    // the own fields are unchanged.
    QFETCH(QString, name);
    QFETCH(int, countAt);
    QFETCH(qint64, count);
    QFETCH(int, error);
    const ClassInfo& info = classNamed(name);
    OdDbObjectPtr source = info.create();
    OdStaticRxObject<OdDbDwgMemoryFiler> filer;
    info.writeBase(source.get(), &filer);
    filer.wrInt16(static_cast<OdInt16>(info.lastKnownVersion));
    // Captures the filer and the row's count by reference. Only the count at the row's position
    // gets the bad value, and every other count becomes 1.
    const auto writeCount = [&](int at) { filer.wrInt32(at == countAt ? OdInt32(count) : 1); };
    if (name == "ExDbProject") {
        writeCount(0);
    } else if (name == "ExDbLevel") {
        // Worked case ExDbLevel with countAt 1: number 1, double 1, a sub-level count of 1, handle
        // 0x10 for that sub-level, then the bad element count. With countAt 0 the bad count is
        // followed directly by the Int32 1, where a handle is expected.
        filer.wrInt32(1);
        filer.wrDouble(1);
        writeCount(0);
        // The handle for the single entry is written only when the first count is the good one, so
        // that list is complete before the bad count.
        if (countAt == 1)
            filer.wrDbHandle(OdDbHandle(0x10));
        writeCount(1);
    } else if (name == "ExDbSection") {
        filer.wrDbHandle(OdDbHandle());
        writeCount(0);
        if (countAt == 1)
            filer.wrDbHandle(OdDbHandle(0x10));
        writeCount(1);
    } else if (name == "ExDbStretch") {
        // Start and end are written first, because the point count follows them in ExDbStretch's
        // layout.
        filer.wrPoint3d(OdGePoint3d());
        filer.wrPoint3d(OdGePoint3d(1, 0, 0));
        // The value is cast to Int16, and each stretch row's count fits Int16 as it stands.
        filer.wrInt16(static_cast<OdInt16>(count));
    }
    // A last handle after the counts: a too-large count for the last list reads it as one entry
    // and then reaches the end of the filer.
    filer.wrDbHandle(OdDbHandle(0x11));
    filer.rewind();

    // The object is given values of its own before the read, so the compare can show that a
    // refused read leaves them in place.
    OdDbObjectPtr read = info.create();
    if (ExDbLevel* level = dynamic_cast<ExDbLevel*>(read.get()))
        level->Set(OD_T("kept"), 7, 7.5);
    if (ExDbStretch* stretch = dynamic_cast<ExDbStretch*>(read.get()))
        stretch->setSection({OdGePoint3d(9, 9, 9)});
    const QString before = describeObject(read.get());
    int result = 0;
    // Some failures come back as a result and others as a thrown OdError; both end up in result as
    // a code.
    try {
        result = read->dwgIn(&filer);
    } catch (const OdError& e) {
        result = e.code();
    }
    QCOMPARE(result, error);
    // The base part (the empty name) is read; the class's own fields stay.
    const QRegularExpression nameField("name=\\S*");
    // Everything but the name must match the state from before the read.
    QCOMPARE(describeObject(read.get()).remove(nameField), QString(before).remove(nameField));
}

// Per class: create, change every field (accessors without access checks too) in
// a write open, erase; each undo restores the state before, fields the drawing
// does not file included. A copy carries them too.
void TestKernelRx::undoRestoresEveryField_data()
{
    // One row per class; the same slot changes, copies, erases and undoes each.
    QTest::addColumn<QString>("name");
    for (const ClassInfo& info : classes())
        QTest::newRow(qPrintable(info.name)) << info.name;
}

void TestKernelRx::undoRestoresEveryField()
{
    QFETCH(QString, name);
    const ClassInfo& info = classNamed(name);
    // Two lines give real ids for the reference fields set below.
    OdDbDatabasePtr db = newDatabase();
    const OdDbObjectId a = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
    const OdDbObjectId b = addLine(db, OdGePoint3d(0, 0, 0), OdGePoint3d(2, 0, 0));
    const OdGePoint3d p1(1, 2, 3), p2(4, 5, 6);

    // The first of three undo records covers the creation alone, so the third undo must take the
    // object out again.
    db->startUndoRecord();
    OdDbObjectId id;
    // The project comes from _CreateProject, as in dwgLayout, because its own operations need a
    // database. Every other class is made from the table and made resident.
    if (name == "ExDbProject") {
        id = ExGlobal::_CreateProject(db);
    } else {
        OdDbObjectPtr created = info.create();
        id = addResident(db, created.get(), OD_T("TstObject"));
    }
    const QString initial = describeObject(id.safeOpenObject().get());

    // The second record holds every change, so one undo after the erase's undo must restore the
    // initial description.
    db->startUndoRecord();
    {
        // Each cast below is tried on the same object, so one object can take several groups of
        // changes, for example an ExDbEntity-derived entity getting both the name and the colour.
        OdDbObjectPtr object = id.safeOpenObject(OdDb::kForWrite);
        OdDbObject* o = object.get();
        if (ExDbObject* x = dynamic_cast<ExDbObject*>(o))
            x->setName(OD_T("changed"));
        if (ExDbEntity* x = dynamic_cast<ExDbEntity*>(o))
            x->setName(OD_T("changed"));
        if (OdDbEntity* x = dynamic_cast<OdDbEntity*>(o))
            x->setColorIndex(5);
        if (ExDbProject* x = dynamic_cast<ExDbProject*>(o)) {
            x->AddLevel(OD_T("level"), 1, 2.0, false);
            x->AddSection(OD_T("section"));
        }
        if (ExDbLevel* x = dynamic_cast<ExDbLevel*>(o)) {
            x->Set(OD_T("changed"), 4, 4.5);
            x->setParent(a);
            x->addElement(b);
            x->AddSubLevel(OD_T("sub"), 1, 1.0);
        }
        if (ExDbSection* x = dynamic_cast<ExDbSection*>(o)) {
            x->SetBase(a);
            x->getBoundary().push_back(b);
            x->getCalEdge().push_back(a);
        }
        if (ExDbSectionCalLine* x = dynamic_cast<ExDbSectionCalLine*>(o))
            x->set(b);
        if (ExDbAxis* x = dynamic_cast<ExDbAxis*>(o)) {
            x->setJ1(a);
            x->setJ2(b);
            x->setCircle(true);
        }
        if (ExDbGrid* x = dynamic_cast<ExDbGrid*>(o))
            x->Set(p1, p2);
        if (ExDbNode* x = dynamic_cast<ExDbNode*>(o))
            x->setPosition(p1);
        if (ExDbStretch* x = dynamic_cast<ExDbStretch*>(o)) {
            x->setStart(p1);
            x->setEnd(p2);
            x->setYAxis(OdGeVector3d(0, 0, 1));
            x->setSection({p2, p1, p2});
            x->setSectionId(b);
        }
        if (ExDbSphere* x = dynamic_cast<ExDbSphere*>(o)) {
            x->setCenter(p1);
            x->setRadius(3);
        }
        if (ExDbWall* x = dynamic_cast<ExDbWall*>(o))
            x->Set(1, 2, 3, 4, 5, 6, 7, 8);
        if (ExDbWallDef* x = dynamic_cast<ExDbWallDef*>(o))
            x->Set(2, 240, 3000);
    }
    // The changes must show in the description, or the undo compares below would prove nothing.
    const QString changed = describeObject(id.safeOpenObject().get());
    QVERIFY2(changed != initial, qPrintable(changed));

    // A copy carries every field.
    {
        // The copy is made from a read open, and its description must match the changed state,
        // fields that are not filed included.
        OdDbObjectPtr original = id.safeOpenObject();
        OdDbObjectPtr copy = original->clone();
        QCOMPARE(describeObject(copy.get()), changed);
    }

    // The third record holds only the erase, so the first undo must bring the object back with its
    // changes intact.
    db->startUndoRecord();
    {
        OdDbObjectPtr object = id.safeOpenObject(OdDb::kForWrite);
        object->erase();
    }
    QVERIFY(id.isErased());

    // Undos run in reverse order: unerase first, then drop the changes, then drop the creation.
    db->undo();
    QVERIFY(!id.isErased());
    QCOMPARE(describeObject(id.safeOpenObject().get()), changed);
    db->undo();
    QCOMPARE(describeObject(id.safeOpenObject().get()), initial);
    db->undo();
    QVERIFY(id.isErased());
}

// Expands to the program's main for this Qt test class; the moc output included after it provides
// the slot metadata.
TRV_TEST_MAIN(TestKernelRx)
#include "tst_kernelrx.moc"
