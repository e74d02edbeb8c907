// Reading drawings written by other programs: where the entities of the ENTITIES
// section land whatever their owner group says, and that nothing is dropped
// without a warning.

#include "TestMain.h"

#include "OdDbBlockTable.h"
#include "OdDbDxfReader.h"
#include "OdDbHostAppServices.h"
#include "OdRxSystemServices.h"

#include <QStringList>

namespace {

// The plain services, keeping the warnings.
class RecordingServices : public OdDbHostAppServices {
public:
    // Each warning is kept as "group: message", so a test can search the group name and the text
    // together.
    QStringList warnings;
    void warning(const char* group, const OdString& message) override
    {
        warnings << QString::fromUtf8(group) + QStringLiteral(": ") + message.toQString();
    }
};

// Turns alternating code/value strings into DXF group text, each code right-justified to three
// characters on its own line; {"0", "LINE"} gives "  0\nLINE\n". A trailing code without a value
// is dropped, since the loop needs both i and i + 1.
QByteArray groups(const QStringList& pairs)
{
    QByteArray text;
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        text += pairs.at(i).rightJustified(3).toLatin1() + '\n' + pairs.at(i + 1).toUtf8() + '\n';
    return text;
}

// A line of the ENTITIES section with the given owner group, an optional reactor
// group before it and the paper-space flag.
QByteArray line(const QString& handle, const QString& owner, const QString& reactor, bool paper, double x)
{
    QStringList g{"0", "LINE", "5", handle};
    // With a reactor, its 330 group sits inside the 102 braces ahead of the owner's 330, so the
    // entity carries two 330 groups, the reactor's first.
    if (!reactor.isEmpty())
        g << "102" << "{ACAD_REACTORS" << "330" << reactor << "102" << "}";
    if (!owner.isEmpty())
        g << "330" << owner;
    g << "100" << "AcDbEntity";
    // Group 67 set to 1 is the paper-space flag; without it the line belongs to model space.
    if (paper)
        g << "67" << "1";
    g << "8" << "0" << "100" << "AcDbLine" << "10" << QString::number(x) << "20" << "0" << "30" << "0" << "11"
      << QString::number(x) << "21" << "10" << "31" << "0";
    return groups(g);
}

// An R14 drawing: the block-record table has handle 1, model space's record 1F
// and paper space's 1B; a line 40 stands as "another entity".
QByteArray r14Drawing(const QByteArray& entities)
{
    QByteArray text = groups({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1014", "9", "$HANDSEED", "5",
                              "FFF", "0", "ENDSEC"});
    text += groups({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "BLOCK_RECORD", "5", "1", "330", "0", "100",
                    "AcDbSymbolTable", "70", "2"});
    // Both records name handle 1, the block-record table, as their owner.
    for (const auto& record : {QStringList{"1F", "*Model_Space"}, QStringList{"1B", "*Paper_Space"}})
        text += groups({"0", "BLOCK_RECORD", "5", record[0], "330", "1", "100", "AcDbSymbolTableRecord", "100",
                        "AcDbBlockTableRecord", "2", record[1]});
    text += groups({"0", "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS"});
    // BLOCK and ENDBLK handles count up in hex from 20: model space gets 20 and 21, paper space 22
    // and 23, all below the $HANDSEED of FFF.
    int handle = 0x20;
    for (const auto& record : {QStringList{"1F", "*Model_Space", "0"}, QStringList{"1B", "*Paper_Space", "1"}}) {
        QStringList begin{"0", "BLOCK", "5", QString::number(handle++, 16), "330", record[0], "100", "AcDbEntity"};
        if (record[2] == "1")
            begin << "67" << "1";
        begin << "8" << "0" << "100" << "AcDbBlockBegin" << "2" << record[1] << "70" << "0" << "10" << "0" << "20"
              << "0" << "30" << "0" << "3" << record[1] << "1" << "";
        text += groups(begin);
        text += groups({"0", "ENDBLK", "5", QString::number(handle++, 16), "330", record[0], "100", "AcDbEntity", "8",
                        "0", "100", "AcDbBlockEnd"});
    }
    text += groups({"0", "ENDSEC", "0", "SECTION", "2", "ENTITIES"});
    text += line("40", "1F", "", false, 100);
    text += entities;
    text += groups({"0", "ENDSEC", "0", "EOF"});
    return text;
}

int countIn(const OdDbObjectId& space)
{
    // Opens the block record for reading and counts its entities by stepping the iterator to its
    // end.
    OdDbBlockTableRecordPtr block = space.safeOpenObject();
    int n = 0;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        ++n;
    return n;
}

} // namespace

class TestDrawingReading : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void entitiesLandInTheirSpace_data();
    void entitiesLandInTheirSpace();

private:
    // Handed to odInitialize in initTestCase and used by every read until cleanup, so it lives as
    // long as the test object.
    OdStaticRxObject<OdPlainSystemServices> m_system;
};

void TestDrawingReading::initTestCase()
{
    odInitialize(&m_system);
}

void TestDrawingReading::cleanupTestCase()
{
    odUninitialize();
}

void TestDrawingReading::entitiesLandInTheirSpace_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("reactor");
    QTest::addColumn<bool>("warned");

    // owner and reactor are the handles written into each added line; warned says whether the five
    // lines should each raise a warning.
    QTest::newRow("model space's record") << "1F" << "" << false;
    QTest::newRow("the block-record table") << "1" << "" << true;
    QTest::newRow("the table, after a reactor") << "1" << "1B" << true;
    // ABC is a handle that no object in the drawing has.
    QTest::newRow("a missing handle") << "ABC" << "" << true;
    QTest::newRow("another entity") << "40" << "" << true;
    // The model lines list paper space's record in their reactors and model space's as owner, yet
    // no warning is expected.
    QTest::newRow("reactor naming paper space before the owner") << "1F" << "1B" << false;
    // Without any 330 group the lines are placed by their 67 flag alone, and no warning is
    // expected.
    QTest::newRow("no owner group") << "" << "" << false;
}

void TestDrawingReading::entitiesLandInTheirSpace()
{
    QFETCH(QString, owner);
    QFETCH(QString, reactor);
    QFETCH(bool, warned);
    // Three lines in model space and two in paper space (67 = 1), all naming the
    // same owner, besides the line 40 that names model space.
    QByteArray entities;
    for (int i = 0; i < 5; ++i)
        entities += line(QString::number(0x50 + i, 16), owner == "1F" && i >= 3 ? "1B" : owner, reactor, i >= 3, i);
    OdStaticRxObject<RecordingServices> services;
    OdStreamBufPtr stream = OdMemoryStreamBuf::createObject(r14Drawing(entities), OdString(OD_T("r14.dxf")));
    OdDbDatabasePtr db = odDbReadDxf(&services, stream.get());

    QCOMPARE(countIn(db->getModelSpaceId()), 4);
    QCOMPARE(countIn(db->getPaperSpaceId()), 2);
    if (warned) {
        QCOMPARE(services.warnings.size(), 5);
        for (const QString& warning : services.warnings)
            QVERIFY2(warning.contains(QLatin1String("names owner ")) && warning.contains(QLatin1String("r14.dxf")),
                     qPrintable(warning));
        QVERIFY(services.warnings.at(0).contains(QLatin1String("model space")));
        QVERIFY(services.warnings.at(4).contains(QLatin1String("paper space")));
    } else {
        QCOMPARE(services.warnings, QStringList());
    }
}

TRV_TEST_MAIN(TestDrawingReading)
#include "tst_drawingreading.moc"
