// Host interfaces of the drawing runtime: start and end, error texts, the plain
// system services and streams, reading through registered readers, modules, the
// diagnostic hooks and typed value chains.

#include "TestMain.h"

#include "DrawingFixture.h"
#include "OdDiagnostics.h"
#include "OdRxDictionary.h"
#include "OdRxModule.h"
#include "OdRxSystemServices.h"
#include "OdVariant.h"

#include <QFile>
#include <QTemporaryDir>

using namespace DrawingTest;

namespace HostTest {

// Answers one code with its own text, as a host's message table does.
class TableServices : public OdPlainSystemServices {
public:
    // Only eCantOpenFile gets the host's own text; every other code goes to the base table, which
    // is why only the row "48 from the host" expects "host text".
    OdString formatMessage(unsigned int code, va_list* arguments) override
    {
        if (code == eCantOpenFile)
            return OD_T("host text");
        return OdPlainSystemServices::formatMessage(code, arguments);
    }
};

// Reads files that start with "TESTDRAWING" into a database with one line.
class TestReader : public OdDbDatabaseReader {
public:
    // Eleven bytes is the length of "TESTDRAWING"; a shorter stream is refused before getBytes, so
    // the check never reads past the end.
    bool canRead(OdStreamBuf* stream) override
    {
        char magic[11] = {};
        if (stream->length() < sizeof(magic))
            return false;
        stream->getBytes(magic, sizeof(magic));
        // An exact byte compare, so "TESTDRAWING rest" passes and "SOMETHING ELSE", though longer
        // than eleven bytes, fails.
        return QByteArray(magic, sizeof(magic)) == "TESTDRAWING";
    }
    // Ignores the stream and flags: the database comes from the host services and gets one line
    // from the origin to (1,0,0), the single entity the read test counts.
    OdDbDatabasePtr read(OdDbHostAppServices* services, OdStreamBuf*, bool, bool, const OdString&) override
    {
        OdDbDatabasePtr db = services->createDatabase();
        addLine(db, OdGePoint3d(), OdGePoint3d(1, 0, 0));
        return db;
    }
};

// Counts initApp and uninitApp calls in statics that modulesComeFromTheBuiltInTable resets, so
// each data row counts from zero.
class CountingModule : public OdRxModule {
public:
    static int inits;
    static int uninits;
    OdString moduleName() const override { return OD_T("TestModule"); }
    void initApp() override { ++inits; }
    void uninitApp() override { ++uninits; }
};
int CountingModule::inits = 0;
int CountingModule::uninits = 0;

// These are globals because the hooks set in diagnosticsGoToTheirHooks are capture-less lambdas
// turned into plain function pointers and cannot hold lists of their own.
QStringList g_traces;
QStringList g_asserts;

} // namespace HostTest

using namespace HostTest;

class TestDrawingHost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void errorTextsComeFromTheHostTable_data();
    void errorTextsComeFromTheHostTable();
    void plainServicesAnswerFromTheFileSystem();
    void streamsStopAtTheirEnd();
    void readFileHandsTheStreamToARegisteredReader();
    void modulesComeFromTheBuiltInTable_data();
    void modulesComeFromTheBuiltInTable();
    void diagnosticsGoToTheirHooks();
    void valueChainsAreTypedByGroupCode();
    void registriesHoldServicesAndClasses();

private:
    // initTestCase starts the runtime with this object's address and cleanupTestCase stops it, so
    // the services outlive every test that reaches them through odSystemServices.
    OdStaticRxObject<TableServices> m_services;
    // Every file the tests write goes into this temporary directory.
    QTemporaryDir m_dir;
};

void TestDrawingHost::initTestCase()
{
    QVERIFY(m_dir.isValid());
    try {
        // The null start comes first, while the runtime is not yet running, so the refusal is
        // eNullObjectPointer and not eAlreadyInitialized.
        odInitialize(nullptr);
        QFAIL("the runtime started without services");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eNullObjectPointer);
    }
    odInitialize(&m_services);
    QCOMPARE(odSystemServices(), static_cast<OdRxSystemServices*>(&m_services));
    try {
        // A second start with the same services must fail with eAlreadyInitialized rather than
        // replace them.
        odInitialize(&m_services);
        QFAIL("the runtime started twice");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eAlreadyInitialized);
    }
}

void TestDrawingHost::cleanupTestCase()
{
    odUninitialize();
    // After odUninitialize the runtime must report that it is no longer running.
    QVERIFY(!odIsInitialized());
}

// Each row pairs a numeric code with the text OdError::description must give; 846 has no entry and
// yields the generic text with the code in it.
void TestDrawingHost::errorTextsComeFromTheHostTable_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("9") << 9 << "Out of memory";
    QTest::newRow("20") << 20 << "Null object pointer";
    QTest::newRow("46") << 46 << "Unexpected end of file";
    QTest::newRow("48 from the host") << 48 << "host text";
    QTest::newRow("50") << 50 << "File write error";
    QTest::newRow("51") << 51 << "No filename";
    QTest::newRow("55") << 55 << "File internal error";
    QTest::newRow("255") << 255 << "Not initialized yet";
    QTest::newRow("846") << 846 << "Unknown message (code: 846)";
}

void TestDrawingHost::errorTextsComeFromTheHostTable()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // The code is cast straight to OdResult, so rows can name codes by number.
    QCOMPARE(OdError(static_cast<OdResult>(code)).description().toQString(), text);
}

void TestDrawingHost::plainServicesAnswerFromTheFileSystem()
{
    const QString file = m_dir.filePath("ten.bin");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("0123456789");
    }
    // Ten bytes were written, so the size is 10; a missing file gives -1 for both size and
    // modification time instead of throwing.
    QCOMPARE(m_services.getFileSize(OdString(file)), OdInt64(10));
    QCOMPARE(m_services.getFileSize(OdString(m_dir.filePath("missing"))), OdInt64(-1));
    QCOMPARE(m_services.getFileMTime(OdString(m_dir.filePath("missing"))), OdInt64(-1));
    QVERIFY(m_services.accessFile(OdString(file), OdSys::kFileRead));
    // The directory itself, asked with mode 0, is reported as not accessible.
    QVERIFY(!m_services.accessFile(OdString(m_dir.path()), 0));
    // Once the file is owner-read-only, the write check fails, while the read check above passed.
    QFile::setPermissions(file, QFile::ReadOwner);
    QVERIFY(!m_services.accessFile(OdString(file), OdSys::kFileWrite));

    try {
        // An empty name is refused with eNoFileName, not eCantOpenFile, so the name is checked
        // before any open is tried.
        m_services.createFile(OdString(), OdSys::kFileRead, OdSys::kShareDenyNo, OdSys::kOpenExisting);
        QFAIL("a file without name was opened");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eNoFileName);
    }
    const OdString missing(m_dir.filePath("missing.dwg"));
    try {
        m_services.createFile(missing, OdSys::kFileRead, OdSys::kShareDenyNo, OdSys::kOpenExisting);
        QFAIL("a missing file was opened");
    } catch (const OdError_FileException& error) {
        QCOMPARE(error.code(), eCantOpenFile);
        QCOMPARE(error.fileName(), missing);
        QVERIFY(error.description().find(missing) >= 0);
    }
}

void TestDrawingHost::streamsStopAtTheirEnd()
{
    const QString file = m_dir.filePath("stream.bin");
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("0123456789");
    }
    OdStreamBufPtr stream = m_services.createFile(OdString(file), OdSys::kFileRead, OdSys::kShareDenyNo,
                                                  OdSys::kOpenExisting);
    // One byte more than the file holds, so the read must fail.
    char buffer[11] = {};
    try {
        stream->getBytes(buffer, 11);
        QFAIL("11 bytes were read from 10");
    } catch (const OdError_FileException& error) {
        QCOMPARE(error.code(), eUnexpectedEndOfFile);
        QCOMPARE(error.fileName(), OdString(file));
    }
    // The failed read must not move the position, which stays at 0.
    QCOMPARE(stream->tell(), OdUInt64(0));
    // Seeking past the end is allowed and returns the new position 20; after it the stream is at
    // its end and getByte throws.
    QCOMPARE(stream->seek(20, OdDb::kSeekFromStart), OdUInt64(20));
    QVERIFY(stream->isEof());
    QVERIFY_EXCEPTION_THROWN(stream->getByte(), OdError);
    QVERIFY_EXCEPTION_THROWN(stream->putByte(1), OdError); // opened for reading

    OdStreamBufPtr memory = OdMemoryStreamBuf::createObject();
    // Writing at offset 3 of an empty memory stream fills offsets 0 to 2 with zeros, giving the
    // four bytes "\0\0\0x".
    memory->seek(3, OdDb::kSeekFromStart);
    memory->putByte('x');
    const QByteArray written = static_cast<OdMemoryStreamBuf*>(memory.get())->data();
    QCOMPARE(written, QByteArray("\0\0\0x", 4));
    // The position is now 4, the end of the data, so reading a byte throws.
    QVERIFY_EXCEPTION_THROWN(memory->getByte(), OdError);
    OdStreamBufPtr copy = OdMemoryStreamBuf::createObject();
    // Copies from offset 1 up to offset 4, three bytes: "\0\0x".
    memory->copyDataTo(copy, 1, 4);
    QCOMPARE(static_cast<OdMemoryStreamBuf*>(copy.get())->data(), QByteArray("\0\0x", 3));
    // The end 9 lies past the four stored bytes, so the copy is refused.
    QVERIFY_EXCEPTION_THROWN(memory->copyDataTo(copy, 0, 9), OdError);
}

void TestDrawingHost::readFileHandsTheStreamToARegisteredReader()
{
    const QString drawing = m_dir.filePath("one.test");
    const QString other = m_dir.filePath("other.test");
    // "TESTDRAWING rest" matches TestReader's prefix; "SOMETHING ELSE" is long enough to be
    // checked but does not match.
    for (const auto& [name, content] : {std::pair<QString, QByteArray>{drawing, "TESTDRAWING rest"},
                                        std::pair<QString, QByteArray>{other, "SOMETHING ELSE"}}) {
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    try {
        // With no reader registered, the file is rejected with eNotApplicable and a description
        // made of the path and a fixed text.
        services().readFile(OdString(drawing));
        QFAIL("a drawing was read without readers");
    } catch (const OdError_FileException& error) {
        QCOMPARE(error.code(), eNotApplicable);
        QCOMPARE(error.fileName(), OdString(drawing));
        QCOMPARE(error.description().toQString(), drawing + ": the file is neither a DXF nor a DWG file");
    }

    OdSmartPtr<TestReader> reader = OdRxObjectImpl<TestReader>::createObject();
    odAddDatabaseReader(reader);
    // The stream now goes to TestReader; the database's file name must equal the path given to
    // readFile, though TestReader never sets it.
    OdDbDatabasePtr db = services().readFile(OdString(drawing));
    QCOMPARE(db->getFilename(), OdString(drawing));
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject();
    QCOMPARE(space->numEntities(), OdUInt32(1));
    // The other file is refused because TestReader's canRead rejects its first bytes.
    QVERIFY_EXCEPTION_THROWN(services().readFile(OdString(other)), OdError_FileException);
    try {
        // A missing file fails at opening with eCantOpenFile rather than eNotApplicable.
        services().readFile(OdString(m_dir.filePath("absent.test")));
        QFAIL("a missing drawing was read");
    } catch (const OdError_FileException& error) {
        QCOMPARE(error.code(), eCantOpenFile);
    }
    odRemoveDatabaseReader(reader);
    // After removal the same drawing is refused again, so the reader is not kept anywhere else.
    QVERIFY_EXCEPTION_THROWN(services().readFile(OdString(drawing)), OdError_FileException);

    // An existing full path comes back unchanged; a bare name given with db is found beside the
    // database's file; an unknown name gives an empty string.
    QCOMPARE(services().findFile(OdString(drawing)), OdString(drawing));
    QCOMPARE(services().findFile(OD_T("other.test"), db), OdString(other));
    QVERIFY(services().findFile(OD_T("nowhere.shx"), db).isEmpty());
    QCOMPARE(services().getPICKADD(), OdInt16(1));
    OdHatchPatternManager* patterns = services().patternManager();
    // patternManager returns the same object on every call, and that object points back at these
    // services.
    QCOMPARE(patterns, services().patternManager());
    QCOMPARE(patterns->applicationService(), &services());
    OdHatchPattern pattern;
    // The predefined ANSI31 pattern is reported as eKeyNotFound instead of being thrown.
    QCOMPARE(patterns->retrievePattern(OdHatchPatternManager::kPreDefined, OD_T("ANSI31"), OdDb::kEnglish, pattern),
             eKeyNotFound);
}

void TestDrawingHost::modulesComeFromTheBuiltInTable_data()
{
    QTest::addColumn<QString>("name");
    // The graphics module "WinOpenGL.txv" is built in now (tests/drawinggs).
    for (const char* name : {"GripPoints", "ExCommands", "TD_DgnImport", "TD_Dwf7Import", "OdLsp"})
        QTest::newRow(name) << QString(name);
}

void TestDrawingHost::modulesComeFromTheBuiltInTable()
{
    QFETCH(QString, name);
    // Each listed name, loaded with the second argument true, must give a null pointer rather than
    // a module.
    QVERIFY(odrxDynamicLinker()->loadModule(OdString(name), true).isNull());

    // Runs once per data row, so the factory is registered and later unregistered again for each
    // row.
    odrxDynamicLinker()->registerBuiltInModule(
        OD_T("TestModule"), [] { return OdRxModulePtr(OdRxObjectImpl<CountingModule>::createObject()); });
    // The counters are reset after registering, so only this row's loads are counted.
    CountingModule::inits = CountingModule::uninits = 0;
    OdRxModulePtr first = odrxDynamicLinker()->loadModule(OD_T("TestModule"), false);
    OdRxModulePtr second = odrxDynamicLinker()->loadModule(OD_T("TestModule"));
    QVERIFY(!first.isNull());
    // Both loads give the same object and initApp ran once, so the second load reuses the module
    // already loaded.
    QCOMPARE(first.get(), second.get());
    QCOMPARE(CountingModule::inits, 1);
    // The first unload succeeds and calls uninitApp once; the second finds nothing loaded and
    // returns false.
    QVERIFY(odrxDynamicLinker()->unloadModule(OD_T("TestModule")));
    QVERIFY(!odrxDynamicLinker()->unloadModule(OD_T("TestModule")));
    QCOMPARE(CountingModule::uninits, 1);
    odrxDynamicLinker()->unregisterBuiltInModule(OD_T("TestModule"));
    // Once unregistered, the name no longer resolves to any module.
    QVERIFY(odrxDynamicLinker()->loadModule(OD_T("TestModule")).isNull());
}

void TestDrawingHost::diagnosticsGoToTheirHooks()
{
    g_traces.clear();
    g_asserts.clear();
    // Both setters return the hooks they replace, kept here so they can be put back.
    const OdTraceFunc oldTrace = odSetTraceFunc([](const OdChar* line) { g_traces << QString::fromWCharArray(line); });
    const OdAssertFunc oldAssert =
        odSetAssertFunc([](const char* expression, const char*, int) { g_asserts << QString(expression); });
    // %ls takes the wide string and %x the unsigned value, giving "open('a.dwg', 0x80000000)".
    OdTrace(OD_T("open('%ls', 0x%x)"), L"a.dwg", 0x80000000u);
    OdAssert("m_pTracker->isKindOf(OdEdPointTracker::desc())", __FILE__, __LINE__);
    // A false DRX_ASSERT reaches the same assert hook with its expression text, the second
    // expected entry.
    DRX_ASSERT(1 + 1 == 3);
    // The hooks are put back before the QCOMPAREs, because a failing QCOMPARE returns from the
    // test and would leave these hooks installed.
    odSetTraceFunc(oldTrace);
    odSetAssertFunc(oldAssert);
    QCOMPARE(g_traces, QStringList{"open('a.dwg', 0x80000000)"});
    QCOMPARE(g_asserts, (QStringList{"m_pTracker->isKindOf(OdEdPointTracker::desc())", "1 + 1 == 3"}));
}

void TestDrawingHost::valueChainsAreTypedByGroupCode()
{
    struct Row {
        int code;
        OdResBuf::ValueType type;
    };
    // Each group code must map to the listed value type, for example 1071 to kInt32 and 1004 to
    // kBinary; two kRt codes are checked as well.
    for (const Row& row : {Row{1, OdResBuf::kString}, Row{10, OdResBuf::kPoint3d}, Row{40, OdResBuf::kDouble},
                           Row{70, OdResBuf::kInt16}, Row{90, OdResBuf::kInt32}, Row{290, OdResBuf::kBool},
                           Row{330, OdResBuf::kHandle}, Row{1071, OdResBuf::kInt32}, Row{1004, OdResBuf::kBinary},
                           Row{OdResBufTypes::kRtString, OdResBuf::kString},
                           Row{OdResBufTypes::kRtPoint3d, OdResBuf::kPoint3d}})
        QCOMPARE(int(OdResBuf::valueTypeOf(row.code)), int(row.type));

    OdResBufPtr chain = OdResBuf::newRb(10, OdGePoint3d(1, 2, 3));
    chain->setNext(OdResBuf::newRb(40, 2.5));
    QCOMPARE(chain->getPoint3d().z, 3.0);
    try {
        // Reading a point item as a double throws eInvalidResBuf instead of converting.
        chain->getDouble();
        QFAIL("a point was read as a real");
    } catch (const OdError& error) {
        QCOMPARE(error.code(), eInvalidResBuf);
    }
    // Setting an Int16 on a point item throws as well, so setters keep the item's type.
    QVERIFY_EXCEPTION_THROWN(chain->setInt16(1), OdError);
    // copyChain copies each item: changing the copy's second value leaves the original's 2.5
    // alone.
    OdResBufPtr copy = chain->copyChain();
    copy->next()->setDouble(9);
    QCOMPARE(chain->next()->getDouble(), 2.5);
    // sameValue is true though the second items now differ, so it compares only the first item,
    // (1,2,3) in both.
    QVERIFY(copy->sameValue(*chain));

    // A long chain goes without recursing per item.
    OdResBufPtr longChain = OdResBuf::newRb(70, OdInt16(0));
    // tail is a raw pointer; the chain owns each item, so it stays valid while longChain is held.
    OdResBuf* tail = longChain.get();
    // 200000 items are appended after the head, 200001 in all.
    for (int i = 0; i < 200000; ++i) {
        tail->setNext(OdResBuf::newRb(70, OdInt16(1)));
        tail = tail->next().get();
    }
    // Dropping the only reference to the head frees all 200001 items at this point.
    longChain = nullptr;

    OdVariant variant(OdString("text"));
    QCOMPARE(variant.varType(), OdVariant::kString);
    // A string variant refuses getInt32 with an OdError; setInt32 then changes its type, so the
    // same getter works.
    QVERIFY_EXCEPTION_THROWN(variant.getInt32(), OdError);
    variant.setInt32(5);
    QCOMPARE(variant.getInt32(), 5);
}

void TestDrawingHost::registriesHoldServicesAndClasses()
{
    OdRxDictionaryPtr registry = odrxSysRegistry();
    OdRxObjectPtr service = OdRxDictionary::createObject();
    // putAt returns the value it replaces under the name, null for a new name.
    QVERIFY(registry->putAt(OD_T("TestService"), service).isNull());
    QCOMPARE(registry->getAt(OD_T("TestService")).get(), service.get());
    QVERIFY(!registry->has(OD_T("testservice"))); // names are exact
    // remove hands back the object it took out.
    QCOMPARE(registry->remove(OD_T("TestService")).get(), service.get());

    // Runtime classes are known by name before any object of them was made.
    QVERIFY(odrxFindClass(OD_T("OdDb2dVertex")));
    OdRxDictionaryPtr classes = odrxClassDictionary();
    // The class dictionary maps class names to OdRxClass objects, so the result is cast down.
    OdRxClass* line = static_cast<OdRxClass*>(classes->getAt(OD_T("OdDbLine")).get());
    QVERIFY(line);
    // The line class gives the DXF name LINE and derives from OdDbEntity, while the polyline class
    // does not derive from OdDbLine.
    QCOMPARE(line->dxfName(), OdString(OD_T("LINE")));
    QVERIFY(line->isDerivedFrom(OdDbEntity::desc()));
    QVERIFY(!OdDbPolyline::desc()->isDerivedFrom(OdDbLine::desc()));
}

TRV_TEST_MAIN(TestDrawingHost)
#include "tst_drawinghost.moc"
