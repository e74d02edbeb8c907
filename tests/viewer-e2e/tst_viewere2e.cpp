// The viewer end to end: as alice, the client's open manager opens Team Space's
// "Drawings/floor-plan.dwg" (the local service holds a real drawing there); the real
// viewer starts, asks the service for the file's views, paints with a tab per layout
// they name, saves its first-paint report and ends by itself.

#include "BFileOpenManager.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "TestMain.h"
#include "WaitUntil.h"

#include <MFile.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace ls = corvela::localservice;
using namespace Brevik::Pav;
using TRVController::BFileOpenManager;
using TRVModel::MFile;

class TestViewerEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ls::LocalService> m_service;

    static QString sample() { return QStringLiteral(SKETVON_SAMPLE_DIR "/2000/TS1.dwg"); }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            QSKIP("Node is not installed: the viewer cannot import DWG files");
        if (!QFileInfo(sample()).isFile())
            QSKIP("the sample drawings are not present");
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("share"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        ls::Options options = TrvTest::localServiceOptions(m_dir.filePath(QStringLiteral("service")));
        options.sampleDrawing = sample().toStdString();
        m_service = std::make_unique<ls::LocalService>(options);
        QVERIFY2(m_service->start(), m_service->error().c_str());
        TrvTest::pointClientAt(*m_service, options);
    }

    void openedDrawingIsPainted()
    {
        const QString token = QString::fromStdString(m_service->tokenFor("alice"));
        const QString workspace = QString::fromStdString(m_service->workspaceId("Team Space"));
        QVERIFY(!token.isEmpty() && !workspace.isEmpty());
        auto root = QSharedPointer<MFile>::create();
        root->setId(workspace);
        root->setIsFolder(true);
        root->setWorkspaceId(workspace);
        auto folder = QSharedPointer<MFile>::create();
        folder->setId(QString::fromStdString(m_service->idOfPath("Team Space", "/Drawings")));
        folder->setFileName(QStringLiteral("Drawings"));
        folder->setIsFolder(true);
        folder->setWorkspaceId(workspace);
        root->addChild(folder, root);
        folder->setParent(root);
        auto file = QSharedPointer<MFile>::create();
        file->setId(QString::fromStdString(m_service->idOfPath("Team Space", "/Drawings/floor-plan.dwg")));
        file->setFileName(QStringLiteral("floor-plan.dwg"));
        file->setWorkspaceId(workspace);
        folder->addChild(file, folder);
        file->setParent(folder);
        QVERIFY(!file->getId().isEmpty());

        // What the viewer inherits: an offscreen screen, the report's folder and the
        // leak suppressions of a Qt program.
        const QString reportDir = m_dir.filePath(QStringLiteral("first-paint"));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("SKETVON_FIRST_PAINT_REPORT", QFile::encodeName(reportDir));
        // This viewer runs as a user's would, up to its first paint.
        qunsetenv("SKETVON_TEST_REPORT");
        qputenv("LSAN_OPTIONS", "suppressions=" SKETVON_LSAN_FILE ":print_suppressions=0");

        BFileOpenManager manager(nullptr);
        manager.setAccessToken(token);
        manager.setUserId(QStringLiteral("u-1"), token, QStringLiteral("Alice Example"));
        manager.setProgramFolder(QDir::cleanPath(QStringLiteral(SKETVON_CLIENT_FOLDER)));
        manager.openFile(file.toWeakRef());

        // The report is complete once it holds the exit code.
        const QString reportPath = QDir(reportDir).filePath(QStringLiteral("report.json"));
        QJsonObject report;
        const bool ended = TrvTest::waitUntil(
            [&] {
                QFile f(reportPath);
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                report = QJsonDocument::fromJson(f.readAll()).object();
                return report.contains(QStringLiteral("exitCode"));
            },
            600000);
        QVERIFY2(ended, "the viewer wrote no complete first-paint report");
        QVERIFY(report.value(QStringLiteral("painted")).toBool());
        QCOMPARE(report.value(QStringLiteral("exitCode")).toInt(), 0);
        QVERIFY(report.value(QStringLiteral("firstPaintMs")).toDouble() > 0);
        // A tab per layout the file's manifest names (the service seeds the three of TS1).
        QStringList tabs;
        for (const QJsonValue& tab : report.value(QStringLiteral("tabs")).toArray())
            tabs << tab.toString();
        QCOMPARE(tabs, (QStringList{QStringLiteral("Model"), QStringLiteral("Layout1"), QStringLiteral("Layout2")}));
        qInfo("first paint after %.0f ms", report.value(QStringLiteral("firstPaintMs")).toDouble());

        // The drawing's light lines on the view's black.
        const QImage window(QDir(reportDir).filePath(QStringLiteral("window.png")));
        QVERIFY(!window.isNull());
        QRect dark;
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x)
                if (qGray(window.pixel(x, y)) < 20)
                    dark |= QRect(x, y, 1, 1);
        QVERIFY(dark.width() > window.width() / 2);
        int light = 0;
        for (int y = dark.top(); y <= dark.bottom(); ++y)
            for (int x = dark.left(); x <= dark.right(); ++x)
                if (qGray(window.pixel(x, y)) > 150)
                    ++light;
        QVERIFY2(light > 100, qPrintable(QString::number(light)));
        const QString shots = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            window.save(QDir(shots).filePath(QStringLiteral("viewer-e2e.png")));
    }

    void cleanupTestCase() { m_service.reset(); }
};

TRV_TEST_MAIN(TestViewerEndToEnd)
#include "tst_viewere2e.moc"
