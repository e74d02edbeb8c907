// The transfer panel on a real transfer queue against the local service: the summary
// and buttons through a queue's life, the panel's own actions on the queue, a stored
// queue loaded at sign-in, and showing a transfer's destination.

#include "CommandStandIn.h"
#include "LocalService.h"
#include "LocalServiceForClient.h"
#include "TestMain.h"
#include "WaitUntil.h"
#include "WidgetTestTools.h"

#include "Transfer/AFileTransferStatusBar.h"
#include "Transfer/ZFileTransferDetailView.h"
#include "Widgets/ZWidget.h"

#include <BFileTransferManager.h>
#include <MFile.h>
#include <MFileTransferItem.h>
#include <TransferItemDBManager.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace ls = corvela::localservice;
using namespace Brevik::Pav;
using namespace Brevik::Pav::TRVStudio;
using TRVController::BFileTransferManager;
using TRVModel::MFile;
using TRVModel::MFileTransferItem;

namespace {

constexpr int kWaitMs = 60000; // a guard against a hung test, not a timing assertion

// The service's helpers return std::string; this converts them for Qt calls.
QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the parent folders first. It returns true only when the file opened and every byte
    // was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// What the panel shows, read through its form.
struct PanelView {
    AFileTransferStatusBar& bar;

    template <typename T>
    T* child(const char* name) const { return bar.findChild<T*>(QLatin1String(name)); }
    QString progress() const { return child<QLabel>("ongoingLabel")->text(); }
    QString result() const { return child<QLabel>("resultLabel")->text(); }
    // Exactly one of the two containers is shown in each state, so running and ended can both be
    // false only in between.
    bool running() const { return !child<QWidget>("ongoingContainer")->isHidden() && child<QWidget>("finishContainer")->isHidden(); }
    bool ended() const { return child<QWidget>("ongoingContainer")->isHidden() && !child<QWidget>("finishContainer")->isHidden(); }
    // The status icon is drawn from a style sheet, so tests look for the image path inside it.
    QString icon() const { return child<QWidget>("statusIcon")->styleSheet(); }
    ZFileTransferDetailView* list() const { return child<ZFileTransferDetailView>("fileTreeView"); }
    // The shown buttons among cancel all, retry, ignore and close, close.
    QStringList buttons() const
    {
        QStringList shown;
        // The fixed order here, not the layout's order, is the order the buttons comparisons
        // expect.
        for (const char* name : {"cancelAllButton", "retryButton", "ignoreCloseButton", "closeButton"}) {
            if (!child<QPushButton>(name)->isHidden())
                shown << child<QPushButton>(name)->text();
        }
        return shown;
    }
    void click(const char* button) const { child<QPushButton>(button)->click(); }
};

// Every status the queue reported, by file name; the queue reports a change a moment
// after it made it, and the panel follows the reports.
class StatusReports
{
public:
    // The connection uses m_context as its context, so it ends with this object. Downloads are
    // keyed by remote name and uploads by local name. Reports are never cleared, so waitFor also
    // sees statuses reported before it was called.
    explicit StatusReports(BFileTransferManager& queue)
    {
        QObject::connect(&queue, &BFileTransferManager::transferItemStatusUpdated, &m_context,
                         [this](MFileTransferItem* item, int, int newStatus) {
                             m_reports.append({item->getIsDownload() ? item->getRemoteFileName() : item->getLocalFileName(),
                                               newStatus});
                         });
    }

    bool waitFor(const QString& name, int status) const
    {
        // Polls until the name reached that status at some point; the status the item has now is
        // not checked.
        return TrvTest::waitUntil([&] { return m_reports.contains({name, status}); }, kWaitMs);
    }

private:
    QObject m_context;
    QList<QPair<QString, int>> m_reports;
};

} // namespace

class TestTransferBar : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ls::LocalService> m_service;
    QString m_token;
    QString m_workspace;
    int m_counter = 0;

    // Route for a file's content by id; faults keyed on it act on that file's download.
    QString contentRoute(const QString& id) const { return QStringLiteral("/document/api/id/file/") + id; }
    // The service holds the file's download until the guard ends (or its delays are ended).
    auto holdDownload(const QString& id)
    {
        // Every matching download is delayed by kWaitMs. The returned guard ends all delays on the
        // service when it leaves scope, so an early return from a failed check does not leave
        // requests held into the next test.
        ls::Fault held;
        held.delayMs = kWaitMs;
        m_service->addFault("GET", contentRoute(id).toStdString(), held);
        return qScopeGuard([this] { m_service->endDelays(); });
    }
    QString downloads() const { return m_dir.filePath(QStringLiteral("downloads")); }

    // Puts a file on the service through a queue of its own; its remote id.
    QString putRemote(const QString& name, const QByteArray& bytes)
    {
        // Each put writes into its own folder (put1, put2, …), so equal names never collide
        // locally.
        const QString path = m_dir.filePath(QStringLiteral("put%1/").arg(++m_counter) + name);
        if (!writeFile(path, bytes))
            return QString();
        // A separate live queue, built with false like every queue that is not loaded from stored
        // rows here.
        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        queue.upload(path, m_workspace, QString(), QString());
        // Waits for exactly one finished item; on timeout it returns an empty id, which callers
        // check with isEmpty.
        if (!TrvTest::waitUntil([&] { return queue.getFinishedItems().size() == 1; }, kWaitMs))
            return QString();
        return queue.getFinishedItems().first()->getFileId();
    }

    QSharedPointer<MFile> remoteFile(const QString& id, const QString& name, qint64 size) const
    {
        // Carries only the fields a download needs: id, name, size and workspace.
        auto file = QSharedPointer<MFile>::create();
        file->setId(id);
        file->setFileName(name);
        file->setSize(size);
        file->setWorkspaceId(m_workspace);
        return file;
    }

    void download(BFileTransferManager& queue, const QString& id, const QString& name)
    {
        // Size 4 matches the four-byte contents the tests put. The shared pointer is a temporary,
        // so the weak reference handed over expires once this statement ends.
        queue.download(remoteFile(id, name, 4).toWeakRef(), downloads(), QString());
    }

    void failWith500(const QString& id)
    {
        // Every GET of this file's content answers 500 with that JSON body until the faults are
        // cleared.
        ls::Fault error;
        error.status = 500;
        error.body = "{\"code\":500,\"message\":\"broken\"}";
        m_service->addFault("GET", contentRoute(id).toStdString(), error);
    }

    static MFileTransferItem* itemNamed(BFileTransferManager& queue, const QString& name)
    {
        // Searches unfinished items before finished ones, by remote or local name, and returns the
        // first match or null.
        for (const auto* list : {&queue.getUnfinishedItems(), &queue.getFinishedItems()}) {
            for (MFileTransferItem* item : *list) {
                if (item->getRemoteFileName() == name || item->getLocalFileName() == name)
                    return item;
            }
        }
        return nullptr;
    }

    static bool waitStatus(BFileTransferManager& queue, const QString& name, int status)
    {
        // Polls the item's current status instead of the reports, for queues that have no
        // StatusReports attached.
        return TrvTest::waitUntil([&] {
            MFileTransferItem* item = itemNamed(queue, name);
            return item && item->getStatus() == status;
        }, kWaitMs);
    }

    // A row of the transfer table for the user.
    static bool store(const QString& user, const QString& local, int status)
    {
        // Inserts a row straight into the transfer table. The workspace "nowhere" and a random
        // file id point at nothing on the service; the status is passed as an int and cast.
        MFileTransferItem item;
        item.setId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        item.setUserId(user);
        item.setWorkspaceId(QStringLiteral("nowhere"));
        item.setFileId(QUuid::createUuid().toString(QUuid::WithoutBraces));
        item.setIsDownload(true);
        item.setLocalPath(local);
        item.setRemotePath(QStringLiteral("/stored/") + QFileInfo(local).fileName());
        item.setSize(4);
        item.setCreateTime(QDateTime::currentDateTime());
        item.setUpdateTime(QDateTime::currentDateTime());
        item.setStatus(static_cast<MFileTransferItem::TransferStatus>(status));
        return TRVCommon::TransferItemDBManager().insertItem(item);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("share"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        // No session bus: showing a file in its folder goes straight to xdg-open.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir.filePath(QStringLiteral("no-bus"))));
        // Registered under the full namespaced name, so queued signals carrying this pointer type
        // can be delivered.
        qRegisterMetaType<MFileTransferItem*>("Brevik::Pav::TRVModel::MFileTransferItem*");
        WidgetTest::applyStudioStyleSheet();

        std::string error;
        // On failure the service helper fills error, which becomes the failure message below.
        m_service = TrvTest::startLocalServiceForClient(m_dir.filePath(QStringLiteral("service")), &error);
        QVERIFY2(m_service, error.c_str());
        m_token = qs(m_service->tokenFor(ls::Sample::user1));
        // The sample user's personal workspace; every upload and download in this file goes there.
        m_workspace = qs(m_service->workspaceId("Alice Personal"));
        QVERIFY(!m_token.isEmpty() && !m_workspace.isEmpty());
    }

    void cleanupTestCase()
    {
        // The service may be missing if initTestCase failed before it started.
        if (m_service)
            m_service->stop();
    }

    void init()
    {
        // Faults left by an earlier test are dropped, and the downloads folder is emptied and
        // recreated, so repeated names cannot collide with earlier files.
        m_service->clearFaults();
        QDir(downloads()).removeRecursively();
        QDir().mkpath(downloads());
    }

    void cleanup()
    {
        // Workers delete themselves once their threads end.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    void summaryFollowsTheQueue()
    {
        const QString good = putRemote(QStringLiteral("good.bin"), "good");
        const QString bad = putRemote(QStringLiteral("bad.bin"), "bad!");
        const QString slow = putRemote(QStringLiteral("slow.bin"), "slow");
        QVERIFY(!good.isEmpty() && !bad.isEmpty() && !slow.isEmpty());
        // bad.bin's content request fails with 500, while good.bin downloads normally.
        failWith500(bad);
        // Held until the others have ended and the running display was checked.
        const auto releaseAtEnd = holdDownload(slow);

        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        StatusReports reports(queue);
        QWidget top;
        AFileTransferStatusBar bar(&top, &queue);
        PanelView panel{bar};
        // Checks that the list's model stays consistent through every insertion and removal that
        // follows.
        QAbstractItemModelTester tester(panel.list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The panel stays hidden while its queue is empty.
        QVERIFY(bar.isHidden());

        download(queue, good, QStringLiteral("good.bin"));
        download(queue, bad, QStringLiteral("bad.bin"));
        download(queue, slow, QStringLiteral("slow.bin"));
        QVERIFY(bar.isVisible());
        QCOMPARE(panel.list()->model()->rowCount(), 3);
        // The queue reports a status a moment after it changed; the panel follows the reports.
        QVERIFY(reports.waitFor(QStringLiteral("good.bin"), MFileTransferItem::StatusFinished));
        QVERIFY(reports.waitFor(QStringLiteral("bad.bin"), MFileTransferItem::StatusFailed));
        QVERIFY(running(queue, QStringLiteral("slow.bin")));
        QVERIFY(panel.running());
        // Only good.bin counts as transferred; the failed bad.bin does not, so 1 of 3.
        QCOMPARE(panel.progress(), QStringLiteral("已传输1/3"));
        QVERIFY(panel.child<QLabel>("speedLabel")->text().endsWith(QStringLiteral("/s")));
        // While anything runs, cancel all is the only button shown.
        QCOMPARE(panel.buttons(), QStringList{QStringLiteral("全部取消")});

        m_service->addFault("GET", contentRoute(slow).toStdString(), ls::Fault());
        // Releases the held slow.bin request, so it can finish.
        m_service->endDelays();
        QVERIFY(reports.waitFor(QStringLiteral("slow.bin"), MFileTransferItem::StatusFinished));
        QVERIFY(panel.ended());
        // Two successes and one failure; with a failure present the icon and buttons switch to the
        // failure set.
        QCOMPARE(panel.result(), QStringLiteral("累计2个文件传输成功,1个失败"));
        QVERIFY(panel.icon().contains(QStringLiteral("FileTransfer/fail.png")));
        QCOMPARE(panel.buttons(), (QStringList{QStringLiteral("重试失败项"), QStringLiteral("忽略并关闭")}));

        // Retrying brings the running display back until the retried file arrives.
        m_service->clearFaults();
        panel.click("retryButton");
        QVERIFY(panel.running());
        // The two finished files count while bad.bin is retried, so 2 of 3.
        QCOMPARE(panel.progress(), QStringLiteral("已传输2/3"));
        QCOMPARE(panel.buttons(), QStringList{QStringLiteral("全部取消")});
        QVERIFY(reports.waitFor(QStringLiteral("bad.bin"), MFileTransferItem::StatusFinished));
        QCOMPARE(panel.result(), QStringLiteral("累计3个文件传输成功"));
        QVERIFY(panel.icon().contains(QStringLiteral("FileTransfer/success.png")));
        QCOMPARE(panel.buttons(), QStringList{QStringLiteral("关闭")});

        // Close hides the panel and empties both the list and the queue's finished and unfinished
        // items.
        panel.click("closeButton");
        QVERIFY(bar.isHidden());
        QCOMPARE(panel.list()->model()->rowCount(), 0);
        QVERIFY(queue.getUnfinishedItems().isEmpty() && queue.getFinishedItems().isEmpty());
    }

    void failuresOnlyThenIgnoreAndClose()
    {
        const QString first = putRemote(QStringLiteral("first.bin"), "one!");
        const QString second = putRemote(QStringLiteral("second.bin"), "two!");
        failWith500(first);
        failWith500(second);
        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        StatusReports reports(queue);
        AFileTransferStatusBar bar(nullptr, &queue);
        PanelView panel{bar};
        download(queue, first, QStringLiteral("first.bin"));
        download(queue, second, QStringLiteral("second.bin"));
        QVERIFY(reports.waitFor(QStringLiteral("first.bin"), MFileTransferItem::StatusFailed));
        QVERIFY(reports.waitFor(QStringLiteral("second.bin"), MFileTransferItem::StatusFailed));
        // With no successes the summary shows only the failure count, with the fail icon.
        QCOMPARE(panel.result(), QStringLiteral("累计2个文件传输失败"));
        QVERIFY(panel.icon().contains(QStringLiteral("FileTransfer/fail.png")));

        // Ignoring and closing hides the panel and drops the failed items from the list and from
        // the unfinished queue.
        panel.click("ignoreCloseButton");
        QVERIFY(bar.isHidden());
        QCOMPARE(panel.list()->model()->rowCount(), 0);
        QVERIFY(queue.getUnfinishedItems().isEmpty());
    }

    void deletingAndCancelling()
    {
        const QString good = putRemote(QStringLiteral("kept.bin"), "kept");
        const QString slow = putRemote(QStringLiteral("held.bin"), "held");
        // Held until the test is done with it.
        const auto releaseAtEnd = holdDownload(slow);
        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        StatusReports reports(queue);
        AFileTransferStatusBar bar(nullptr, &queue);
        PanelView panel{bar};
        QAbstractItemModelTester tester(panel.list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        download(queue, good, QStringLiteral("kept.bin"));
        download(queue, slow, QStringLiteral("held.bin"));
        QVERIFY(reports.waitFor(QStringLiteral("kept.bin"), MFileTransferItem::StatusFinished));
        // kept.bin finished while held.bin runs, so 1 of 2.
        QCOMPARE(panel.progress(), QStringLiteral("已传输1/2"));

        // The list's delete button on the held transfer: the rest has ended, all succeeded.
        emit panel.list()->requestDeleteItem(itemNamed(queue, QStringLiteral("held.bin")));
        // The deleted transfer leaves the queue; with only kept.bin left, the summary is computed
        // from that item alone.
        QVERIFY(queue.getUnfinishedItems().isEmpty());
        QCOMPARE(panel.list()->model()->rowCount(), 1);
        QVERIFY(panel.ended());
        QCOMPARE(panel.result(), QStringLiteral("累计1个文件传输成功"));
        QCOMPARE(panel.buttons(), QStringList{QStringLiteral("关闭")});

        // A new transfer expands the list again; cancelling all empties the queue.
        panel.click("modeButton");
        QCOMPARE(bar.height(), 35);
        QVERIFY(panel.child<QWidget>("contentContainer")->isHidden());
        emit panel.child<ZWidget>("barContainer")->doubleClicked();
        QCOMPARE(bar.height(), 360);
        QVERIFY(panel.child<QPushButton>("modeButton")->isChecked());
        emit panel.child<ZWidget>("barContainer")->doubleClicked();
        QCOMPARE(bar.height(), 35);
        // Adding a transfer while collapsed expands the panel to 360 again.
        download(queue, slow, QStringLiteral("held.bin"));
        QCOMPARE(bar.height(), 360);
        QCOMPARE(panel.buttons(), QStringList{QStringLiteral("全部取消")});
        // Cancel all hides the panel and empties both the queue and the list, including the
        // finished kept.bin.
        panel.click("cancelAllButton");
        QVERIFY(bar.isHidden());
        QCOMPARE(panel.list()->model()->rowCount(), 0);
        QVERIFY(queue.getUnfinishedItems().isEmpty() && queue.getFinishedItems().isEmpty());
    }

    void deletingTheFailedOneLeavesClose()
    {
        const QString good = putRemote(QStringLiteral("fine.bin"), "fine");
        const QString bad = putRemote(QStringLiteral("broken.bin"), "brok");
        failWith500(bad);
        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        StatusReports reports(queue);
        AFileTransferStatusBar bar(nullptr, &queue);
        PanelView panel{bar};
        download(queue, good, QStringLiteral("fine.bin"));
        download(queue, bad, QStringLiteral("broken.bin"));
        QVERIFY(reports.waitFor(QStringLiteral("fine.bin"), MFileTransferItem::StatusFinished));
        QVERIFY(reports.waitFor(QStringLiteral("broken.bin"), MFileTransferItem::StatusFailed));
        QCOMPARE(panel.buttons(), (QStringList{QStringLiteral("重试失败项"), QStringLiteral("忽略并关闭")}));

        // Deleting the only failed item recomputes the summary as all successful: success icon,
        // and close alone.
        emit panel.list()->requestDeleteItem(itemNamed(queue, QStringLiteral("broken.bin")));
        QCOMPARE(panel.list()->model()->rowCount(), 1);
        QCOMPARE(panel.result(), QStringLiteral("累计1个文件传输成功"));
        QVERIFY(panel.icon().contains(QStringLiteral("FileTransfer/success.png")));
        QCOMPARE(panel.buttons(), QStringList{QStringLiteral("关闭")});
    }

    // A download refused before it runs is a failure like any other: counted, and with
    // its reason for the list's tip.
    void refusedDownloadCountsAsFailure_data()
    {
        // The expected refusal reason; it is empty where any non-empty message is accepted.
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the same file to the same path")
            << QStringLiteral("twice.bin") << QStringLiteral("另一个下载正在写入同一个本地文件");
        QTest::newRow("a name that cannot be a local file") << QStringLiteral("../twice.bin") << QString();
    }

    void refusedDownloadCountsAsFailure()
    {
        QFETCH(QString, secondName);
        QFETCH(QString, reason);
        const QString id = putRemote(QStringLiteral("twice.bin"), "once");
        QVERIFY(!id.isEmpty());
        // The first download is held until the panel was read with the second one refused.
        const auto releaseAtEnd = holdDownload(id);

        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        StatusReports reports(queue);
        AFileTransferStatusBar bar(nullptr, &queue);
        PanelView panel{bar};
        download(queue, id, QStringLiteral("twice.bin"));
        // The first download is held running, so the second one collides with a transfer still in
        // progress.
        QVERIFY(running(queue, QStringLiteral("twice.bin")));
        download(queue, id, secondName);
        QCOMPARE(panel.list()->model()->rowCount(), 2);
        // The refused download stays among the unfinished items, marked failed at once, without
        // reaching the network.
        MFileTransferItem* refused = queue.getUnfinishedItems().last();
        QCOMPARE(int(refused->getStatus()), int(MFileTransferItem::StatusFailed));
        QVERIFY(!refused->getErrorMessage().isEmpty());
        if (!reason.isEmpty())
            QCOMPARE(refused->getErrorMessage(), reason);
        // Neither file is done yet: the refused one is a failure and the held one still runs, so 0
        // of 2.
        QCOMPARE(panel.progress(), QStringLiteral("已传输0/2"));

        m_service->clearFaults();
        m_service->endDelays();
        QVERIFY(reports.waitFor(QStringLiteral("twice.bin"), MFileTransferItem::StatusFinished));
        QVERIFY(panel.ended());
        // Once the held download ends, the earlier refusal counts like any failure: one success
        // and one failure.
        QCOMPARE(panel.result(), QStringLiteral("累计1个文件传输成功,1个失败"));
        QCOMPARE(panel.buttons(), (QStringList{QStringLiteral("重试失败项"), QStringLiteral("忽略并关闭")}));
    }

    void retryFromTheList()
    {
        const QString bad = putRemote(QStringLiteral("again.bin"), "agai");
        failWith500(bad);
        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        StatusReports reports(queue);
        AFileTransferStatusBar bar(nullptr, &queue);
        PanelView panel{bar};
        download(queue, bad, QStringLiteral("again.bin"));
        QVERIFY(reports.waitFor(QStringLiteral("again.bin"), MFileTransferItem::StatusFailed));
        QCOMPARE(panel.result(), QStringLiteral("累计1个文件传输失败"));
        m_service->clearFaults();
        // The list's per-row retry restarts only that item; the panel returns to the running
        // display with 0 of 1 done.
        emit panel.list()->requestRetryItem(itemNamed(queue, QStringLiteral("again.bin")));
        QVERIFY(panel.running());
        QCOMPARE(panel.progress(), QStringLiteral("已传输0/1"));
        QVERIFY(reports.waitFor(QStringLiteral("again.bin"), MFileTransferItem::StatusFinished));
        QCOMPARE(panel.result(), QStringLiteral("累计1个文件传输成功"));
    }

    void speedText_data()
    {
        // Speed in bytes per second and the text expected for it.
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QStringLiteral("-/s");
        // Zero and negative speeds both show "-/s".
        QTest::newRow("negative") << -3 << QStringLiteral("-/s");
        QTest::newRow("bytes") << 1023 << QStringLiteral("1023B/s");
        // From 1024 bytes up the speed is shown in K with two decimals: 1536 / 1024 = 1.50.
        QTest::newRow("kilobytes") << 1536 << QStringLiteral("1.50K/s");
    }

    void speedText()
    {
        QFETCH(int, speed);
        QFETCH(QString, text);
        QCOMPARE(AFileTransferStatusBar::speedText(speed), text);
    }

    void pasteOffersTheClipboard()
    {
        // No queue is attached; pasting needs only the list and the clipboard.
        AFileTransferStatusBar bar(nullptr, nullptr);
        auto* data = new QMimeData();
        data->setUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("pasted.dwg")))});
        QApplication::clipboard()->setMimeData(data);
        QList<const QMimeData*> offered;
        connect(&bar, &AFileTransferStatusBar::requestUploadFiles, this,
                [&offered](const QMimeData* mime) { offered << mime; });
        PanelView panel{bar};
        // Ctrl+V on the list emits requestUploadFiles once, with the clipboard's own mime data
        // object, compared below by pointer.
        QTest::keyClick(panel.list(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first(), QApplication::clipboard()->mimeData());
        QCOMPARE(offered.first()->urls().size(), 1);
    }

    void storedQueueAtSignIn()
    {
        // Random user ids, so rows stored by earlier runs or tests are never loaded here.
        const QString first = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString second = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(store(first, m_dir.filePath(QStringLiteral("stored/failed.bin")), MFileTransferItem::StatusFailed));
        QVERIFY(store(first, m_dir.filePath(QStringLiteral("stored/done.bin")), MFileTransferItem::StatusFinished));
        QVERIFY(store(first, m_dir.filePath(QStringLiteral("stored/cut.bin")), MFileTransferItem::StatusRunning));
        QVERIFY(store(second, m_dir.filePath(QStringLiteral("stored/other.bin")), MFileTransferItem::StatusFinished));

        // Built with true, so calling setUserId loads that user's stored rows.
        BFileTransferManager queue(true);
        AFileTransferStatusBar bar(nullptr, &queue);
        PanelView panel{bar};
        QAbstractItemModelTester tester(panel.list()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resized(&bar, &AFileTransferStatusBar::resized);

        // The cut transfer comes back interrupted: neither done nor failed, so running.
        queue.setUserId(first, m_token);
        // Only the first user's three rows load; the other user's row does not.
        QCOMPARE(panel.list()->model()->rowCount(), 3);
        QVERIFY(bar.isVisible());
        // Unfinished rows make the panel start expanded at 360 with the mode button checked.
        QCOMPARE(bar.height(), 360);
        QVERIFY(panel.child<QPushButton>("modeButton")->isChecked());
        QVERIFY(!resized.isEmpty());
        QVERIFY(panel.running());
        // Only done.bin counts as transferred among the three rows, so 1 of 3.
        QCOMPARE(panel.progress(), QStringLiteral("已传输1/3"));
        // Showing and repainting draw the loaded rows; the test passes if that goes through.
        bar.show();
        bar.repaint();

        // Another user's queue replaces the rows; only finished ones start collapsed.
        resized.clear();
        // Changing the user replaces every row with that user's stored rows.
        queue.setUserId(second, m_token);
        QCOMPARE(panel.list()->model()->rowCount(), 1);
        bar.repaint();
        QCOMPARE(bar.height(), 35);
        QVERIFY(!panel.child<QPushButton>("modeButton")->isChecked());
        QVERIFY(panel.child<QWidget>("contentContainer")->isHidden());
        QVERIFY(!resized.isEmpty());
        QCOMPARE(panel.result(), QStringLiteral("累计1个文件传输成功"));
    }

    void showDestination()
    {
        TrvTest::CommandStandIn xdgOpen(m_dir.filePath(QStringLiteral("bin")), QStringLiteral("xdg-open"));
        QVERIFY(xdgOpen.isValid());
        const QString user = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString partialFolder = m_dir.filePath(QStringLiteral("partial"));
        const QString partial = partialFolder + QStringLiteral("/drawing.dwg");
        const QString gone = m_dir.filePath(QStringLiteral("gone/drawing.dwg"));
        // A failed download whose final file does not exist, and a finished one whose file is
        // gone.
        QVERIFY(store(user, partial, MFileTransferItem::StatusFailed));
        QVERIFY(store(user, gone, MFileTransferItem::StatusFinished));
        // Only the file the transfer writes into is there.
        QVERIFY(writeFile(partial + QStringLiteral(".trv"), "part"));

        BFileTransferManager queue(true);
        QWidget top;
        AFileTransferStatusBar bar(&top, &queue);
        PanelView panel{bar};
        queue.setUserId(user, m_token);
        QCOMPARE(panel.list()->model()->rowCount(), 2);

        // An unfinished download is looked for under the partial name: shown, no notice.
        QPointer<QWidget> notice;
        // Any modal dialog that opens is recorded in notice, so the check below can tell whether
        // one appeared.
        WidgetTest::onModal([&notice](QWidget* modal) { notice = modal; });
        bool looked = false;
        // Queued before the emit, this zero timer runs on the next event loop turn, so the wait
        // for looked gives queued work started by the emit a chance to run.
        QTimer::singleShot(0, this, [&looked] { looked = true; });
        emit panel.list()->requestShowDestination(itemNamed(queue, QStringLiteral("drawing.dwg")));
        QTRY_VERIFY_WITH_TIMEOUT(looked, 60000);
        QVERIFY(xdgOpen.waitForCalls(1));
        // The opener receives the containing folder, not the partial file.
        QCOMPARE(xdgOpen.calls(), (QList<QStringList>{{partialFolder}}));
        QVERIFY(!notice);

        // A finished download that is no longer on disk: the notice, and nothing shown.
        QString text;
        QWidget* parent = nullptr;
        // Replaces the handler with one that records the dialog's parent and the text of all its
        // labels.
        WidgetTest::onModal([&](QWidget* modal) {
            parent = modal->parentWidget();
            for (QLabel* label : modal->findChildren<QLabel*>())
                text += label->text();
        });
        // The gone file's row is the only finished one loaded for this user.
        emit panel.list()->requestShowDestination(queue.getFinishedItems().first());
        QVERIFY(text.contains(QStringLiteral("打开的文件不存在")));
        // The notice is parented to the panel's top-level widget.
        QCOMPARE(parent, &top);
        // No second opener call: the missing file stops the request before xdg-open runs.
        QCOMPARE(xdgOpen.calls().size(), 1);

        // An upload: the list collapses and the owner is asked for the file in the file list.
        const QString upload = m_dir.filePath(QStringLiteral("up/sent.dwg"));
        QVERIFY(writeFile(upload, "sent"));
        BFileTransferManager uploads(false);
        uploads.setAccessToken(m_token);
        AFileTransferStatusBar upBar(nullptr, &uploads);
        PanelView upPanel{upBar};
        QSignalSpy goTo(&upBar, &AFileTransferStatusBar::requestGotoDocument);
        QSignalSpy resized(&upBar, &AFileTransferStatusBar::resized);
        uploads.upload(upload, m_workspace, QString(), QString());
        QVERIFY(waitStatus(uploads, QStringLiteral("sent.dwg"), MFileTransferItem::StatusFinished));
        MFileTransferItem* sent = itemNamed(uploads, QStringLiteral("sent.dwg"));
        QVERIFY(!sent->getFileId().isEmpty());
        // Cleared so only a resize caused by showing the destination is counted.
        resized.clear();
        emit upPanel.list()->requestShowDestination(sent);
        QCOMPARE(upBar.height(), 35);
        QCOMPARE(resized.size(), 1);
        QCOMPARE(goTo.size(), 1);
        // The request carries the workspace, the remote parent path, true and the file id, in that
        // order.
        QCOMPARE(goTo.first(), (QVariantList{m_workspace, sent->getRemoteParentPath(), true, sent->getFileId()}));
    }

    // A finished download's destination goes to the desktop's opener (no file manager on
    // the bus here). When the opener finds nothing that opens folders, or fails otherwise,
    // the user is told so, with the file's path to copy; a folder that opened says nothing.
    void destinationThatNothingShows_data()
    {
        QTest::addColumn<int>("exitStatus");
        // Exit status 3 from the opener is the case where nothing opens folders; 1 is any other
        // failure; 0 means the folder was shown.
        QTest::newRow("no program for folders") << 3;
        QTest::newRow("another failure") << 1;
        QTest::newRow("shown") << 0;
    }

    void destinationThatNothingShows()
    {
        QFETCH(int, exitStatus);
        // The exit status is part of the name, so each row downloads a distinct file; the name
        // also contains a space.
        const QString id = putRemote(QStringLiteral("report %1.pdf").arg(exitStatus), "report");
        QVERIFY(!id.isEmpty());
        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        StatusReports reports(queue);
        QWidget top;
        AFileTransferStatusBar bar(&top, &queue);
        PanelView panel{bar};
        const QString name = QStringLiteral("report %1.pdf").arg(exitStatus);
        download(queue, id, name);
        QVERIFY(reports.waitFor(name, MFileTransferItem::StatusFinished));
        MFileTransferItem* item = itemNamed(queue, name);
        QVERIFY(item && QFileInfo::exists(item->getLocalPath()));

        TrvTest::CommandStandIn xdgOpen(m_dir.filePath(QStringLiteral("bin-opener")), QStringLiteral("xdg-open"));
        QVERIFY(xdgOpen.isValid());
        QVERIFY(xdgOpen.setExitStatus(exitStatus));
        QStringList told;
        QWidget* over = nullptr;
        // A modal dialog runs its own event loop, so this timer polls every 5 ms from inside it.
        // It records the message text and the path to copy, then closes the dialog so the loop
        // returns.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            over = modal->parentWidget();
            auto* label = modal->findChild<QLabel*>(QStringLiteral("contentLabel"));
            auto* line = modal->findChild<QLineEdit*>(QStringLiteral("copyLineEdit"));
            told << (label ? label->text() : QString()) << (line ? line->text() : QString());
            modal->close();
        });
        watch.start(5);
        emit panel.list()->requestShowDestination(item);
        QVERIFY(xdgOpen.waitForCalls(1));
        // The single call passes the folder's absolute path, never the file.
        QCOMPARE(xdgOpen.calls(), (QList<QStringList>{{QFileInfo(item->getLocalPath()).absolutePath()}}));
        if (exitStatus == 0) {
            // The opener's end is read on the event loop, then a message would follow it.
            QTest::qWait(0);
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
            QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char(' '))));
            return;
        }
        // On failure the notice is waited for, because the opener's exit is read on the event
        // loop.
        QVERIFY(TrvTest::waitUntil([&] { return !told.isEmpty(); }, kWaitMs));
        QVERIFY2(told.first().contains(QStringLiteral("无法打开文件夹")), qPrintable(told.first()));
        // The copy field holds the file's full local path.
        QCOMPARE(told.at(1), item->getLocalPath());
        QCOMPARE(over, &top);
    }

    // The queue addresses an upload by the id of the folder it goes to, as the file list
    // hands it over ("<folder id>" or "<folder id>/<subfolder>" for the files of a dropped
    // folder): the panel shows the folder's names, never its id.
    void uploadDestinationsByFolderId_data()
    {
        // Each row gives the target folder by names, the local files (a path with a slash lies
        // inside a dropped folder), and the destinations the list must show, in the order of the
        // files.
        QTest::addColumn<QString>("target");  // the folder the upload goes to, by names
        QTest::addColumn<QStringList>("files"); // local files, some in a dropped folder
        QTest::addColumn<QStringList>("destinations");
        QTest::newRow("a file into a folder")
            << "Plans/2026" << QStringList{"one.dwg"} << QStringList{"/Plans/2026"};
        QTest::newRow("a dropped folder with a subfolder")
            << "Plans" << QStringList{"Drop/a.dwg", "Drop/sub/b.dwg"}
            << QStringList{"/Plans/Drop", "/Plans/Drop/sub"};
        // An empty target is the workspace root, addressed by its id, and shown as "/".
        QTest::newRow("into the root by its id") << "" << QStringList{"root.dwg"} << QStringList{"/"};
    }

    void uploadDestinationsByFolderId()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, files);
        QFETCH(QStringList, destinations);
        // The folders on the service, put there once through a queue of their own.
        if (m_service->idOfPath("Alice Personal", "Plans/2026").empty()) {
            const QString seed = m_dir.filePath(QStringLiteral("seed/Plans"));
            QVERIFY(writeFile(seed + QStringLiteral("/2026/seed.txt"), "seed"));
            BFileTransferManager seeding(false);
            seeding.setAccessToken(m_token);
            // Addressed as the queue addresses a folder of a workspace: from its id.
            seeding.upload(seed, m_workspace, m_workspace, QString());
            QVERIFY(TrvTest::waitUntil([&] { return seeding.getFinishedItems().size() == 1; }, kWaitMs));
        }
        const QString folderId = qs(m_service->idOfPath("Alice Personal", target.toStdString()));
        QVERIFY(!folderId.isEmpty());

        // A fresh local folder per row, numbered, so earlier rows' files are not uploaded again.
        const QString local = m_dir.filePath(QStringLiteral("local%1").arg(++m_counter));
        for (const QString& file : files)
            QVERIFY(writeFile(local + QLatin1Char('/') + file, "data"));
        // Top-level entries to drop: "Drop/a.dwg" and "Drop/sub/b.dwg" both give local/Drop,
        // listed once, while "one.dwg" gives the file itself.
        QStringList dropped;
        for (const QString& file : files) {
            const QString top = local + QLatin1Char('/') + file.section(QLatin1Char('/'), 0, 0);
            if (!dropped.contains(top))
                dropped << top;
        }

        BFileTransferManager queue(false);
        queue.setAccessToken(m_token);
        AFileTransferStatusBar bar(nullptr, &queue);
        PanelView panel{bar};
        queue.upload(dropped, m_workspace, folderId);
        QAbstractItemModel* model = panel.list()->model();
        // For each file's base name, reads the destination (column 2) of every row whose column 0
        // holds that name, so the result follows the order of files.
        const auto shown = [&] {
            QStringList seen;
            for (const QString& file : files) {
                const QString name = file.section(QLatin1Char('/'), -1);
                for (int row = 0; row < model->rowCount(); ++row) {
                    if (model->index(row, 0).data(Qt::UserRole + 1).toString() == name)
                        seen << model->index(row, 2).data(Qt::UserRole + 1).toString();
                }
            }
            return seen;
        };
        // The destinations may be filled in later, so this waits for them; the failure message
        // shows what was seen.
        QVERIFY2(TrvTest::waitUntil([&] { return shown() == destinations; }, kWaitMs),
                 qPrintable(shown().join(QLatin1Char(' '))));
        for (int row = 0; row < model->rowCount(); ++row) {
            // The tooltip of each destination must never contain the folder's id.
            const QString hint = model->index(row, 2).data(Qt::ToolTipRole).toString();
            QVERIFY2(!hint.contains(folderId), qPrintable(hint));
        }
        // The destinations must still match once every upload has finished.
        QVERIFY(TrvTest::waitUntil([&] { return queue.getFinishedItems().size() == files.size(); }, kWaitMs));
        QCOMPARE(shown(), destinations);
    }

private:
    static bool running(BFileTransferManager& queue, const QString& name)
    {
        // True only when the item exists and its status is running at this moment.
        MFileTransferItem* item = itemNamed(queue, name);
        return item && item->getStatus() == MFileTransferItem::StatusRunning;
    }
};

TRV_TEST_MAIN(TestTransferBar)
#include "tst_transferbar.moc"
