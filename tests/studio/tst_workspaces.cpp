// The workspace switcher against the local service: rows and requests after a login,
// the storage bar, the drop-down's size, switching (refused when disabled, a no-op on
// the active workspace, refused with a notice when expired), a cleared workspace, a
// list refresh under an open drop-down, and the two web links.
#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "CloudFixture.h"
#include "CommandStandIn.h"
#include "MWorkspace.h"
#include "MWorkspaceQuota.h"
#include "TestMain.h"
#include "WaitUntil.h"
#include "WidgetTestTools.h"
#include "Widgets/ZLabels.h"
#include "Workspace/AWorkspaceButton.h"
#include "Workspace/AWorkspaceManager.h"
#include "Workspace/WorkspaceQuotaBar.h"
#include "Workspace/ZWorkspaceContainer.h"
#include "Workspace/ZWorkspaceItemDelegate.h"
#include "Workspace/ZWorkspaceListView.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

using namespace Brevik::Pav;
using TRVModel::MWorkspace;
using TRVModel::MWorkspaceQuota;
using TRVStudio::ACloudWorld;
using TRVStudio::AWorkspaceButton;
using TRVStudio::WorkspaceQuotaBar;
using TRVStudio::ZWorkspaceItemDelegate;
using TrvTest::waitUntil;
namespace ls = corvela::localservice;

namespace {

// Upper bound in milliseconds for each wait on the local service.
const int kWait = 60000;
// The workspace button's background; pixel checks treat any other colour inside a rectangle as
// something drawn.
const QColor kBackground(QStringLiteral("#1B5BA2"));

// Builds a canned reply for addFault: the status and body to send, and times as given; the one-off
// list replies pass 1, while the expiry test keeps the default because sign-in reads that quota
// again during settle().
ls::Fault answer(int status, const QByteArray& body, int times = -1)
{
    ls::Fault fault;
    fault.status = status;
    fault.body = body.toStdString();
    fault.times = times;
    return fault;
}

// A list reply in the service's envelope, code 0 with the workspaces under data; each name is
// Space plus the first six characters of the id, so extra-workspace-0 shows as Space extra-.
QByteArray workspaceList(const QStringList& ids)
{
    QJsonArray data;
    for (const QString& id : ids)
        data.append(QJsonObject{{"id", id}, {"name", QStringLiteral("Space ") + id.left(6)}, {"permanent", false}});
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson(QJsonDocument::Compact);
}

} // namespace

class WorkspacesTest : public QObject
{
    Q_OBJECT

private:
    CloudTest::ServiceFixture mFixture;
    QTemporaryDir mBin;
    std::unique_ptr<TrvTest::CommandStandIn> mBrowser;
    std::unique_ptr<ACloudWorld> mWorld;
    std::unique_ptr<QWidget> mTop;
    // Child of mTop and destroyed with it; cleanup only clears this pointer.
    AWorkspaceButton* mButton = nullptr;
    // Spies on queryAllWorkspaceFinished; each entry's first argument says whether that list
    // succeeded.
    std::unique_ptr<QSignalSpy> mLists;
    // The ids the cloud manager activated, in order (empty: none).
    QStringList mActivated;
    // How many successful lists named each workspace id.
    QMap<QString, int> mListed;

    TRVController::BZCloudManager* manager() const { return mWorld->getZCloudManager(); }
    QStandardItemModel* model() const { return mButton->getManager()->getModel(); }

    // Counts requests recorded since the last clearRequests whose path equals the given one
    // exactly; requestsUnder below counts by prefix instead.
    int requestsTo(const QString& path) const
    {
        int n = 0;
        for (const ls::RecordedRequest& r : mFixture.service->requests())
            n += CloudTest::qs(r.path) == path ? 1 : 0;
        return n;
    }

    int requestsUnder(const QString& prefix) const
    {
        int n = 0;
        for (const ls::RecordedRequest& r : mFixture.service->requests())
            n += CloudTest::qs(r.path).startsWith(prefix) ? 1 : 0;
        return n;
    }

    static QString quotaPath(const QString& id) { return QStringLiteral("/v3/ws/") + id + QStringLiteral("/quota/ext"); }
    static QString logoPath(const QString& id) { return QStringLiteral("/v3/ws/") + id + QStringLiteral("/logo"); }

    // The quota and logo requests that the lists and switches so far lead to.
    int expectedQuotaRequests(const QString& id) const
    {
        // Each successful list asks one quota per listed workspace and each activation asks one
        // more, so an id listed twice and activated once expects 3; logos follow lists only.
        const int n = mListed.value(id) + mActivated.count(id);
        return n;
    }

    int successfulLists() const
    {
        int n = 0;
        for (const QList<QVariant>& args : *mLists)
            n += args.at(0).toBool() ? 1 : 0;
        return n;
    }

    // False while any current workspace still has fewer quota or logo requests than the lists and
    // activations so far imply; requests beyond that number do not hold it back.
    bool quotasAndLogosAnswered() const
    {
        for (const MWorkspace* ws : *manager()->getWorkspaces()) {
            if (requestsTo(quotaPath(ws->getId())) < expectedQuotaRequests(ws->getId()))
                return false;
            if (requestsTo(logoPath(ws->getId())) < mListed.value(ws->getId()))
                return false;
        }
        return true;
    }

    // Logs in the service's sample user, requires loginDone(0), then settles so the test goes on
    // with no request in flight.
    void signIn()
    {
        QSignalSpy done(mWorld.get(), SIGNAL(loginDone(int)));
        mWorld->login(QString::fromLatin1(ls::Sample::user1), QString::fromLatin1(ls::Sample::user1Password));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
        QCOMPARE(done.at(0).at(0).toInt(), 0);
        settle();
    }

    // A refresh of the list answered, and every request it led to: nothing is in flight.
    void settle()
    {
        // The spy count is taken before asking, so the wait below only ends on the answer to this
        // refresh and not on an earlier one.
        const int before = mLists->count();
        manager()->queryAllWorkspace(true);
        QVERIFY(waitUntil([&] { return mLists->count() > before; }, kWait));
        QVERIFY(waitUntil([&] { return quotasAndLogosAnswered(); }, kWait));
        // Answers to the list can start further requests, such as an activation's quota, which
        // raise the expected counts only once they arrive; the pause and the second check let
        // those land too.
        QTest::qWait(50);
        QVERIFY(waitUntil([&] { return quotasAndLogosAnswered(); }, kWait));
    }

    void openDropDown()
    {
        // The drop-down container is only created by a click while switching is enabled, so it is
        // checked right after.
        mButton->click();
        QVERIFY(mButton->getContainer());
        QVERIFY(mButton->getContainer()->isVisible());
    }

    void clickRow(int row)
    {
        // Clicks the centre of the row's visual rectangle in the list's viewport, the widget that
        // receives item mouse events.
        TRVStudio::ZWorkspaceListView* list = mButton->getContainer()->getListView();
        const QPoint centre = list->visualRect(model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    int rowOf(const QString& name) const
    {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->item(row)->text() == name)
                return row;
        }
        // -1 when no row carries that text.
        return -1;
    }

    // A 16 x 16 square 31 pixels in from the right and centred vertically: on the 300 x 70 button
    // it sits at (269, 27).
    QRect arrowRect() const { return QRect(mButton->width() - 31, (mButton->height() - 16) / 2, 16, 16); }

private slots:
    void initTestCase()
    {
        QVERIFY(mFixture.start());
        QVERIFY(mBin.isValid());
        mBrowser = std::make_unique<TrvTest::CommandStandIn>(mBin.path(), QStringLiteral("xdg-open"));
        QVERIFY(mBrowser->isValid());
        // The default style turned off and the studio style sheet applied fix the colours the
        // pixel checks expect.
        ACloudWorld::setDefaultStyleEnabled(false);
        WidgetTest::applyStudioStyleSheet();
    }

    void init()
    {
        // Faults and recorded requests start empty for each test, so the request counts only see
        // this test's traffic.
        mFixture.service->clearFaults();
        mFixture.service->clearRequests();
        mWorld = std::make_unique<ACloudWorld>();
        // Spy and connections are made before the button takes the world, so no list or activation
        // that finishes later is missed.
        mLists = std::make_unique<QSignalSpy>(manager(), SIGNAL(queryAllWorkspaceFinished(bool)));
        mActivated.clear();
        mListed.clear();
        // Only successful lists add one to each workspace id they name; failed ones leave the
        // counts as they are.
        connect(manager(), &TRVController::BZCloudManager::queryAllWorkspaceFinished, this, [this](bool ok) {
            for (const MWorkspace* ws : *manager()->getWorkspaces())
                mListed[ws->getId()] += ok ? 1 : 0;
        });
        // A null workspace is recorded as an empty id, so clearing the active workspace still
        // counts as an activation.
        connect(manager(), &TRVController::BZCloudManager::activeWorkspaceChanged, this,
                [this](MWorkspace* ws) { mActivated << (ws ? ws->getId() : QString()); });
        mTop = std::make_unique<QWidget>();
        mTop->resize(800, 600);
        mButton = new AWorkspaceButton(mTop.get());
        mButton->setGeometry(0, 0, 300, 70);
        mButton->initContext(mWorld.get(), mTop.get());
        mTop->show();
    }

    void cleanup()
    {
        // The widgets go first, while the world they were given in initContext and the spy still
        // exist.
        mTop.reset();
        mButton = nullptr;
        mLists.reset();
        mWorld.reset();
        mFixture.service->clearFaults();
        // expiredWorkspaceIsRefused may have set this; unsetting it keeps later tests from seeing
        // the number.
        qunsetenv("TRV_SALES_TELEPHONE");
    }

    void cleanupTestCase()
    {
        mBrowser.reset();
        mFixture.service.reset();
    }

    void rowsFollowTheListAfterLogin()
    {
        signIn();
        const QList<MWorkspace*>& listed = *manager()->getWorkspaces();
        QCOMPARE(listed.size(), 3);
        QCOMPARE(model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            // Rows follow the manager's list order, each holding the name as text, the id under
            // Qt::UserRole + 1 and a non-null icon.
            QCOMPARE(model()->item(row)->text(), listed.at(row)->getName());
            QCOMPARE(model()->item(row)->data(Qt::UserRole + 1).toString(), listed.at(row)->getId());
            QVERIFY(!model()->item(row)->icon().isNull());
        }
        // One quota and one logo per workspace and list; one quota more for each activation.
        const QString active = manager()->getActiveWorkspace()->getId();
        QCOMPARE(mButton->getWorkspace(), manager()->getActiveWorkspace());
        for (const MWorkspace* ws : listed) {
            // mListed counts every successful list since init, and each of those should have asked
            // one logo per workspace.
            QCOMPARE(mListed.value(ws->getId()), successfulLists());
            QCOMPARE(requestsTo(logoPath(ws->getId())), successfulLists());
            // The active workspace was activated once at login, so it has one quota request more
            // than the others.
            QCOMPARE(requestsTo(quotaPath(ws->getId())), successfulLists() + (ws->getId() == active ? 1 : 0));
        }
    }

    void storageBar_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("quota");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("colour");
        // Widths follow 170 * used / quota with the fraction dropped: 85 of 100 gives 144.5, drawn
        // as 144, and 95 gives 161; 0 of 0 draws nothing and has no colour.
        QTest::newRow("0 of 0") << qint64(0) << qint64(0) << 0 << QString();
        QTest::newRow("50 of 100") << qint64(50) << qint64(100) << 85 << QStringLiteral("#73DCFF");
        QTest::newRow("70 of 100") << qint64(70) << qint64(100) << 119 << QStringLiteral("#73DCFF");
        QTest::newRow("85 of 100") << qint64(85) << qint64(100) << 144 << QStringLiteral("#FFDC73");
        QTest::newRow("90 of 100") << qint64(90) << qint64(100) << 153 << QStringLiteral("#FFDC73");
        QTest::newRow("95 of 100") << qint64(95) << qint64(100) << 161 << QStringLiteral("#FF9999");
    }

    void storageBar()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, quota);
        QFETCH(int, width);
        QFETCH(QString, colour);
        signIn();
        MWorkspace* active = manager()->getActiveWorkspace();
        QVERIFY(active);
        auto* q = new MWorkspaceQuota();
        q->setStorageUsed(used);
        q->setStorageQuota(quota);
        // The quota is set directly on the model, so the bar reflects it without any request.
        active->setQuota(q);

        const WorkspaceQuotaBar bar = WorkspaceQuotaBar::of(*q);
        QCOMPARE(bar.usedWidth, width);
        // With no quota the label's total is written as -.
        if (quota == 0)
            QVERIFY2(bar.label.endsWith(QLatin1String("/-")), qPrintable(bar.label));

        const QImage image = WidgetTest::render(mButton);
        // The bar's row on the button: it starts at x = 90 and is 170 pixels long, the unfilled
        // part white and the background right after; for 50 of 100 the colour covers 90 to 174,
        // white runs from 175 to 259, and 260 is background.
        const int y = 57;
        if (width > 0) {
            QCOMPARE(image.pixelColor(90, y).name().toUpper(), colour);
            QCOMPARE(image.pixelColor(90 + width - 1, y).name().toUpper(), colour);
        }
        QCOMPARE(image.pixelColor(90 + width, y), QColor(Qt::white));
        QCOMPARE(image.pixelColor(90 + 169, y), QColor(Qt::white));
        QCOMPARE(image.pixelColor(90 + 170, y), kBackground);

        // The row of the same workspace in the drop-down draws the same bar on grey.
        openDropDown();
        TRVStudio::ZWorkspaceListView* list = mButton->getContainer()->getListView();
        const QRect row = list->visualRect(model()->index(rowOf(active->getName()), 0));
        const QImage rows = WidgetTest::render(list->viewport());
        // In a drop-down row the bar sits 84 pixels in and 49 down from the row's corner, with
        // #EEEEEE in place of white.
        const int rowY = row.y() + 49;
        const int left = row.x() + 84;
        if (width > 0)
            QCOMPARE(rows.pixelColor(left + width - 1, rowY).name().toUpper(), colour);
        QCOMPARE(rows.pixelColor(left + width, rowY).name().toUpper(), QStringLiteral("#EEEEEE"));
        QCOMPARE(rows.pixelColor(left + 169, rowY).name().toUpper(), QStringLiteral("#EEEEEE"));
    }

    void dropDownShowsAtMostFiveRows_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("height");
        // extra -1 removes one non-active workspace from the three, leaving two; 4 adds four
        // made-up ids, giving seven.
        QTest::newRow("2 workspaces") << -1 << 127;
        QTest::newRow("7 workspaces") << 4 << 313;
    }

    // The header's storage figure follows uploads (once per batch) and deletes.
    void quotaFollowsUploadsAndDeletes()
    {
        signIn();
        MWorkspace* active = manager()->getActiveWorkspace();
        QVERIFY(active && active->getQuota());
        const QString id = active->getId();
        const qint64 before = active->getQuota()->getStorageUsed();
        QTemporaryDir local;
        QStringList paths;
        // Two files of 1000 bytes each, so the usage is expected to rise by exactly 2000.
        for (const char* name : {"quota-a.bin", "quota-b.bin"}) {
            QFile file(local.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1000, 'q'));
            paths << file.fileName();
        }
        // Quota requests so far; after the whole batch exactly one more is expected.
        const int asked = requestsTo(quotaPath(id));
        QSignalSpy quotas(manager(), SIGNAL(queryWorkspaceQuotaFinished(bool, QString)));
        manager()->uploadFiles(id, paths, active->getRootFolder().toWeakRef());
        QVERIFY(waitUntil([&] { return active->getQuota()->getStorageUsed() == before + 2000; }, kWait));
        // One question for the batch of two.
        QCOMPARE(requestsTo(quotaPath(id)), asked + 1);
        QCOMPARE(mButton->getWorkspace(), active);

        // A delete: the root is listed, the two are deleted, the figure goes back.
        MWorkspace* workspace = manager()->getWorkspaceById(id);
        const QSharedPointer<TRVModel::MFile> root = workspace->getRootFolder();
        QSignalSpy listed(manager(), SIGNAL(queryChildrenFinished(int, QString, Brevik::Pav::TRVModel::MWeakFile)));
        // The root's children are listed first so the two uploads can be found by their quota-
        // prefix and handed to deleteFiles.
        manager()->queryChildren(id, root.toWeakRef(), false, true);
        QVERIFY(waitUntil([&] { return !listed.isEmpty(); }, kWait));
        QList<TRVModel::MWeakFile> uploaded;
        for (const QSharedPointer<TRVModel::MFile>& child : *root->getChildren()) {
            if (child->getFileName().startsWith(QLatin1String("quota-")))
                uploaded << child.toWeakRef();
        }
        QCOMPARE(uploaded.size(), 2);
        manager()->deleteFiles(id, root.toWeakRef(), uploaded);
        // After the delete the usage must fall back to the figure read before the upload.
        QVERIFY(waitUntil([&] { return active->getQuota()->getStorageUsed() == before; }, kWait));
    }

    void dropDownShowsAtMostFiveRows()
    {
        QFETCH(int, extra);
        QFETCH(int, height);
        signIn();
        QStringList ids;
        for (const MWorkspace* ws : *manager()->getWorkspaces())
            ids << ws->getId();
        // Removes index 1 when the active workspace is at index 2 and index 2 otherwise, so the
        // active one always stays listed.
        if (extra < 0)
            ids.removeAll(ids.at(ids.indexOf(manager()->getActiveWorkspace()->getId()) == 2 ? 1 : 2));
        for (int i = 0; i < extra; ++i)
            ids << QStringLiteral("extra-workspace-%1").arg(i);
        // The next workspace list is answered once with the edited ids; settle() makes the refresh
        // that receives it.
        mFixture.service->addFault("GET", "/v3/ws/", answer(200, workspaceList(ids), 1));
        settle();
        QCOMPARE(model()->rowCount(), ids.size());

        openDropDown();
        TRVStudio::ZWorkspaceListView* list = mButton->getContainer()->getListView();
        QCOMPARE(list->height(), height);
        // The list is two pixels narrower than the button, and its container opens right below the
        // button.
        QCOMPARE(list->width(), mButton->width() - 2);
        QCOMPARE(mButton->getContainer()->pos(), QPoint(0, mButton->height()));
        // The arrow turned; a press outside closes the panel and turns it back.
        const QImage open = WidgetTest::render(mButton);
        // A press far outside the panel hides it, and the button no longer draws what it drew
        // while open.
        WidgetTest::mousePress(mTop.get(), QPoint(700, 500));
        QVERIFY(!mButton->getContainer()->isVisible());
        QVERIFY(WidgetTest::render(mButton) != open);
    }

    void switchingDisabled()
    {
        signIn();
        // With switching enabled the arrow is drawn; once disabled its square is plain background,
        // and a click creates no container at all.
        QVERIFY(WidgetTest::anyPixelOtherThan(WidgetTest::render(mButton), arrowRect(), kBackground));
        mButton->setSwitchWorkspaceEnabled(false);
        QVERIFY(!WidgetTest::anyPixelOtherThan(WidgetTest::render(mButton), arrowRect(), kBackground));
        mButton->click();
        QVERIFY(!mButton->getContainer());
        QVERIFY(!WidgetTest::anyPixelOtherThan(WidgetTest::render(mButton), arrowRect(), kBackground));
    }

    void pickingSwitches()
    {
        signIn();
        MWorkspace* before = manager()->getActiveWorkspace();
        // Picks whichever of the two named workspaces is not active, so the click is a real
        // switch.
        const QString target = before->getName() == QLatin1String("Team Space") ? QStringLiteral("Project Space")
                                                                                 : QStringLiteral("Team Space");
        openDropDown();
        const int switches = mActivated.size();
        clickRow(rowOf(target));
        // The panel hides on the click itself, before the switch completes.
        QVERIFY(!mButton->getContainer()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(manager()->getActiveWorkspace()->getName(), target, kWait);
        // Exactly one activation, and the button follows the new active workspace.
        QCOMPARE(mActivated.size(), switches + 1);
        QCOMPARE(mButton->getWorkspace(), manager()->getActiveWorkspace());
    }

    void pickingTheActiveAsksNothing()
    {
        signIn();
        const QString active = manager()->getActiveWorkspace()->getName();
        openDropDown();
        const int switches = mActivated.size();
        // A switch asks for files under /document; picking the active row must add none of these
        // and no activation.
        const int documentRequests = requestsUnder(QStringLiteral("/document"));
        clickRow(rowOf(active));
        // settle() gives any request the click might have started time to be recorded before
        // counting.
        settle();
        QCOMPARE(mActivated.size(), switches);
        QCOMPARE(requestsUnder(QStringLiteral("/document")), documentRequests);
    }

    void expiredWorkspaceIsRefused_data()
    {
        QTest::addColumn<QByteArray>("telephone");
        QTest::newRow("no number") << QByteArray();
        QTest::newRow("number") << QByteArray("400-000-0000");
    }

    void expiredWorkspaceIsRefused()
    {
        QFETCH(QByteArray, telephone);
        if (!telephone.isEmpty())
            qputenv("TRV_SALES_TELEPHONE", telephone);
        const QString project = mFixture.wsId("Project Space");
        // The project's quota reply carries an expiry field that makes isExpiredTime true; the
        // storage and member figures are ordinary.
        const QByteArray expired = R"({"code":0,"data":{"expiredTimeStr":"1000","quota":[)"
                                   R"({"key":"storage","quota":"100","usage":"10"},)"
                                   R"({"key":"member","quota":"5","usage":"1"}]}})";
        mFixture.service->addFault("GET", quotaPath(project).toStdString(), answer(200, expired));
        signIn();
        MWorkspace* before = manager()->getActiveWorkspace();
        QVERIFY(before->getId() != project);
        QVERIFY(manager()->getWorkspaceById(project)->getQuota()->isExpiredTime());

        openDropDown();
        const int switches = mActivated.size();
        QString title;
        QString text;
        QString okText;
        bool warning = false;
        // Registered before the click because the message box is modal; the handler reads the box
        // and presses its only button.
        WidgetTest::onModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            // The warning icon and the lack of a parent widget are required together.
            warning = box->icon() == QMessageBox::Warning && !box->parentWidget();
            QCOMPARE(box->buttons().size(), 1);
            okText = box->buttons().first()->text();
            box->buttons().first()->click();
        });
        clickRow(rowOf(QStringLiteral("Project Space")));
        QCOMPARE(title, QStringLiteral("提示"));
        // The number from TRV_SALES_TELEPHONE is appended as is; with no number set nothing
        // follows the text.
        QCOMPARE(text, QStringLiteral("项目已到期，请立即续费续费请电话咨询") + QString::fromLatin1(telephone));
        QVERIFY(warning);
        QCOMPARE(okText, QStringLiteral("确 定"));
        // After the refusal the active workspace and the activation count are unchanged.
        QCOMPARE(manager()->getActiveWorkspace(), before);
        QCOMPARE(mActivated.size(), switches);
    }

    // A logo smaller than its place fills it, as on the workspace button (an icon alone
    // never grows: a 1 x 1 logo showed as a dot).
    void smallLogoFillsItsPlace()
    {
        // A 1 x 1 red logo painted by the delegate on its own, outside any workspace list.
        QStandardItemModel model(1, 1);
        QPixmap red(1, 1);
        red.fill(Qt::red);
        model.setData(model.index(0, 0), QIcon(red), Qt::DecorationRole);
        QListView view;
        ZWorkspaceItemDelegate delegate(&view);
        QImage image(300, ZWorkspaceItemDelegate::ROW_HEIGHT, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        delegate.paint(&painter, option, model.index(0, 0));
        painter.end();
        // The logo's place is 60 x 45 at (15, 8).
        for (const QPoint& point : {QPoint(17, 10), QPoint(45, 30), QPoint(73, 51)})
            QCOMPARE(image.pixelColor(point), QColor(Qt::red));
        // (17, 10) and (73, 51) lie two pixels inside the top-left and bottom-right corners of the
        // place (15 + 60 = 75, 8 + 45 = 53) and (45, 30) near its centre; (80, 30) is outside and
        // stays white.
        QCOMPARE(image.pixelColor(QPoint(80, 30)), QColor(Qt::white));
    }

    void noWorkspaceShowsNothing()
    {
        // Before any workspace, and when the cloud manager reports none: a plain button.
        QVERIFY(!WidgetTest::anyPixelOtherThan(WidgetTest::render(mButton), mButton->rect(), kBackground));
        // After login the button draws a workspace, so it no longer shows only background.
        signIn();
        QVERIFY(WidgetTest::anyPixelOtherThan(WidgetTest::render(mButton), mButton->rect(), kBackground));
        // Requests are cleared so that any workspace request the null switch set off would show up
        // below.
        mFixture.service->clearRequests();
        // Emitted directly, as if the cloud manager had dropped the active workspace.
        emit manager()->activeWorkspaceChanged(nullptr);
        QVERIFY(!mButton->getWorkspace());
        QVERIFY(!WidgetTest::anyPixelOtherThan(WidgetTest::render(mButton), mButton->rect(), kBackground));
        QCOMPARE(requestsUnder(QStringLiteral("/v3/ws/")), 0);
    }

    void refreshDroppingTheActiveUnderAnOpenDropDown()
    {
        signIn();
        const QString active = manager()->getActiveWorkspace()->getId();
        QStringList others;
        for (const MWorkspace* ws : *manager()->getWorkspaces()) {
            if (ws->getId() != active)
                others << ws->getId();
        }
        // The refresh below is answered once without the active workspace, so the manager has to
        // pick another.
        mFixture.service->addFault("GET", "/v3/ws/", answer(200, workspaceList(others), 1));
        // The switch to another workspace waits for its root folder; meanwhile the
        // drop-down keeps painting and taking clicks.
        ls::Fault slow;
        // Slowing the file-info replies by 400 ms keeps the switch in progress when the 150 ms
        // timer fires.
        slow.delayMs = 400;
        mFixture.service->addFault("GET", "/document/api/file/info", slow);
        openDropDown();
        bool paintedDuringSwitch = false;
        // Captures locals by reference; the wait below keeps this function running until the timer
        // has fired, rendering both widgets and clicking the first row mid-switch.
        QTimer::singleShot(150, this, [&] {
            WidgetTest::render(mButton);
            WidgetTest::render(mButton->getContainer());
            if (model()->rowCount() > 0)
                clickRow(0);
            paintedDuringSwitch = true;
        });
        const int lists = mLists->count();
        // The panel's refresh button starts the list that drops the active workspace.
        mButton->getContainer()->getRefreshWsButton()->click();
        QVERIFY(waitUntil([&] { return mLists->count() > lists && paintedDuringSwitch; }, kWait));
        QVERIFY(waitUntil([&] { return manager()->getActiveWorkspace() != nullptr; }, kWait));
        QCOMPARE(model()->rowCount(), others.size());
        QVERIFY(others.contains(manager()->getActiveWorkspace()->getId()));
        QCOMPARE(mButton->getWorkspace(), manager()->getActiveWorkspace());
        WidgetTest::render(mButton);
        WidgetTest::render(mButton->getContainer());
        // A final settle lets every request from the switch finish before cleanup tears the world
        // down.
        settle();
    }

    void linksOpenSignedIn_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("path");
        QTest::newRow("all workspaces") << QStringLiteral("allWsLabel") << QStringLiteral("/workspace/list");
        QTest::newRow("new project workspace")
            << QStringLiteral("createWsLabel") << QStringLiteral("/workspace/process/process_type/buy/ws_type/10006");
    }

    void linksOpenSignedIn()
    {
        QFETCH(QString, label);
        QFETCH(QString, path);
        // Earlier calls are removed so the wait counts only this click.
        QFile::remove(mBin.filePath(QStringLiteral("xdg-open.calls")));
        signIn();
        openDropDown();
        auto* link = mButton->getContainer()->findChild<TRVStudio::ZLinkLabel*>(label);
        QVERIFY(link);
        QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());
        QVERIFY(mBrowser->waitForCalls(1));
        const QString address = mBrowser->calls().first().join(QLatin1Char(' '));
        const QString target = QStringLiteral("https://") + qEnvironmentVariable("TRV_COLLABORATION_HOST") + path;
        QVERIFY2(address.endsWith(QLatin1String("&target_url=") + QString::fromLatin1(QUrl::toPercentEncoding(target))),
                 qPrintable(address));
    }
};

TRV_TEST_MAIN(WorkspacesTest)
#include "tst_workspaces.moc"
