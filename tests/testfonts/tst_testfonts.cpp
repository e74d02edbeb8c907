// The fonts that every test draws text with: those of the font packages scripts/setup
// installs, whatever else the machine has, with the stand-ins a Debian system with just
// them gives for the families drawings and style sheets ask for. Pictures, twins and
// samples compare pixels of text; another machine's fonts made them pass or fail there.

#include "TestMain.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void configurationComesFromCtest();
    void onlyTheSetupFonts();
    void standIns_data();
    void standIns();
};

void TestFonts::configurationComesFromCtest()
{
    const QString file = qEnvironmentVariable("FONTCONFIG_FILE");
    QVERIFY2(!file.isEmpty(), "FONTCONFIG_FILE is not set: run the tests through ctest");
    QVERIFY2(QFileInfo(file).isFile(), qPrintable(file + QStringLiteral(" is missing")));
}

void TestFonts::onlyTheSetupFonts()
{
    QStringList families = QFontDatabase().families();
    families.sort();
    // fonts-dejavu-core and fonts-wqy-microhei, and Qt's names for the generic families.
    const QStringList expected{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Monospace", "Sans Serif",
                               "Serif", "WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono"};
    QCOMPARE(families.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
}

void TestFonts::standIns_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("given");
    QTest::newRow("Arial") << "Arial" << "DejaVu Sans";
    QTest::newRow("Helvetica") << "Helvetica" << "DejaVu Sans";
    QTest::newRow("Times New Roman") << "Times New Roman" << "DejaVu Serif";
    QTest::newRow("Courier New") << "Courier New" << "DejaVu Sans Mono";
    QTest::newRow("sans-serif") << "sans-serif" << "DejaVu Sans";
    // The user interface's families (the project's alias).
    QTest::newRow("微软雅黑") << QString::fromUtf8("微软雅黑") << "WenQuanYi Micro Hei";
    QTest::newRow("宋体") << QString::fromUtf8("宋体") << "WenQuanYi Micro Hei";
}

void TestFonts::standIns()
{
    QFETCH(QString, asked);
    QFETCH(QString, given);
    QCOMPARE(QFontInfo(QFont(asked)).family(), given);
}

TRV_TEST_MAIN(TestFonts)
#include "tst_testfonts.moc"
