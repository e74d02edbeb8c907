// The program's resources as its code names them: every picture and style sheet the
// sources name is compiled in and loads; the style sheet parses and its url()s exist.
// And the addresses the main window opens, with the workspace id percent-encoded.
#include "AMainWindow.h"

#include "AConfiguration.h"
#include "ServiceConfig.h"
#include "TestMain.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>

using Brevik::Pav::TRVDesktop::AMainWindow;

// Checks resources against the sources and the data on disk rather than against a fixed list, so a
// newly named picture is covered without changes here.
class ResourcesTest : public QObject
{
    Q_OBJECT

private:
    // Every ":/TRVDesktop/..." literal of the program's sources and its gallery pages.
    static QStringList namedResources()
    {
        QStringList names;
        // Captures the path inside a quoted ":/TRVDesktop/..." literal. For example,
        // "\":/TRVDesktop/Resources/Images/App/x.png\"" yields
        // ":/TRVDesktop/Resources/Images/App/x.png" once the colon is put back.
        const QRegularExpression literal(QStringLiteral("\":(/TRVDesktop/[^\"]+)\""));
        const QStringList roots = {QStringLiteral(TRV_SOURCE_DIR "/client/desktop"),
                                   QStringLiteral(TRV_SOURCE_DIR "/tools/gallery")};
        for (const QString& root : roots) {
            QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                // A file that cannot be opened is skipped rather than failed. Duplicates across
                // files are removed afterwards.
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromUtf8(file.readAll());
                auto matches = literal.globalMatch(text);
                while (matches.hasNext())
                    names << QLatin1Char(':') + matches.next().captured(1);
            }
        }
        names.removeDuplicates();
        return names;
    }

private slots:
    void namedResourcesExist()
    {
        const QStringList names = namedResources();
        // At least five names are required, so a scan of the wrong roots that finds nothing fails
        // instead of passing without checking anything.
        QVERIFY(names.size() >= 5);
        for (const QString& name : names) {
            QVERIFY2(QFile::exists(name), qPrintable(name));
            // Only .png and .jpg names are also decoded; other names only need to exist.
            if (name.endsWith(QLatin1String(".png")) || name.endsWith(QLatin1String(".jpg")))
                QVERIFY2(!QImage(name).isNull(), qPrintable(name));
        }
    }

    // Every row of the picture table is drawn and compiled in under its name.
    void tableRowsCompiledIn()
    {
        QFile table(QStringLiteral(TRV_DESKTOP_IMAGE_TABLE));
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        int rows = 0;
        for (const QByteArray& raw : table.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // The first whitespace-separated field of each row is its path, and ".png" is added
            // unless the path already ends in ".jpg". A row "App/logo 16" is checked as
            // ":/TRVDesktop/Resources/Images/App/logo.png". Blank lines and lines starting with
            // "#" are skipped.
            QString path = line.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
            if (!path.endsWith(QLatin1String(".jpg")))
                path += QStringLiteral(".png");
            const QString name = QStringLiteral(":/TRVDesktop/Resources/Images/") + path;
            QVERIFY2(!QImage(name).isNull(), qPrintable(name));
            ++rows;
        }
        // At least one row must be counted, so an empty table fails.
        QVERIFY(rows > 0);
    }

    void styleSheetParsesAndItsImagesExist()
    {
        QFile sheet(QStringLiteral(":/TRVDesktop/Resources/Style/TRVDesktop.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(sheet.readAll());
        // A rule Qt cannot parse warns when the sheet is used; the test main fails on it.
        QWidget widget;
        // Polishing applies the sheet at once, so any parse warning comes out during this case.
        widget.setStyleSheet(text);
        widget.ensurePolished();
        // Each url(...) argument is trimmed and must name an existing file.
        const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
        auto matches = url.globalMatch(text);
        while (matches.hasNext()) {
            const QString path = matches.next().captured(1).trimmed();
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("workspaceId");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "5f3a9c" << "/document/5f3a9c?";
        // The id is percent-encoded in full: "a/b?c&d#e f" becomes "a%2Fb%3Fc%26d%23e%20f", and
        // non-ASCII characters are encoded as their UTF-8 bytes.
        QTest::newRow("reserved characters") << "a/b?c&d#e f" << "/document/a%2Fb%3Fc%26d%23e%20f?";
        QTest::newRow("not ASCII") << "空间" << "/document/%E7%A9%BA%E9%97%B4?";
    }

    void addresses()
    {
        QFETCH(QString, workspaceId);
        QFETCH(QString, path);
        using Brevik::Pav::TRVStudio::AConfiguration;
        namespace Config = Brevik::Pav::ServiceConfig;
        // Known hosts are set so the expected addresses can be spelled out in full; the account
        // host keeps its port.
        Config::setHost(Config::Host::Account, QStringLiteral("account.test:8443"));
        Config::setHost(Config::Host::Collaboration, QStringLiteral("collab.test"));
        QCOMPARE(AMainWindow::workspaceWebUrl(workspaceId),
                 QStringLiteral("https://collab.test") + path + AConfiguration::getUrlStatisticParam());
        QCOMPARE(AMainWindow::userCenterUrl(),
                 QStringLiteral("https://account.test:8443/info?") + AConfiguration::getUrlStatisticParam());
    }
};

TRV_TEST_MAIN(ResourcesTest)
#include "tst_resources.moc"
