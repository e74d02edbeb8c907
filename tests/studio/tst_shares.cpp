// The share link page and its settings dialog, signed in as alice against the local
// service with "Team Space" active: rows, hover operations, menu, removal and every
// control of the dialog, each checked against the requests the service recorded.
#include "ACloudWorld.h"
#include "BSyncWorker.h"
#include "BZCloudManager.h"
#include "Dialogs/AWarningDialog.h"
#include "IDesktopPlatform.h"
#include "LocalServiceForClient.h"
#include "MWorkspace.h"
#include "Share/AShareExplorer.h"
#include "Share/AShareExplorerManager.h"
#include "Share/AShareModel.h"
#include "Share/AShareSettingDialog.h"
#include "Share/ZShareDetailView.h"
#include "TestMain.h"
#include "StudioSignIn.h"
#include "WaitUntil.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZDatePicker.h"
#include "Widgets/ZFadeWidget.h"
#include "Widgets/ZLabels.h"
#include "Widgets/ZMenu.h"
#include "Widgets/ZSysButtons.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <ctime>
#include <functional>
#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFileShareLink;
using TRVModel::MWeakFileShareLink;
using TRVModel::MWorkspace;
using TRVStudio::ACloudWorld;
using TRVStudio::AShareExplorer;
using TRVStudio::AShareModel;
using TRVStudio::AShareSettingDialog;
using TRVStudio::ZShareDetailView;
using LinkShared = QSharedPointer<MFileShareLink>;

namespace ls = corvela::localservice;

namespace {

// Result signals of the cloud manager as text signatures for QSignalSpy; Qt matches these against
// the declared signals, so the link types carry their full namespaces. The first argument of each
// is the success flag the tests read.
const char* const QuerySignal = SIGNAL(queryShareLinksFinished(bool, QString));
const char* const CreateSignal =
    SIGNAL(createShareLinkFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFileShareLink));
const char* const UpdateSignal =
    SIGNAL(updateShareLinkFinished(bool, QString, Brevik::Pav::TRVModel::MWeakFileShareLink));
const char* const RemoveSignal =
    SIGNAL(removeShareLinksFinished(bool, QString, QList<Brevik::Pav::TRVModel::MWeakFileShareLink>));

// Removal is a PUT to this path, carrying the tokens in the body's id field.
const std::string RemovePath = "/document/api/publicInfo/delete";

// Records the pages the client asks the browser to open; opens nothing.
class RecordingDesktop : public Platform::IDesktopPlatform
{
public:
    bool hasAssociatedApplication(const QString&) const override { return false; }
    FileHold fileHold(const QString&) const override { return FileHold::Unknown; }
    // Only appends the URL and reports success, so tests compare pages with the expected link and
    // no browser opens.
    bool openWebPage(const QUrl& url) const override
    {
        pages.append(url);
        return true;
    }
    // Mutable because openWebPage is const; tests read and clear it directly.
    mutable QList<QUrl> pages;
};

// Runs action on the first modal widget of type T once it is up, then closes it unless
// the action did.
template <typename T>
std::unique_ptr<QTimer> whenModal(std::function<void(T*)> action)
{
    // A modal dialog runs its own event loop and blocks the caller, so a 10 ms timer polls for the
    // active modal widget from inside that loop; the caller must keep the returned timer alive
    // until the blocking call returns, since destroying it stops the polling.
    auto timer = std::make_unique<QTimer>();
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, action] {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        // Stopped first: the action may spin the event loop itself, and the timer must not fire
        // into it again.
        raw->stop();
        // The action may close or delete the dialog, so the guard checks it still exists before
        // closing it.
        QPointer<T> guard(modal);
        action(modal);
        if (guard && guard->isVisible())
            guard->close();
    });
    raw->start(10);
    return timer;
}

QJsonObject bodyOf(const ls::RecordedRequest& request)
{
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

} // namespace

class SharesTest : public QObject
{
    Q_OBJECT
public:
    SharesTest()
    {
        // Eight hours east of UTC, no daylight saving: the end of a day differs from UTC's.
        qputenv("TZ", "CST-8");
        // tzset makes the C library take the new TZ; the constructor runs before initTestCase, so
        // every time conversion in the tests sees it.
        tzset();
    }

private:
    QTemporaryDir mDir;
    std::unique_ptr<ls::LocalService> mService;
    std::unique_ptr<ACloudWorld> mWorld;
    std::unique_ptr<QWidget> mWindow;
    // Owned by mWindow, which initTestCase makes its parent.
    AShareExplorer* mExplorer = nullptr;
    // Made active in initTestCase; tests that switch workspace switch back to it.
    MWorkspace* mTeam = nullptr;
    RecordingDesktop mDesktop;
    // Tokens of the three links the rows are checked against.
    QString mPlainToken;
    QString mProtectedToken;
    QString mExpiredToken;

    TRVController::BZCloudManager* cloud() const { return mWorld->getZCloudManager(); }
    AShareModel* model() const { return mExplorer->getManager()->getModel(); }
    ZShareDetailView* view() const { return mExplorer->getShareDetailView(); }

    std::vector<ls::RecordedRequest> requestsTo(const std::string& method, const std::string& prefix) const
    {
        // Filters the service's recorded requests by exact method and path prefix; rfind at
        // position 0 is a starts-with test.
        std::vector<ls::RecordedRequest> found;
        for (const ls::RecordedRequest& request : mService->requests()) {
            if (request.method == method && request.path.rfind(prefix, 0) == 0)
                found.push_back(request);
        }
        return found;
    }
    std::string sharesPath() const
    {
        // Update requests for the team workspace go as PUT to this path.
        return "/document/api/v2017/ws/" + mService->workspaceId("Team Space") + "/shares";
    }

    bool refresh()
    {
        // The spy exists before the refresh so an answer arriving during the call is not missed;
        // true when any answer, successful or not, arrives within 60000 ms.
        QSignalSpy answered(cloud(), QuerySignal);
        mExplorer->refreshShareLinks();
        return TrvTest::waitUntil([&] { return !answered.isEmpty(); }, 60000);
    }

    LinkShared linkWithToken(const QString& token) const
    {
        // Searches the workspace's own list rather than the model, so a link is found even when no
        // row shows it; null when absent.
        for (const LinkShared& link : mTeam->getShareLinks()) {
            if (link->getToken() == token)
                return link;
        }
        return {};
    }

    int rowOf(const QString& token) const
    {
        // Rows whose link is gone are skipped; -1 when no row matches.
        for (int row = 0; row < model()->rowCount(); ++row) {
            const LinkShared link = model()->shareLinkAt(model()->index(row, 0)).toStrongRef();
            if (link && link->getToken() == token)
                return row;
        }
        return -1;
    }

    // A new link for a sample file; empty when the service did not answer.
    QString createLink(const char* path)
    {
        QSignalSpy created(cloud(), CreateSignal);
        MFileShareLink link;
        link.setFileIds({QString::fromStdString(mService->idOfPath("Team Space", path))});
        cloud()->createShareLink(mTeam->getId(), link);
        if (!TrvTest::waitUntil([&] { return !created.isEmpty(); }, 60000) || !created.first().first().toBool())
            return {};
        // The created link is the weak link in the signal's third argument; empty is returned on
        // timeout, failure, or when that link is already gone.
        const LinkShared made = created.first().at(2).value<MWeakFileShareLink>().toStrongRef();
        return made ? made->getToken() : QString();
    }

    bool update(const LinkShared& link, const std::function<void(MFileShareLink&)>& change)
    {
        QSignalSpy updated(cloud(), UpdateSignal);
        // The change is made on a copy, and both the changed copy and the original go to the cloud
        // manager; true only for a successful answer within the wait.
        MFileShareLink copy;
        copy = *link;
        change(copy);
        cloud()->updateShareLink(mTeam->getId(), copy, link);
        return TrvTest::waitUntil([&] { return !updated.isEmpty(); }, 60000) && updated.first().first().toBool();
    }

    QModelIndexList rowsOf(const QStringList& tokens) const
    {
        QModelIndexList indexes;
        // A token with no row gives index(-1, 0), an invalid index.
        for (const QString& token : tokens)
            indexes << model()->index(rowOf(token), 0);
        return indexes;
    }

    void select(const QStringList& tokens)
    {
        // Cleared first so the selection is exactly the given rows; each index selects its whole
        // row.
        view()->selectionModel()->clearSelection();
        for (const QModelIndex& index : rowsOf(tokens))
            view()->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList popupTexts() const
    {
        // Collects every non-empty label text of the fade popups under the window, to compare the
        // messages a test caused.
        QStringList texts;
        for (auto* popup : mWindow->findChildren<TRVStudio::ZSimpleFadeInfoWidget*>()) {
            for (QLabel* label : popup->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    texts << label->text();
            }
        }
        return texts;
    }
    void clearPopups()
    {
        // Deletes every fade popup so texts from an earlier test are not counted.
        qDeleteAll(mWindow->findChildren<TRVStudio::ZFadeWidget*>());
    }

    // Removes the rows through the hover button, answering the confirmation with OK or not.
    void removeRows(const QStringList& tokens, bool confirm, const std::function<void()>& whileAsked = {})
    {
        // Indexes are taken before the confirmation opens; operation 0 cancels the share and asks
        // through a warning dialog, and whileAsked runs while that dialog is open, before it is
        // answered.
        const QModelIndexList indexes = rowsOf(tokens);
        auto watch = whenModal<TRVStudio::AWarningDialog>([&](TRVStudio::AWarningDialog* dialog) {
            if (whileAsked)
                whileAsked();
            if (confirm)
                dialog->accept();
            else
                dialog->reject();
        });
        mExplorer->getManager()->slotRequestOperation(0, indexes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        std::string error;
        // The service keeps its data below the temporary folder; a null result fails the run with
        // the error text.
        mService = TrvTest::startLocalServiceForClient(mDir.filePath("service"), &error);
        QVERIFY2(mService, error.c_str());
        ACloudWorld::setDataLocation(mDir.filePath("store"));
        TRVController::BSyncWorkerManger::setDefaultTimeLimit(120000);
        // Link views go to mDesktop, which records them.
        Platform::setDesktopPlatform(&mDesktop);

        mWorld = std::make_unique<ACloudWorld>();
        // signIn returns 0 on success.
        QCOMPARE(TrvTest::signIn(*mWorld, ls::Sample::user1, ls::Sample::user1Password), 0);
        mTeam = cloud()->getWorkspaceById(QString::fromStdString(mService->workspaceId("Team Space")));
        QVERIFY(mTeam);
        cloud()->setActiveWorkspace(mTeam);

        mWindow = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(mWindow.get());
        // The explorer gets the world and mWindow; mWindow becomes its parent and owns it.
        mExplorer = new AShareExplorer(mWorld.get(), mWindow.get(), mWindow.get());
        layout->addWidget(mExplorer);
        mWindow->resize(1000, 500);
        // The tester checks every model change for consistency for the rest of the run and is
        // parented to the explorer, so it is deleted with it.
        new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest, mExplorer);
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));

        // The sample link, one with a password and one past its expiry.
        QVERIFY(refresh());
        // Before any link is made the sample link is the only row; its token is kept as the plain
        // one.
        QCOMPARE(model()->rowCount(), 1);
        mPlainToken = linkWithToken(mTeam->getShareLinks().first()->getToken())->getToken();
        mProtectedToken = createLink("/Drawings/site.png");
        mExpiredToken = createLink("/Drawings/floor-plan.dwg");
        QVERIFY(!mProtectedToken.isEmpty() && !mExpiredToken.isEmpty());
        // Encrypting the link makes it carry a password, which the row and dialog checks below
        // rely on.
        QVERIFY(update(linkWithToken(mProtectedToken), [](MFileShareLink& l) { l.setEncrypt(true); }));
        QVERIFY(update(linkWithToken(mExpiredToken), [](MFileShareLink& l) {
            // Expiry one day (86400000 ms) before now, so this link shows as expired.
            l.setExpireTime(QDateTime::currentMSecsSinceEpoch() - 86400000);
        }));
        // A second refresh makes the model show all three links with their changes.
        QVERIFY(refresh());
    }

    void init()
    {
        // Faults, recorded requests, opened pages and popups are cleared so every test sees only
        // what it caused.
        mService->clearFaults();
        mService->clearRequests();
        mDesktop.pages.clear();
        clearPopups();
    }

    void cleanupTestCase()
    {
        // Teardown order: the desktop hook goes, then the window with the explorer that was given
        // the world, then the world, then the service it talks to.
        Platform::setDesktopPlatform(nullptr);
        mWindow.reset();
        mWorld.reset();
        mService.reset();
    }

    // The model on its own: order, removal by identity and refresh of rows it holds.
    void modelOrderAndRemoval()
    {
        // Each link's title equals its token, so a row's display text names its link.
        auto make = [](const char* token, qint64 created, bool encrypt) {
            LinkShared link(new MFileShareLink);
            link->setToken(token);
            link->setTitle(token);
            link->setCreateTime(created);
            link->setEncrypt(encrypt);
            return link;
        };
        // Equal times keep the given order; an encrypted link without a password shows "".
        const QList<LinkShared> links{make("old", 1000, false), make("first", 2000, true), make("second", 2000, false)};
        AShareModel local;
        QAbstractItemModelTester tester(&local, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Rows are newest first by creation time: first and second share 2000 and keep their given
        // order, then old at 1000.
        local.setShareLinks("ws", links);
        QCOMPARE(local.workspaceId(), QString("ws"));
        QStringList order;
        for (int row = 0; row < local.rowCount(); ++row)
            order << local.index(row, 0).data().toString();
        QCOMPARE(order, (QStringList{"first", "second", "old"}));
        // Column 1 shows the password: empty for the encrypted link that has none, the placeholder
        // text for an unencrypted link.
        QCOMPARE(local.index(0, 1).data().toString(), QString());
        QCOMPARE(local.index(1, 1).data().toString(), QString::fromUtf8("未设置"));
        // Any cell of a row names the row's link.
        QCOMPARE(local.shareLinkAt(local.index(2, 5)).toStrongRef(), links.at(0));
        QVERIFY(local.shareLinkAt(QModelIndex()).isNull());

        // Listed twice: one row goes. A link that is gone is skipped.
        LinkShared gone = make("gone", 3000, false);
        // A weak pointer whose last strong reference is dropped next, so it is already expired
        // when passed in.
        const MWeakFileShareLink goneWeak = gone;
        gone.reset();
        // first is listed twice yet removes one row, and the expired weak link matches nothing;
        // second then old remain.
        local.removeShareLinks({links.at(1), links.at(1), goneWeak});
        QCOMPARE(local.rowCount(), 2);
        QCOMPARE(local.index(0, 0).data().toString(), QString("second"));

        // Row 1 now holds old; refreshRow makes column 4 show the new view count, and an
        // out-of-range row is ignored without changing the row count.
        links.at(0)->setViewTimes(7);
        local.refreshRow(local.index(1, 0));
        QCOMPARE(local.index(1, 4).data().toString(), QString("7"));
        local.refreshRow(local.index(5, 0));
        QCOMPARE(local.rowCount(), 2);
    }

    void delegateOperations_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("tip");
        QTest::newRow("cancel share") << 0 << "share_delete" << QString::fromUtf8("取消分享");
        QTest::newRow("settings") << 1 << "share_setting" << QString::fromUtf8("分享设置");
        QTest::newRow("copy") << 2 << "share_copy" << QString::fromUtf8("复制链接");
        QTest::newRow("view") << 3 << "share_view" << QString::fromUtf8("查看链接");
        QTest::newRow("none") << 4 << "" << "";
    }
    // The delegate has four hover operations, 0 to 3; operation 4 is past the end and gives an
    // empty tip and null images, while each other loads its image from the share resource folder
    // with a distinct _hover variant.
    void delegateOperations()
    {
        QFETCH(int, operation);
        QFETCH(QString, image);
        QFETCH(QString, tip);
        ZShareDetailView table;
        auto* delegate = qobject_cast<TRVStudio::ZShareDetailItemDelegate*>(table.itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->operationCount(), 4);
        QCOMPARE(delegate->operationToolTip(operation), tip);
        // Enabled even for an invalid index.
        QVERIFY(delegate->isOperationEnabled(operation, QModelIndex()));
        const QString folder = QStringLiteral(":/TRVStudio/Resources/Images/Main/Share/");
        const QImage normal = delegate->operationImage(operation, QModelIndex(), false);
        const QImage hovered = delegate->operationImage(operation, QModelIndex(), true);
        if (image.isEmpty()) {
            QVERIFY(normal.isNull() && hovered.isNull());
            return;
        }
        QCOMPARE(normal, QImage(folder + image + ".png"));
        QCOMPARE(hovered, QImage(folder + image + "_hover.png"));
        QVERIFY(normal != hovered);
    }

    void rowsShowTheLinks_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("unprotected") << 0;
        QTest::newRow("protected") << 1;
        QTest::newRow("expired") << 2;
    }
    void rowsShowTheLinks()
    {
        // Checks every displayed column of the three links made in initTestCase.
        QFETCH(int, which);
        const QString token = QStringList{mPlainToken, mProtectedToken, mExpiredToken}.at(which);
        const LinkShared link = linkWithToken(token);
        QVERIFY(link);
        const int row = rowOf(token);
        QVERIFY(row >= 0);
        auto cell = [&](int column) { return model()->index(row, column).data().toString(); };

        const QString title = cell(0);
        QCOMPARE(title, link->getTitleWithExpireStatus());
        // Only the expired link's title gains an expiry mark, so the cell differs from the plain
        // title just in that row.
        QCOMPARE(title != link->getTitle(), which == 2);
        if (which == 1) {
            QVERIFY(!link->getPassword().isEmpty());
            QCOMPARE(cell(1), link->getPassword());
        } else {
            QCOMPARE(cell(1), QString::fromUtf8("未设置"));
        }
        // Creation time is shown in local time, here the zone eight hours east of UTC set in the
        // constructor.
        QCOMPARE(cell(3), QDateTime::fromMSecsSinceEpoch(link->getCreateTime()).toString("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(cell(4), QString::number(link->getViewTimes()));
        QCOMPARE(model()->index(row, 1).data(Qt::ToolTipRole).toString(), cell(1));
        QVERIFY(!model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    void rowsAreNewestFirst()
    {
        // Tests run in declaration order, so at this point the model holds exactly the three links
        // from initTestCase.
        QCOMPARE(model()->rowCount(), 3);
        qint64 previous = std::numeric_limits<qint64>::max();
        for (int row = 0; row < model()->rowCount(); ++row) {
            const LinkShared link = model()->shareLinkAt(model()->index(row, 3)).toStrongRef();
            QVERIFY(link);
            QVERIFY(link->getCreateTime() <= previous);
            previous = link->getCreateTime();
        }
        // The sample link is an hour older than the two made here.
        QCOMPARE(rowOf(mPlainToken), 2);
    }

    void hoverOperationsOnOneRow()
    {
        // Operation numbers follow the delegate: 3 views, 2 copies, 1 opens settings, 0 cancels
        // the share, 4 is none.
        const LinkShared link = linkWithToken(mProtectedToken);
        const QModelIndexList one = rowsOf({mProtectedToken});
        auto* manager = mExplorer->getManager();

        // View opens the link's HTTPS address through the desktop platform.
        manager->slotRequestOperation(3, one);
        QCOMPARE(mDesktop.pages, QList<QUrl>{QUrl(link->getUrl())});
        QCOMPARE(QUrl(link->getUrl()).scheme(), QString("https"));

        QSignalSpy warned(mExplorer, SIGNAL(warningTriggered(QString, int)));
        QApplication::clipboard()->clear();
        // Copy puts the address on the clipboard and raises one warning carrying the copied text
        // and level 0.
        manager->slotRequestOperation(2, one);
        QCOMPARE(QApplication::clipboard()->text(), link->getUrl());
        QCOMPARE(warned.count(), 1);
        QCOMPARE(warned.first().at(0).toString(), QString::fromUtf8("链接地址已复制"));
        QCOMPARE(warned.first().at(1).toInt(), 0);

        bool sawDialog = false;
        {
            // The settings dialog's address field starts with the URL; OK closes it.
            auto watch = whenModal<AShareSettingDialog>([&](AShareSettingDialog* dialog) {
                sawDialog = dialog->findChild<QLineEdit*>("linkLineEdit")->text().startsWith(link->getUrl());
                dialog->findChild<QPushButton*>("okButton")->click();
            });
            manager->slotRequestOperation(1, one);
        }
        QVERIFY(sawDialog);

        bool asked = false;
        {
            // Cancel share asks first, and rejecting must send no removal.
            auto watch = whenModal<TRVStudio::AWarningDialog>([&](TRVStudio::AWarningDialog* dialog) {
                asked = true;
                dialog->reject();
            });
            manager->slotRequestOperation(0, one);
        }
        QVERIFY(asked);

        // Operation 4 does nothing: no page, no warning, and the checks below show no removal or
        // update request went out.
        manager->slotRequestOperation(4, one);
        QCOMPARE(mDesktop.pages.size(), 1);
        QCOMPARE(warned.count(), 1);
        QVERIFY(requestsTo("PUT", RemovePath).empty());
        QVERIFY(requestsTo("PUT", sharesPath()).empty());
    }

    void singleRowOperationsIgnoreTwoRows()
    {
        // View, copy and settings need exactly one row: given two they do nothing, and any dialog
        // that opens fails the test.
        QSignalSpy warned(mExplorer, SIGNAL(warningTriggered(QString, int)));
        const QModelIndexList two = rowsOf({mProtectedToken, mPlainToken});
        auto watch = whenModal<QDialog>([](QDialog*) { QFAIL("no dialog expected"); });
        for (int operation : {1, 2, 3})
            mExplorer->getManager()->slotRequestOperation(operation, two);
        QVERIFY(mDesktop.pages.isEmpty());
        QVERIFY(warned.isEmpty());
    }

    void contextMenuEntries_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("one row") << QStringList{mProtectedToken};
        QTest::newRow("two rows") << QStringList{mProtectedToken, mPlainToken};
    }
    void contextMenuEntries()
    {
        QFETCH(QStringList, selected);
        select(selected);
        QVERIFY(mExplorer->findChild<QPushButton*>("deleteShareButton")->isEnabled());
        QStringList entries;
        QList<bool> enabled;
        QTimer timer;
        // The menu's exec blocks, so the timer reads the active popup from inside its loop,
        // records each non-separator action and closes the menu so exec returns.
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<TRVStudio::ZMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            timer.stop();
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                entries << action->text();
                enabled << action->isEnabled();
            }
            menu->close();
        });
        timer.start(10);
        mExplorer->getManager()->slotRequestContextMenu();
        QCOMPARE(entries, (QStringList{QString::fromUtf8("查看链接"), QString::fromUtf8("复制链接"),
                                       QString::fromUtf8("分享设置"), QString::fromUtf8("取消分享")}));
        // View, copy and settings are enabled only for a single row; cancel share works on any
        // selection.
        const bool single = selected.size() == 1;
        QCOMPARE(enabled, (QList<bool>{single, single, single, true}));
    }

    void removeButtonFollowsSelection()
    {
        // With nothing selected the remove button is disabled and one row enables it; the
        // selection is cleared again so later tests start without one.
        select({});
        QVERIFY(!mExplorer->findChild<QPushButton*>("deleteShareButton")->isEnabled());
        // No selection: no menu (a menu would block here).
        mExplorer->getManager()->slotRequestContextMenu();
        select({mPlainToken});
        QVERIFY(mExplorer->findChild<QPushButton*>("deleteShareButton")->isEnabled());
        select({});
    }

    // Rows run in order against the same link, and each puts download, transfer and expiry back
    // but not the password, so after "password on" the date rows run on an encrypted link until
    // "password off".
    void dialogSendsEachChange_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("days"); // for the date: days from today, -1 cleared
        QTest::newRow("download off") << "downloadCheckBox" << 0;
        QTest::newRow("transfer on") << "transferCheckBox" << 0;
        QTest::newRow("password on") << "passwordCheckBox" << 0;
        QTest::newRow("date today") << "expireTimeEdit" << 0;
        QTest::newRow("date later") << "expireTimeEdit" << 30;
        QTest::newRow("date cleared") << "expireTimeEdit" << -1;
        QTest::newRow("password off") << "passwordCheckBox" << 0;
    }
    void dialogSendsEachChange()
    {
        QFETCH(QString, control);
        QFETCH(int, days);
        const LinkShared link = linkWithToken(mPlainToken);
        QVERIFY(link);
        AShareSettingDialog dialog(mWorld.get(), link, mWindow.get());
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("分享链接"));
        dialog.show();
        auto* copyButton = dialog.findChild<QPushButton*>("copyLinkButton");
        // Copying first shows the copied label, so the password rows can check it is hidden again.
        copyButton->click();
        QVERIFY(dialog.findChild<QLabel*>("linkCopiedLabel")->isVisible());

        QSignalSpy updated(cloud(), UpdateSignal);
        qint64 expiry = 0;
        if (control == "expireTimeEdit") {
            // A picked date means 23:59:59 local time on that day; days -1 gives an invalid date,
            // which clears the expiry and leaves expiry at 0.
            const QDate date = days < 0 ? QDate() : QDate::currentDate().addDays(days);
            if (date.isValid())
                expiry = QDateTime(date, QTime(23, 59, 59)).toMSecsSinceEpoch();
            // Invokes the picker's datePicked by name, as if the user had chosen the date.
            QVERIFY(QMetaObject::invokeMethod(dialog.findChild<TRVStudio::ZDatePicker*>(control), "datePicked",
                                              Q_ARG(QDate, date)));
        } else {
            dialog.findChild<QCheckBox*>(control)->click();
        }
        QVERIFY(TrvTest::waitUntil([&] { return !updated.isEmpty(); }, 60000));
        QVERIFY(updated.first().first().toBool());

        const auto sent = requestsTo("PUT", sharesPath());
        // Exactly one update PUT per control change.
        QCOMPARE(int(sent.size()), 1);
        const QJsonObject body = bodyOf(sent.front());
        QCOMPARE(body.value("token").toString(), mPlainToken);
        QStringList rights;
        for (const QJsonValue& v : body.value("privilegeList").toArray())
            rights << v.toString();
        // Download stays granted unless its box was clicked off; transfer is granted only when its
        // box was clicked on.
        QCOMPARE(rights.contains("download"), control != "downloadCheckBox");
        QCOMPARE(rights.contains("transfer"), control == "transferCheckBox");
        const bool encrypted = link->getEncrypt();
        // The password field carries the link's encryption as the text "true" or "false", read
        // after the answer has updated the link.
        QCOMPARE(body.value("password").toString(), QString(encrypted ? "true" : "false"));
        if (control == "expireTimeEdit") {
            // expireTime is present only when a date is set, as milliseconds in text: with TZ
            // eight hours east, a date's 23:59:59 is 15:59:59 UTC that day.
            QCOMPARE(body.contains("expireTime"), expiry > 0);
            if (expiry > 0)
                QCOMPARE(body.value("expireTime").toString(), QString::number(expiry));
        }

        // The form mirrors the answer.
        QCOMPARE(link->getExpireTime(), control == "expireTimeEdit" ? expiry : link->getExpireTime());
        // The form mirrors the answered link: encryption adds the password to the address and the
        // copy button's text, and the expiry hint shows only while no expiry is set.
        const QString address = dialog.findChild<QLineEdit*>("linkLineEdit")->text();
        QCOMPARE(address, encrypted ? link->getUrl() + QString::fromUtf8(" (访问密码：%1)").arg(link->getPassword())
                                    : link->getUrl());
        QCOMPARE(copyButton->text(), QString::fromUtf8(encrypted ? "复制链接和密码" : "复制链接"));
        QCOMPARE(dialog.findChild<QLineEdit*>("passwordLineEdit")->isVisible(), encrypted);
        QCOMPARE(dialog.findChild<QCheckBox*>("passwordCheckBox")->isChecked(), encrypted);
        QCOMPARE(dialog.findChild<QLabel*>("expireTimeInfoLabel")->isVisible(), link->getExpireTime() <= 0);
        QCOMPARE(dialog.findChild<TRVStudio::ZDatePicker*>("expireTimeEdit")->getDate().isValid(), link->getExpireTime() > 0);
        // Toggling the password changes the address, so the earlier copied mark is hidden.
        if (control == "passwordCheckBox")
            QVERIFY(!dialog.findChild<QLabel*>("linkCopiedLabel")->isVisible());

        // Put the link back for the next row.
        QVERIFY(update(link, [](MFileShareLink& l) {
            l.addPrivilege(MFileShareLink::PrivilegeDownload);
            l.removePrivilege(MFileShareLink::PrivilegeTransfer);
            l.setExpireTime(0);
        }));
        // The restore is a second PUT, so two are now recorded.
        QCOMPARE(int(requestsTo("PUT", sharesPath()).size()), 2);
    }

    void dialogCopiesAndViewsTheAddress()
    {
        // On the protected link, copy takes the address with the password suffix and the view
        // label opens the bare URL; neither sends an update.
        const LinkShared link = linkWithToken(mProtectedToken);
        AShareSettingDialog dialog(mWorld.get(), link, mWindow.get());
        dialog.show();
        QCOMPARE(dialog.getTitle(), QString::fromUtf8("分享链接"));
        QApplication::clipboard()->clear();
        dialog.findChild<QPushButton*>("copyLinkButton")->click();
        QCOMPARE(QApplication::clipboard()->text(),
                 link->getUrl() + QString::fromUtf8(" (访问密码：%1)").arg(link->getPassword()));
        QVERIFY(dialog.findChild<QWidget*>("linkCopiedIcon")->isVisible());
        QTest::mouseClick(dialog.findChild<TRVStudio::ZLinkLabel*>("viewLinkLabel"), Qt::LeftButton);
        QCOMPARE(mDesktop.pages, QList<QUrl>{QUrl(link->getUrl())});
        QVERIFY(requestsTo("PUT", sharesPath()).empty());
    }

    void dialogFailedUpdateRestoresTheForm()
    {
        const LinkShared link = linkWithToken(mProtectedToken);
        const QString password = link->getPassword();
        AShareSettingDialog dialog(mWorld.get(), link, mWindow.get());
        dialog.show();
        // Every PUT to the shares path answers 500 until init clears the fault.
        ls::Fault fault;
        fault.status = 500;
        fault.body = R"({"error":"down"})";
        mService->addFault("PUT", sharesPath(), fault);

        QSignalSpy updated(cloud(), UpdateSignal);
        auto* box = dialog.findChild<QCheckBox*>("passwordCheckBox");
        // Every toggle of the box sends an update: only the click may toggle it.
        QSignalSpy toggled(box, SIGNAL(toggled(bool)));
        // Unchecked at once by the click, then checked again when the failed answer arrives.
        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(TrvTest::waitUntil([&] { return !updated.isEmpty(); }, 60000));
        QVERIFY(!updated.first().first().toBool());
        QVERIFY(box->isChecked());
        // One toggle only: the box was put back without emitting toggled, so no second update went
        // out.
        QCOMPARE(toggled.count(), 1);
        // The password field shows the link's password again.
        QCOMPARE(dialog.findChild<QLineEdit*>("passwordLineEdit")->text(), password);
        // One request only.
        QVERIFY(refresh());
        // After a refresh round trip still one PUT and one update answer, and the link keeps its
        // password.
        QCOMPARE(int(requestsTo("PUT", sharesPath()).size()), 1);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(link->getPassword(), password);
    }

    void dialogCancelShareAsksInline()
    {
        const QString token = createLink("/Drawings/site.png");
        QVERIFY(!token.isEmpty());
        const LinkShared link = linkWithToken(token);
        AShareSettingDialog dialog(mWorld.get(), link, mWindow.get());
        dialog.show();
        auto* label = dialog.findChild<TRVStudio::ZLinkLabel*>("removeShareLabel");
        // Cancel share in the dialog asks inline rather than through a modal: the container
        // appears on the label's click, and its cancel button hides it without sending anything.
        auto* confirm = dialog.findChild<QWidget*>("removeShareContainer");
        QVERIFY(!confirm->isVisible());
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(confirm->isVisible());
        dialog.findChild<QPushButton*>("removeShareCancelButton")->click();
        QVERIFY(!confirm->isVisible());
        QVERIFY(requestsTo("PUT", RemovePath).empty());

        QSignalSpy removed(cloud(), RemoveSignal);
        QTest::mouseClick(label, Qt::LeftButton);
        // OK accepts and hides the dialog, then one removal PUT names the link's token as id.
        dialog.findChild<QPushButton*>("removeShareOkButton")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        const auto sent = requestsTo("PUT", RemovePath);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(bodyOf(sent.front()).value("id").toString(), token);
    }

    void dialogForAGoneLinkStillCloses()
    {
        // The dialog keeps only a weak link; once its last strong reference is dropped, the next
        // query answer disables the controls, and both the OK and the system close button still
        // close it.
        for (const char* closer : {"okButton", "sysCloseButton"}) {
            LinkShared link(new MFileShareLink);
            link->setUrl("https://example.invalid/x");
            AShareSettingDialog dialog(mWorld.get(), link, mWindow.get());
            link.reset();
            dialog.show();
            // Gone while it runs: the next answer the dialog hears disables it.
            QVERIFY(refresh());
            QVERIFY(!dialog.findChild<QCheckBox*>("downloadCheckBox")->isEnabled());
            QVERIFY(!dialog.findChild<QPushButton*>("copyLinkButton")->isEnabled());
            dialog.findChild<QPushButton*>(closer)->click();
            QVERIFY(!dialog.isVisible());
        }
        // A null weak link disables the controls from the start, and nothing may send an update.
        AShareSettingDialog dead(mWorld.get(), MWeakFileShareLink(), mWindow.get());
        dead.show();
        QVERIFY(!dead.findChild<QCheckBox*>("passwordCheckBox")->isEnabled());
        dead.findChild<QPushButton*>("okButton")->click();
        QVERIFY(!dead.isVisible());
        QVERIFY(requestsTo("PUT", sharesPath()).empty());
    }

    void removalDeclinedSendsNothing()
    {
        // Both ways to remove, the toolbar button on a selection and the hover operation, ask
        // first; rejecting either sends nothing and keeps the row.
        QVERIFY(refresh());
        select({mExpiredToken});
        bool asked = false;
        {
            auto watch = whenModal<TRVStudio::AWarningDialog>([&](TRVStudio::AWarningDialog* dialog) {
                asked = true;
                dialog->reject();
            });
            mExplorer->findChild<QPushButton*>("deleteShareButton")->click();
        }
        QVERIFY(asked);
        select({});
        removeRows({mExpiredToken}, false);
        QVERIFY(requestsTo("PUT", RemovePath).empty());
        QVERIFY(rowOf(mExpiredToken) >= 0);
    }

    void removalFailureKeepsRows()
    {
        ls::Fault fault;
        fault.status = 500;
        fault.body = R"({"error":"down"})";
        // The removal PUT fails with 500, so the failure popup shows and the row stays.
        mService->addFault("PUT", RemovePath, fault);
        QSignalSpy removed(cloud(), RemoveSignal);
        removeRows({mExpiredToken}, true);
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        QCOMPARE(popupTexts(), QStringList{QString::fromUtf8("取消分享失败")});
        QVERIFY(rowOf(mExpiredToken) >= 0);
    }

    void removalWhileHiddenShowsNothing()
    {
        // Removed while the page is hidden: no popup appears afterwards, and the row count drops
        // only after a refresh.
        const QString token = createLink("/Drawings/site.png");
        QVERIFY(refresh());
        QVERIFY(rowOf(token) >= 0);
        const int before = model()->rowCount();
        QSignalSpy removed(cloud(), RemoveSignal);
        removeRows({token}, true);
        // Hidden after the confirmation returns but before the removal answer arrives.
        mExplorer->hide();
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        QVERIFY(removed.first().first().toBool());
        mExplorer->show();
        QVERIFY(popupTexts().isEmpty());
        // The row stays (its link is gone) until the page is refreshed.
        QCOMPARE(model()->rowCount(), before);
        QVERIFY(refresh());
        QCOMPARE(model()->rowCount(), before - 1);
    }

    void removalForAnotherWorkspaceOnlyTellsIt()
    {
        QVERIFY(refresh());
        const int before = model()->rowCount();
        // Calls the finished slot directly with a workspace id the page does not show: no row is
        // removed, yet the success text still appears.
        mExplorer->getManager()->slotRemoveShareLinksFinished(true, "another-workspace",
                                                              {linkWithToken(mExpiredToken)});
        QCOMPARE(model()->rowCount(), before);
        QCOMPARE(popupTexts(), QStringList{QString::fromUtf8("已经取消该分享")});
    }

    void removalOfOneRow()
    {
        // A successful removal drops the row, reports the new count through fileNumberChanged and
        // shows the success text.
        QVERIFY(refresh());
        QSignalSpy removed(cloud(), RemoveSignal);
        QSignalSpy counted(mExplorer, SIGNAL(fileNumberChanged(int)));
        const int before = model()->rowCount();
        removeRows({mExpiredToken}, true);
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        QVERIFY(removed.first().first().toBool());
        const auto sent = requestsTo("PUT", RemovePath);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(bodyOf(sent.front()).value("id").toString(), mExpiredToken);
        QCOMPARE(model()->rowCount(), before - 1);
        QCOMPARE(counted.last().first().toInt(), before - 1);
        QCOMPARE(popupTexts(), QStringList{QString::fromUtf8("已经取消该分享")});
    }

    // Two rows go out as one request naming both tokens. The local service knows no such
    // joined name and refuses it: the failure is shown and both rows stay.
    void removalOfTwoRowsIsOneRequest()
    {
        QVERIFY(refresh());
        const QString newer = createLink("/Drawings/site.png");
        QVERIFY(refresh());
        QSignalSpy removed(cloud(), RemoveSignal);
        const int before = model()->rowCount();
        // newer and mProtectedToken go in that order, and the body's id joins them with a comma.
        removeRows({newer, mProtectedToken}, true);
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        const auto sent = requestsTo("PUT", RemovePath);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(bodyOf(sent.front()).value("id").toString(), newer + "," + mProtectedToken);
        QVERIFY(!removed.first().first().toBool());
        QCOMPARE(popupTexts(), QStringList{QString::fromUtf8("取消分享失败")});
        QCOMPARE(model()->rowCount(), before);
        QVERIFY(rowOf(newer) >= 0 && rowOf(mProtectedToken) >= 0);
    }

    void removalTakesTheChosenLinkBeforeTheListChanges()
    {
        // The removal must name the link the row showed when chosen, even though a newer link
        // holds that row by the time the confirmation is accepted.
        QVERIFY(refresh());
        // The newest link, in row 0 at this moment.
        const QString chosen = model()->shareLinkAt(model()->index(0, 0)).toStrongRef()->getToken();
        QString newer;
        QSignalSpy removed(cloud(), RemoveSignal);
        // While the confirmation is open a newer link arrives and takes the first row.
        removeRows({chosen}, true, [&] {
            newer = createLink("/Drawings/floor-plan.dwg");
            QVERIFY(refresh());
            QCOMPARE(rowOf(newer), 0);
        });
        QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
        const auto sent = requestsTo("PUT", RemovePath);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(bodyOf(sent.front()).value("id").toString(), chosen);
        QVERIFY(refresh());
        QVERIFY(rowOf(newer) >= 0);
        QCOMPARE(rowOf(chosen), -1);
    }

    // The settings dialog's loop may shrink the list: the link's own row is refreshed
    // afterwards, found anew, and no other row is touched.
    void settingsRefreshTheLinksRowFoundAnew()
    {
        const QString target = createLink("/Drawings/floor-plan.dwg");
        const QString top = createLink("/Drawings/site.png");
        QVERIFY(refresh());
        QCOMPARE(rowOf(top), 0);
        const int targetRow = rowOf(target);
        QVERIFY(targetRow > 0);
        // Column 1 of the target's row, which sits below top, so removing top moves it up by one.
        const QModelIndexList chosen{model()->index(targetRow, 1)};
        const int rowsBefore = model()->rowCount();
        {
            auto watch = whenModal<AShareSettingDialog>([&](AShareSettingDialog* dialog) {
                // A row above goes away, then the password is switched on.
                QSignalSpy removed(cloud(), RemoveSignal);
                // Removing top inside the dialog's loop shrinks the list above the target.
                cloud()->removeShareLinks(mTeam->getId(), {linkWithToken(top)});
                QVERIFY(TrvTest::waitUntil([&] { return !removed.isEmpty(); }, 60000));
                QSignalSpy updated(cloud(), UpdateSignal);
                dialog->findChild<QCheckBox*>("passwordCheckBox")->click();
                QVERIFY(TrvTest::waitUntil([&] { return !updated.isEmpty(); }, 60000));
                dialog->findChild<QPushButton*>("okButton")->click();
            });
            mExplorer->getManager()->slotRequestOperation(1, chosen);
        }
        // After the dialog top is gone, the target's row, found again by token, shows its new
        // password, and every other row shows the model's password text for its own link.
        QCOMPARE(model()->rowCount(), rowsBefore - 1);
        QCOMPARE(rowOf(top), -1);
        const LinkShared link = linkWithToken(target);
        QVERIFY(link && link->getEncrypt());
        const int row = rowOf(target);
        QCOMPARE(model()->index(row, 1).data().toString(), link->getPassword());
        for (int other = 0; other < model()->rowCount(); ++other) {
            if (other == row)
                continue;
            const LinkShared each = model()->shareLinkAt(model()->index(other, 0)).toStrongRef();
            if (each)
                QCOMPARE(model()->index(other, 1).data().toString(), AShareModel::passwordText(*each));
        }
    }

    // Switching to the personal workspace while the page is shown queries it and shows no rows;
    // switching back while hidden sends no query to the team's public list and leaves the model
    // empty until the page is shown and refreshed.
    void workspaceChangeRefreshesOnlyAVisiblePage()
    {
        MWorkspace* personal = nullptr;
        // Found by name among the signed-in user's workspaces.
        for (MWorkspace* each : *cloud()->getWorkspaces()) {
            if (each->getName() == QLatin1String("Alice Personal"))
                personal = each;
        }
        QVERIFY(personal);
        QSignalSpy answered(cloud(), QuerySignal);
        cloud()->setActiveWorkspace(personal);
        QVERIFY(TrvTest::waitUntil([&] { return !answered.isEmpty(); }, 60000));
        QCOMPARE(model()->rowCount(), 0);

        mExplorer->hide();
        mService->clearRequests();
        cloud()->setActiveWorkspace(mTeam);
        // Lets any queued query go out before the request list is checked.
        QCoreApplication::processEvents();
        QVERIFY(requestsTo("GET", "/document/api/ws/" + mService->workspaceId("Team Space") + "/public").empty());
        QCOMPARE(model()->rowCount(), 0);
        mExplorer->show();
        QVERIFY(refresh());
        QVERIFY(model()->rowCount() > 0);
    }

    void noWorkspaceEmptiesTheList()
    {
        // No active workspace empties the model at once, and a refresh then sends no query; making
        // the team active again brings the rows back.
        cloud()->setActiveWorkspace(nullptr);
        QCOMPARE(model()->rowCount(), 0);
        mService->clearRequests();
        mExplorer->refreshShareLinks();
        QCoreApplication::processEvents();
        QVERIFY(requestsTo("GET", "/document/api/ws/" + mService->workspaceId("Team Space") + "/public").empty());
        cloud()->setActiveWorkspace(mTeam);
        QVERIFY(refresh());
        QVERIFY(model()->rowCount() > 0);
    }
};

TRV_TEST_MAIN(SharesTest)
#include "tst_shares.moc"
