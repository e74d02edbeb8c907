// The toolbar above the file list and its breadcrumb: the form's initial states, the
// crumbs of a path, hover and clicks, and the bar forgetting a path it can no longer show.
#include "MFile.h"
#include "MWorkspace.h"
#include "TestMain.h"
#include "WidgetTestTools.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZNavigationBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>

using Brevik::Pav::TRVModel::MFile;
using Brevik::Pav::TRVModel::MWeakFile;
using Brevik::Pav::TRVModel::MWorkspace;
using Brevik::Pav::TRVStudio::ZFileViewBar;
using Brevik::Pav::TRVStudio::ZNavigationBar;
using MFileShared = QSharedPointer<MFile>;

// Registering the pointer type lets a QVariant hold an MWorkspace*, so the spied documentClicked
// arguments can be read back with value<MWorkspace*>() in clickOnACrumb.
Q_DECLARE_METATYPE(Brevik::Pav::TRVModel::MWorkspace*)

namespace {

// Twenty-five characters long. The crumbsOfAPath data expects it drawn as its first twenty
// characters followed by "...", while crumbs() still keeps the full name.
const QString kLongName = QStringLiteral("abcdefghijklmnopqrstuvwxy");

// Builds a folder whose id is "id-" followed by its name. It is attached under parent only when
// parent is non-null, so an empty parent leaves a detached folder whose returned pointer is the
// only reference shown here.
MFileShared makeFolder(const QString& name, const MFileShared& parent)
{
    MFileShared folder(new MFile());
    folder->setFileName(name);
    folder->setIsFolder(true);
    folder->setId(QStringLiteral("id-") + name);
    if (parent)
        parent->addChild(folder, parent);
    return folder;
}

// "/" with Documents/Reports/2023 and a folder with a 25-character name below 2023.
struct Tree {
    // Members are initialised in declaration order, so each parent exists before its child is
    // made. Moving a line up would pass a null parent and leave that folder outside the tree.
    MFileShared root = makeFolder(QStringLiteral("/"), {});
    MFileShared documents = makeFolder(QStringLiteral("Documents"), root);
    MFileShared reports = makeFolder(QStringLiteral("Reports"), documents);
    MFileShared year = makeFolder(QStringLiteral("2023"), reports);
    MFileShared longName = makeFolder(kLongName, year);

    // A linear search over the five folders, returning the first whose name matches. An unknown
    // name gives a null pointer. The names are distinct, so at most one folder can match.
    MFileShared byName(const QString& name) const
    {
        for (const MFileShared& folder : {root, documents, reports, year, longName}) {
            if (folder->getFileName() == name)
                return folder;
        }
        return {};
    }
};

// Uses integer halves. For example, QRect(0, 0, 60, 22) gives (30, 11), and an odd width of 61
// still gives x = 30.
QPoint centreOf(const QRect& area)
{
    return QPoint(area.left() + area.width() / 2, area.top() + area.height() / 2);
}

} // namespace

class ExplorerBarTest : public QObject
{
    Q_OBJECT

private:
    // A breadcrumb shown on screen with its crumbs painted once.
    struct ShownBar {
        // The window is declared before the bar, so it exists when the bar is parented to it.
        // Destroying the window also deletes the bar as its Qt child.
        QWidget window;
        ZNavigationBar* bar = new ZNavigationBar(&window);
        ShownBar()
        {
            // The window and the bar share the same 700 by 22 area, wide enough for the five-crumb
            // path to be laid out.
            window.resize(700, 22);
            bar->setGeometry(0, 0, 700, 22);
            window.show();
        }
        void show(MWorkspace* workspace, const MFileShared& folder)
        {
            bar->setCurrentDocument(workspace, folder.toWeakRef());
            // grab() renders the bar, so its crumbs are painted and their hit areas laid out
            // before a test reads crumbRects or moves the mouse.
            bar->grab();
        }
        // Moves to the centre of the crumb first, so the bar records the hover. It then presses
        // and releases at that same point.
        void click(int crumb)
        {
            const QPoint at = centreOf(bar->crumbRects().at(crumb));
            WidgetTest::mouseMove(bar, at);
            WidgetTest::mousePress(bar, at);
            WidgetTest::mouseRelease(bar, at);
        }
    };

private slots:
    // Runs once before all tests. The metatype must be registered before any spy records an
    // MWorkspace* argument, and the shared style sheet provides the colours the pixel checks rely
    // on.
    void initTestCase()
    {
        qRegisterMetaType<MWorkspace*>();
        WidgetTest::applyStudioStyleSheet();
    }

    void newBarStartsInIconModeWithTheTreeShown()
    {
        ZFileViewBar bar;
        QCOMPARE(bar.objectName(), QStringLiteral("ZFileViewBar"));
        QCOMPARE(bar.size(), QSize(790, 26));
        // Initial state: icon mode is checked, list mode is unchecked, and the tree button is
        // checked. All three buttons are checkable.
        QVERIFY(bar.iconModeButton()->isCheckable() && bar.iconModeButton()->isChecked());
        QVERIFY(bar.listModeButton()->isCheckable() && !bar.listModeButton()->isChecked());
        QVERIFY(bar.directoryTreeButton()->isCheckable() && bar.directoryTreeButton()->isChecked());
        QVERIFY(!bar.upwardButton()->isCheckable() && !bar.refreshButton()->isCheckable());

        // Pairs each button with the objectName it must carry, so the loop can check the names and
        // the fixed 22 by 22, text-free size together.
        const QList<QPair<QPushButton*, QString>> buttons = {
            {bar.upwardButton(), QStringLiteral("upwardButton")},
            {bar.refreshButton(), QStringLiteral("refreshButton")},
            {bar.directoryTreeButton(), QStringLiteral("directoryTreeButton")},
            {bar.listModeButton(), QStringLiteral("listModeButton")},
            {bar.iconModeButton(), QStringLiteral("iconModeButton")},
        };
        for (const auto& button : buttons) {
            QCOMPARE(button.first->objectName(), button.second);
            QCOMPARE(button.first->minimumSize(), QSize(22, 22));
            QCOMPARE(button.first->maximumSize(), QSize(22, 22));
            QVERIFY(button.first->text().isEmpty());
        }
        QCOMPARE(bar.upwardButton()->toolTip(), QStringLiteral("返回上级"));
        QCOMPARE(bar.refreshButton()->toolTip(), QStringLiteral("刷新"));
        QCOMPARE(bar.listModeButton()->toolTip(), QStringLiteral("列表浏览"));
        QCOMPARE(bar.iconModeButton()->toolTip(), QStringLiteral("缩略图浏览"));
        QCOMPARE(bar.navigationBar()->objectName(), QStringLiteral("navigationBar"));
        QCOMPARE(bar.navigationBar()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(bar.navigationBar()->height(), 22);
        // The layout named horizontalLayout_3 must be the bar's top-level layout, not a nested
        // one.
        QCOMPARE(bar.findChild<QHBoxLayout*>(QStringLiteral("horizontalLayout_3")), bar.layout());

        // The mode buttons are not grouped: the explorer sets both.
        bar.listModeButton()->click();
        // Clicking list mode checks it without unchecking icon mode, so both stay checked at once.
        QVERIFY(bar.listModeButton()->isChecked() && bar.iconModeButton()->isChecked());

        // Left to right: up, breadcrumb, refresh, tree, list, icon.
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QList<QWidget*> order = {bar.upwardButton(), bar.navigationBar(), bar.refreshButton(),
                                 bar.directoryTreeButton(), bar.listModeButton(), bar.iconModeButton()};
        // Each widget's right edge must lie strictly left of the next widget's left edge. This
        // proves the left-to-right order with no overlap, and the failing widget's name is
        // printed.
        for (int k = 1; k < order.size(); ++k)
            QVERIFY2(order.at(k - 1)->geometry().right() < order.at(k)->geometry().left(),
                     qPrintable(order.at(k)->objectName()));
        // The Expanding breadcrumb takes the width that the five 22-pixel buttons leave over.
        QVERIFY(bar.navigationBar()->width() > 500);
    }

    void treeButtonToolTipFollowsItsState()
    {
        ZFileViewBar bar;
        QPushButton* tree = bar.directoryTreeButton();
        // The tooltip depends on the checked state and swaps between the two texts each time the
        // button is clicked.
        QCOMPARE(tree->toolTip(), QStringLiteral("隐藏目录树"));
        tree->click();
        QVERIFY(!tree->isChecked());
        QCOMPARE(tree->toolTip(), QStringLiteral("查看目录树"));

        // Forced by the explorer: the state and the tip follow the argument.
        QSignalSpy toggled(tree, &QPushButton::toggled);
        // The slot sets the checked state from its argument, and the tooltip follows. toggled
        // fires once here because the state changes from unchecked to checked.
        bar.slotDirectoryTreeButtonToggled(true);
        QVERIFY(tree->isChecked());
        QCOMPARE(tree->toolTip(), QStringLiteral("隐藏目录树"));
        QCOMPARE(toggled.count(), 1);
        // The button is already checked, so a second call with the same value changes nothing and
        // emits no further toggled.
        bar.slotDirectoryTreeButtonToggled(true);
        QCOMPARE(toggled.count(), 1);
    }

    // Each row gives the folder looked up with Tree::byName, the crumb texts expected from the
    // root down, and the text actually drawn for the last crumb.
    void crumbsOfAPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("crumbs");
        QTest::addColumn<QString>("lastShown");
        // The root folder "/" is shown under a fixed label rather than its own name.
        QTest::newRow("root") << QStringLiteral("/") << QStringList{QStringLiteral("全部文件")}
                              << QStringLiteral("全部文件");
        QTest::newRow("three deep") << QStringLiteral("2023")
                                    << QStringList{QStringLiteral("全部文件"), QStringLiteral("Documents"),
                                                   QStringLiteral("Reports"), QStringLiteral("2023")}
                                    << QStringLiteral("2023");
        QTest::newRow("25 characters")
            << kLongName
            << QStringList{QStringLiteral("全部文件"), QStringLiteral("Documents"), QStringLiteral("Reports"),
                           QStringLiteral("2023"), kLongName}
            << QStringLiteral("abcdefghijklmnopqrst...");
    }

    void crumbsOfAPath()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, crumbs);
        QFETCH(QString, lastShown);
        Tree tree;
        MWorkspace workspace;
        ShownBar shown;
        shown.show(&workspace, tree.byName(folder));
        QCOMPARE(shown.bar->crumbs(), crumbs);
        // The bar keeps the same weak reference it was given as its current document.
        QCOMPARE(shown.bar->getCurrentDocument(), tree.byName(folder).toWeakRef());

        // Hit areas sit side by side, one " >  " apart; the last one is as wide as its
        // shortened text.
        const QFontMetrics metrics = shown.bar->fontMetrics();
        const QList<QRect> rects = shown.bar->crumbRects();
        QCOMPARE(rects.size(), crumbs.size());
        QCOMPARE(rects.first().left(), 0);
        // Each crumb starts where the previous one ends plus the advance of " >  ". For example, a
        // first crumb at 0 with width 48 and a separator advance of 16 puts the second crumb at
        // 64.
        for (int k = 1; k < rects.size(); ++k)
            QCOMPARE(rects.at(k).left(),
                     rects.at(k - 1).left() + rects.at(k - 1).width() + metrics.horizontalAdvance(" >  "));
        // The width is measured on the shortened text, so the long name's hit area covers only its
        // twenty characters plus "...".
        QCOMPARE(rects.last().width(), metrics.horizontalAdvance(lastShown));
    }

    // The int is the index of the crumb clicked under "2023", and the string is the folder it must
    // report. An empty target marks the last crumb, which is the folder already shown.
    void clickOnACrumb_data()
    {
        QTest::addColumn<int>("crumb");
        QTest::addColumn<QString>("target");
        QTest::newRow("全部文件") << 0 << QStringLiteral("/");
        QTest::newRow("Documents") << 1 << QStringLiteral("Documents");
        QTest::newRow("Reports") << 2 << QStringLiteral("Reports");
        QTest::newRow("2023, the shown folder") << 3 << QString();
    }

    void clickOnACrumb()
    {
        QFETCH(int, crumb);
        QFETCH(QString, target);
        Tree tree;
        MWorkspace workspace;
        ShownBar shown;
        shown.show(&workspace, tree.year);
        QSignalSpy clicked(shown.bar, &ZNavigationBar::documentClicked);
        shown.click(crumb);
        // Clicking the last crumb emits nothing and leaves all four crumbs in place.
        if (target.isEmpty()) {
            QCOMPARE(clicked.count(), 0);
            QCOMPARE(shown.bar->crumbs().size(), 4);
            return;
        }
        QCOMPARE(clicked.count(), 1);
        // The signal carries the workspace pointer first and the weak reference to the ancestor
        // second.
        QCOMPARE(clicked.first().at(0).value<MWorkspace*>(), &workspace);
        QCOMPARE(clicked.first().at(1).value<MWeakFile>(), tree.byName(target).toWeakRef());
        // The bar shows the ancestor by itself.
        QCOMPARE(shown.bar->crumbs().size(), crumb + 1);
        QCOMPARE(shown.bar->getCurrentDocument(), tree.byName(target).toWeakRef());
    }

    void hoverUnderlinesACrumbInBlue()
    {
        Tree tree;
        MWorkspace workspace;
        ShownBar shown;
        shown.show(&workspace, tree.year);
        const QList<QRect> rects = shown.bar->crumbRects();
        const QColor blue(QStringLiteral("#408CDF"));
        // Takes a fresh grab on every call so it sees the current hover. It scans the area plus up
        // to three rows below, clamped to the image height, for an exact #408CDF pixel, which
        // catches an underline drawn just under the text.
        const auto blueIn = [&](const QRect& area) {
            const QImage image = shown.bar->grab().toImage();
            for (int y = area.top(); y <= qMin(area.bottom() + 3, image.height() - 1); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (image.pixelColor(x, y) == blue)
                        return true;
            return false;
        };

        QVERIFY(!blueIn(rects.at(2)));
        WidgetTest::mouseMove(shown.bar, centreOf(rects.at(2)));
        // Hovering sets the hovered index and switches the cursor to a pointing hand. Only the
        // hovered crumb turns blue.
        QCOMPARE(shown.bar->hoveredCrumb(), 2);
        QCOMPARE(shown.bar->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(blueIn(rects.at(2)));
        QVERIFY(!blueIn(rects.at(1)));

        // Onto the separator between "Reports" and "2023".
        WidgetTest::mouseMove(shown.bar, QPoint(rects.at(2).right() + 5, centreOf(rects.at(2)).y()));
        // The point 5 pixels right of the Reports area falls on the separator, so no crumb is
        // hovered.
        QCOMPARE(shown.bar->hoveredCrumb(), -1);
        // Because WA_SetCursor is cleared, the cursor was unset rather than replaced, so the
        // widget's default cursor applies again.
        QVERIFY(!shown.bar->testAttribute(Qt::WA_SetCursor));
        QVERIFY(!blueIn(rects.at(2)));

        // Below the crumbs.
        WidgetTest::mouseMove(shown.bar, centreOf(rects.at(1)));
        QCOMPARE(shown.bar->hoveredCrumb(), 1);
        // Three pixels below the crumb's bottom edge is still inside the 22-pixel bar but outside
        // the hit area, so the hover ends.
        WidgetTest::mouseMove(shown.bar, QPoint(centreOf(rects.at(1)).x(), rects.at(1).bottom() + 3));
        QCOMPARE(shown.bar->hoveredCrumb(), -1);

        WidgetTest::mouseMove(shown.bar, centreOf(rects.at(0)));
        // A Leave event alone must clear the hover and its underline, with no mouse move required.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(shown.bar, &leave);
        QCOMPARE(shown.bar->hoveredCrumb(), -1);
        QVERIFY(!blueIn(rects.at(0)));
        // Back in between the crumbs: the plain arrow.
        WidgetTest::mouseMove(shown.bar, QPoint(rects.at(0).right() + 5, centreOf(rects.at(0)).y()));
        QVERIFY(!shown.bar->testAttribute(Qt::WA_SetCursor));
    }

    // A path the bar can no longer show is forgotten whole, so a later click cannot report
    // a workspace or folder of the past.
    void clearedPathForgetsWorkspaceAndFolder_data()
    {
        // Two ways the bar must clear: a null workspace with a live folder, or a live workspace
        // with a folder already deleted.
        QTest::addColumn<bool>("withWorkspace");
        QTest::newRow("no workspace") << false;
        QTest::newRow("dead folder") << true;
    }

    void clearedPathForgetsWorkspaceAndFolder()
    {
        QFETCH(bool, withWorkspace);
        Tree tree;
        MWorkspace workspace;
        ShownBar shown;
        shown.show(&workspace, tree.year);
        // The position is recorded while Documents is shown, so the later press lands where that
        // crumb used to be.
        const QPoint onDocuments = centreOf(shown.bar->crumbRects().at(1));
        WidgetTest::mouseMove(shown.bar, onDocuments);
        QCOMPARE(shown.bar->hoveredCrumb(), 1);

        if (withWorkspace) {
            MFileShared gone = makeFolder(QStringLiteral("gone"), {});
            const MWeakFile weak = gone.toWeakRef();
            // Dropping the only reference held here deletes the folder, so the weak reference is
            // already null when the bar receives it.
            gone.reset();
            shown.bar->setCurrentDocument(&workspace, weak);
        } else {
            shown.bar->setCurrentDocument(nullptr, tree.year.toWeakRef());
        }
        // Clearing empties the crumbs and forgets both the folder and the workspace, whichever of
        // the two inputs caused it.
        QVERIFY(shown.bar->crumbs().isEmpty());
        QVERIFY(shown.bar->getCurrentDocument().isNull());
        QVERIFY(!shown.bar->getCurrentWorkspace());
        // Repainting after the clear lays out the empty path before the press.
        shown.bar->grab();

        QSignalSpy clicked(shown.bar, &ZNavigationBar::documentClicked);
        WidgetTest::mousePress(shown.bar, onDocuments);
        WidgetTest::mouseRelease(shown.bar, onDocuments);
        QCOMPARE(clicked.count(), 0);
    }

    // A hovered index left from a longer path must not act on the shorter one.
    void staleHoverOnAShorterPathDoesNothing()
    {
        Tree tree;
        MWorkspace workspace;
        ShownBar shown;
        shown.show(&workspace, tree.longName);
        // Index 3 is "2023" in the five-crumb path of the long-name folder.
        WidgetTest::mouseMove(shown.bar, centreOf(shown.bar->crumbRects().at(3)));
        QCOMPARE(shown.bar->hoveredCrumb(), 3);
        // Documents has only two crumbs, so the hovered index 3 left over from the longer path is
        // out of range.
        shown.bar->setCurrentDocument(&workspace, tree.documents.toWeakRef());
        QSignalSpy clicked(shown.bar, &ZNavigationBar::documentClicked);
        // Released before the new path was painted, and after.
        WidgetTest::mousePress(shown.bar, QPoint(1, 1));
        WidgetTest::mouseRelease(shown.bar, QPoint(1, 1));
        // After painting the new path, the same press and release are repeated, and neither may
        // emit.
        shown.bar->grab();
        WidgetTest::mousePress(shown.bar, QPoint(1, 1));
        WidgetTest::mouseRelease(shown.bar, QPoint(1, 1));
        QCOMPARE(clicked.count(), 0);
    }

    void folderDeletedWhileShownMakesClicksDoNothing()
    {
        Tree tree;
        MWorkspace workspace;
        ShownBar shown;
        shown.show(&workspace, tree.longName);
        const QRect documents = shown.bar->crumbRects().at(1);
        QSignalSpy clicked(shown.bar, &ZNavigationBar::documentClicked);
        // Emptying the 2023 folder's children and dropping the test's pointer leaves the shown
        // folder without the references held here, while the painted crumbs are still on screen.
        tree.year->getChildren()->clear();
        tree.longName.reset();
        // A click on Documents emits nothing once the shown folder is gone.
        shown.click(1);
        QCOMPARE(clicked.count(), 0);
        // No repaint has happened, so the hit area of Documents is unchanged from before the
        // deletion.
        QCOMPARE(shown.bar->crumbRects().at(1), documents);
    }
};

TRV_TEST_MAIN(ExplorerBarTest)
#include "tst_explorerbar.moc"
