// The library's style sheet on the document panel, signed in: a few pixels and sizes that
// show the selectors reach their widgets (the tab column, the line above the all-files
// content, the heights of tree and table rows).

#include "Explorer/AFileExplorer.h"
#include "Explorer/AFileExplorerManager.h"
#include "ExplorerFixture.h"
#include "Favorite/AFavoriteExplorer.h"
#include "Favorite/AFavoriteExplorerManager.h"
#include "FileList/AFileItemModel.h"
#include "FileList/AFileManager.h"
#include "Panel/ADocumentPanel.h"
#include "Share/AShareExplorer.h"
#include "Share/ZShareDetailView.h"
#include "TestMain.h"
#include "WidgetTestTools.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFavoriteViews.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZMainTabButton.h"

#include <QImage>
#include <QPushButton>

#include <memory>

using namespace Brevik::Pav;
using namespace ExplorerTest;
using TRVStudio::ADocumentPanel;

// Checks on one shared, signed-in panel that the style sheet's selectors reach their widgets, by
// reading single pixels from grabbed images and the heights of first rows; every slot reads the
// panel that initTestCase builds.
class PanelStyleTest : public QObject
{
    Q_OBJECT

private:
    // Starts the local service and holds the signed-in world that the panel is built on; it is
    // stopped only after the window is gone.
    SignedIn mSignedIn;
    // Owns the panel through Qt parenting, so resetting it in cleanup destroys the panel before
    // the service stops.
    std::unique_ptr<QWidget> mWindow;
    // Not owned here: the panel is a child of mWindow and dies with it.
    ADocumentPanel* mPanel = nullptr;

    BZCloudManager* cloud() const { return mSignedIn.cloud(); }

    static QColor pixel(QWidget* widget, const QPoint& at)
    {
        // Renders the whole widget, style sheet included, on every call and reads one pixel in the
        // widget's own coordinates, so the point must lie inside the widget's rectangle.
        return widget->grab().toImage().pixelColor(at);
    }

private slots:
    void initTestCase()
    {
        // Applied before the panel exists, so its widgets are created under the sheet being
        // checked.
        WidgetTest::applyStudioStyleSheet();
        std::string error;
        // A failed start ends the test case with the fixture's error text instead of testing
        // against no service.
        QVERIFY2(mSignedIn.start(&error), error.c_str());
        mSignedIn.makeWorld();
        mWindow = std::make_unique<QWidget>();
        // The height leaves room below the three tabs, where the column's plain background is
        // sampled.
        mWindow->resize(1000, 760);
        mPanel = new ADocumentPanel(mSignedIn.world.get(), mWindow.get(), mWindow.get());
        mWindow->show();
        QVERIFY(mSignedIn.signIn("alice", "Team Space"));
        TRVStudio::AFileManager* files = mPanel->getFileExplorer()->getManager()->getFileManager();
        // The row-height checks need at least one file row, and the listing arrives
        // asynchronously, so setup waits for it.
        QVERIFY(TrvTest::waitUntil([&] { return files->getFileItemModel()->rowCount() > 0; }));
    }

    void cleanupTestCase()
    {
        // The window goes first so that no panel widget outlives the service it talks to.
        mWindow.reset();
        mSignedIn.stop();
    }

    void tabColumn()
    {
        // Found by object name, the same name the style sheet's selector uses, so a renamed widget
        // fails here rather than silently losing its style.
        auto* column = mPanel->findChild<QWidget*>(QStringLiteral("contentTabContainer"));
        QVERIFY(column);
        QCOMPARE(column->width(), 120);
        // Below the three tabs: the column's own background, and its line on the right.
        QCOMPARE(pixel(column, QPoint(60, column->height() - 20)), QColor(QStringLiteral("#F9F9F9")));
        // x = width - 1 is the column's last pixel column, where its right-hand line is drawn; for
        // the width of 120 checked above, that is x = 119.
        QCOMPARE(pixel(column, QPoint(column->width() - 1, column->height() - 20)), QColor(QStringLiteral("#EEEEEE")));
    }

    void lineAboveTheAllFilesContent()
    {
        auto* content = mPanel->getFileExplorer()->findChild<QWidget*>(QStringLiteral("fileContentWidget"));
        QVERIFY(content);
        // Row y = 0 is the content widget's top edge, where the line above it is drawn; the middle
        // x stays clear of the corners.
        QCOMPARE(pixel(content, QPoint(content->width() / 2, 0)), QColor(QStringLiteral("#EEEEEE")));
    }

    void rowHeights()
    {
        TRVStudio::ZDirectoryTreeView* tree = mPanel->getFileExplorer()->getDirectoryView();
        QVERIFY(tree->model() && tree->model()->rowCount() > 0);
        // index(0, 0) is the first top-level row of the tree, whose height comes from the style
        // sheet's item rule.
        QCOMPARE(tree->visualRect(tree->model()->index(0, 0)).height(), 30);

        // With false, the panel shows the detail table, whose first row is measured next.
        mPanel->setContentViewMode(false);
        TRVStudio::ZFileDetailView* table = mPanel->getFileExplorer()->getFileDetailView();
        QVERIFY(table->model()->rowCount() > 0);
        QCOMPARE(table->visualRect(table->model()->index(0, 0)).height(), 40);

        // The favourites' and the shares' tables, filled by clicking their tabs.
        mPanel->findChild<QPushButton*>(QStringLiteral("favoriteTabButton"))->click();
        // The favourites' model is filled only after its tab is opened, so the row count is polled
        // until a row exists.
        TRVStudio::ZFavoriteDetailView* favorites = mPanel->getFavoriteExplorer()->getFavoriteDetailView();
        QVERIFY(TrvTest::waitUntil([&] { return favorites->model() && favorites->model()->rowCount() > 0; }));
        QCOMPARE(favorites->visualRect(favorites->model()->index(0, 0)).height(), 40);

        mPanel->findChild<QPushButton*>(QStringLiteral("shareTabButton"))->click();
        // Same as the favourites: the share table fills asynchronously after its tab button is
        // clicked.
        TRVStudio::ZShareDetailView* shares = mPanel->getShareExplorer()->getShareDetailView();
        QVERIFY(TrvTest::waitUntil([&] { return shares->model() && shares->model()->rowCount() > 0; }));
        QCOMPARE(shares->visualRect(shares->model()->index(0, 0)).height(), 40);
    }
};

TRV_TEST_MAIN(PanelStyleTest)
#include "tst_panelstyle.moc"
