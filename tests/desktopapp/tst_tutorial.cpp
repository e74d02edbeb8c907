// The first-run tutorial: its size follows the main window up to its own; a click anywhere
// on the project picture closes it and opens the page that creates a project workspace,
// signed in through a login token; without a world the click only closes it.
#include "DesktopAppFixture.h"

#include "ATutorDialog.h"

#include <QLabel>
#include <QUrl>

using namespace DesktopTest;
using Brevik::Pav::TRVDesktop::ATutorDialog;

class TutorialTest : public QObject
{
    Q_OBJECT

private:
    // Prepared once in initTestCase and finished in cleanupTestCase, so every test and row shares
    // the same signed-in window and request counts.
    Fixture mFixture;

private slots:
    void initTestCase()
    {
        // prepare() must succeed before startSignedIn() starts the signed-in window.
        QVERIFY(mFixture.prepare());
        mFixture.setFirstRun(false);
        QVERIFY(mFixture.startSignedIn());
    }

    // Runs after every row, so a watcher whose dialog never showed up does not carry into the next
    // row.
    void cleanup() { cancelModalWatchers(); }

    void cleanupTestCase() { mFixture.finish(); }

    // Each side is the smaller of the window's side and 960x710: 1200x900 gives 960x710, while
    // 700x710 keeps 700 wide.
    void sizeFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("tutorial");
        QTest::newRow("smaller") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("narrower only") << QSize(700, 710) << QSize(700, 710);
        QTest::newRow("its own size") << QSize(960, 710) << QSize(960, 710);
        QTest::newRow("larger") << QSize(1200, 900) << QSize(960, 710);
        QTest::newRow("main window's first size") << QSize(960, 698) << QSize(960, 698);
    }

    void sizeFollowsTheWindow()
    {
        QFETCH(QSize, window);
        // The parent takes the row's window size and is shown before the tutorial opens over it.
        QWidget parent;
        parent.resize(window);
        parent.show();
        QSize shown;
        QString className;
        // showTutorial returns only after its dialog closes, so the callback records the class
        // name and size and then closes the dialog.
        onNextModal([&](QWidget* modal) {
            className = QString::fromLatin1(modal->metaObject()->className());
            shown = modal->size();
            modal->close();
        });
        // No world is passed; the size alone is measured.
        ATutorDialog::showTutorial(nullptr, &parent);
        QCOMPARE(className, QStringLiteral("Brevik::Pav::TRVDesktop::ATutorDialog"));
        QTEST(shown, "tutorial");
    }

    // The picture, its icon and its caption all take the click.
    void clickOnProjectPicture_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("withWorld");
        QTest::newRow("picture corner") << "wsProjectIcon" << true;
        QTest::newRow("create icon") << "wsCreateIcon" << true;
        QTest::newRow("caption") << "wsCreateLabel" << true;
        QTest::newRow("without a world") << "wsProjectIcon" << false;
    }

    void clickOnProjectPicture()
    {
        QFETCH(QString, target);
        QFETCH(bool, withWorld);
        AMainWindow* window = Fixture::window();
        // The counts are taken first because the fixture is shared, so the checks below are
        // relative to them.
        const int tokensBefore = mFixture.requests("GET", "/account/login_token");
        const int openedBefore = mFixture.opened().size();
        bool closedByClick = false;
        onNextModal([&](QWidget* modal) {
            auto* clicked = modal->findChild<QWidget*>(target);
            QVERIFY(clicked);
            // The picture is clicked at its corner, showing that its whole area takes the click;
            // the icon and the caption are clicked at their centres.
            const QPoint at = target == QLatin1String("wsProjectIcon") ? QPoint(3, 3) : clicked->rect().center();
            QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, at);
            // Read right after the click; a dialog that stayed open is closed here so showTutorial
            // returns and the check below fails instead of blocking.
            closedByClick = !modal->isVisible();
            if (!closedByClick)
                modal->close();
        });
        ATutorDialog::showTutorial(withWorld ? window->getWorld() : nullptr, window);
        QVERIFY(closedByClick);
        // Without a world, after a 100 ms wait there is neither a login-token request nor an
        // opened page.
        if (!withWorld) {
            QTest::qWait(100);
            QCOMPARE(mFixture.requests("GET", "/account/login_token"), tokensBefore);
            QCOMPARE(mFixture.opened().size(), openedBefore);
            return;
        }
        // The opened address must end with the percent-encoded page that creates a workspace,
        // passed as target_url.
        const QString suffix = QStringLiteral("&target_url=")
                               + QString::fromLatin1(QUrl::toPercentEncoding(ATutorDialog::createWorkspaceUrl()));
        QVERIFY(ATutorDialog::createWorkspaceUrl().endsWith(
            QStringLiteral("/workspace/process/process_type/buy/ws_type/10003")));
        // One login token per click; the browser gets the page behind it.
        QVERIFY(TrvTest::waitUntil(
            [&] { return mFixture.requests("GET", "/account/login_token") == tokensBefore + 1; }, kGuard));
        QVERIFY(TrvTest::waitUntil(
            [&] { return !mFixture.opened().isEmpty() && mFixture.opened().last().endsWith(suffix); }, kGuard));
    }

    // Entering the picture highlights its caption; leaving turns it white again.
    void hoverHighlights()
    {
        // Built without being shown; sendEvent delivers Enter and Leave at once, so the style
        // sheets can be checked straight after each event.
        ATutorDialog dialog(nullptr);
        auto* picture = dialog.findChild<QWidget*>(QStringLiteral("wsProjectIcon"));
        auto* caption = dialog.findChild<QLabel*>(QStringLiteral("wsCreateLabel"));
        auto* icon = dialog.findChild<QWidget*>(QStringLiteral("wsCreateIcon"));
        QVERIFY(picture && caption && icon);
        QVERIFY(caption->styleSheet().contains(QStringLiteral("white")));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(picture, &enter);
        QVERIFY(caption->styleSheet().contains(QStringLiteral("#3F8CDF")));
        QVERIFY(icon->styleSheet().contains(QStringLiteral("ws_create_hover.png")));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(picture, &leave);
        QVERIFY(caption->styleSheet().contains(QStringLiteral("white")));
        QVERIFY(!icon->styleSheet().contains(QStringLiteral("hover")));
        QCOMPARE(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
        // The content container is 600x300 inside the frameless, translucent dialog.
        QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("contentContainer"))->size(), QSize(600, 300));
    }
};

TRV_DESKTOP_TEST_MAIN(TutorialTest)
#include "tst_tutorial.moc"
