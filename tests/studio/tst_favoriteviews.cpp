// The favourites' table and icon grid on a model of local file objects: the row buttons
// and their pictures, no editing in either view, sorting by a header click, and the
// delegate's owner.
#include "AConfiguration.h"
#include "AFilePrivilegeHelper.h"
#include "FileList/AFileItemModel.h"
#include "TestMain.h"
#include "WidgetTestTools.h"
#include "Widgets/ZFavoriteViews.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVStudio::AFileItemModel;
using TRVStudio::ZFavoriteDetailItemDelegate;
using TRVStudio::ZFavoriteDetailView;
using TRVStudio::ZFavoriteListView;

namespace {

// Privilege helper whose answer each test sets directly: canDownload and canShare both return the
// one download flag, so clearing it turns off both checks that the operations rows look at.
class Privileges : public TRVStudio::AFilePrivilegeHelper
{
public:
    bool download = true;
    bool canDownload(const MWeakFile&) override { return download; }
    bool canShare(const MWeakFile&) override { return download; }
};

// Builds a file whose id comes from its name, so "a.txt" gets "id-a.txt" and distinct names give
// distinct ids. Every file gets the same update time, which leaves name and size as the only
// things that tell rows apart.
QSharedPointer<MFile> makeFile(const QString& name, qint64 size)
{
    auto file = QSharedPointer<MFile>::create();
    file->setId(QStringLiteral("id-") + name);
    file->setFileName(name);
    file->setSize(size);
    file->setUpdateTime(1700000000000);
    return file;
}

// Loads a picture from the Main images folder of the application's resources, so "icon_share"
// becomes ":/TRVStudio/Resources/Images/Main/icon_share.png". A resource that is not there gives a
// null image, and operations checks for that.
QImage mainImage(const QString& name)
{
    return QImage(QStringLiteral(":/TRVStudio/Resources/Images/Main/") + name + QStringLiteral(".png"));
}

// Reads the display text of column 0 for every top-level row in model order, so after a sort it
// shows the order the model holds now.
QStringList rowNames(const QAbstractItemModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data().toString();
    return names;
}

} // namespace

// Each test builds a fresh three-file model and a fresh window holding both views in init, and
// cleanup drops them, so a privilege flag or a sort order set by one test never reaches the next.
class FavoriteViewsTest : public QObject
{
    Q_OBJECT

private:
    // Handed to AConfiguration in initTestCase as the custom data location; it has to stay valid
    // for the whole run.
    QTemporaryDir mData;
    Privileges mPrivileges;
    // Owned by the test and not by the window, because cleanup has to control the order in which
    // the model and the views are destroyed.
    std::unique_ptr<AFileItemModel> mModel;
    std::unique_ptr<QWidget> mWindow;
    // Both views are children of mWindow. After cleanup these pointers dangle until init sets them
    // again.
    ZFavoriteDetailView* mDetail = nullptr;
    ZFavoriteListView* mIcons = nullptr;

    // The table's delegate, cast to the favourites delegate type. qobject_cast gives null if the
    // table carries a delegate of any other type.
    ZFavoriteDetailItemDelegate* delegate() const
    {
        return qobject_cast<ZFavoriteDetailItemDelegate*>(mDetail->itemDelegate());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mData.isValid());
        TRVStudio::AConfiguration::setAppCustomDataLocation(mData.path());
    }

    void init()
    {
        // Puts download back to true, so a row of operations that cleared it does not carry over
        // into the next test.
        mPrivileges = Privileges();
        mModel = std::make_unique<AFileItemModel>(&mPrivileges);
        // The files go in as b, a, c with sizes 10, 30, 20. Neither the name order nor the size
        // order matches the insertion order, so a sort changes what rowNames reads.
        mModel->setFiles(QStringLiteral("ws"), {makeFile(QStringLiteral("b.dwg"), 10), makeFile(QStringLiteral("a.txt"), 30),
                                                makeFile(QStringLiteral("c.png"), 20)});
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(720, 420);
        mDetail = new ZFavoriteDetailView(mWindow.get());
        mIcons = new ZFavoriteListView(mWindow.get());
        // Both views show the one model, so row 0 in operations is the same file whichever view
        // draws it.
        mDetail->setModel(mModel.get());
        mIcons->setModel(mModel.get());
    }

    void cleanup()
    {
        // The window goes first. Its views still point at the model while they are being torn
        // down, so the model has to outlive them.
        mWindow.reset();
        mModel.reset();
    }

    // Operations 0 to 3 are remove, share, download and show-folder. Only share and download
    // follow the download flag. Operation 4 is past operationCount, so it has no picture, no
    // tooltip and is never enabled.
    void operations_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("toolTip");
        const QString remove = QString::fromUtf8("取消收藏");
        const QString share = QString::fromUtf8("分享");
        const QString download = QString::fromUtf8("下载");
        const QString folder = QString::fromUtf8("转到所在目录");
        QTest::newRow("remove") << 0 << true << true << "Favorite/favorite_delete" << remove;
        QTest::newRow("remove, no download") << 0 << false << true << "Favorite/favorite_delete" << remove;
        QTest::newRow("share") << 1 << true << true << "icon_share" << share;
        QTest::newRow("share, no download") << 1 << false << false << "icon_share" << share;
        QTest::newRow("download") << 2 << true << true << "icon_download" << download;
        QTest::newRow("download, no download") << 2 << false << false << "icon_download" << download;
        QTest::newRow("folder") << 3 << true << true << "icon_showFolder" << folder;
        QTest::newRow("folder, no download") << 3 << false << true << "icon_showFolder" << folder;
        QTest::newRow("beyond") << 4 << true << false << QString() << QString();
    }

    // A disabled button keeps its plain picture under the mouse.
    void operations()
    {
        QFETCH(int, operation);
        QFETCH(bool, download);
        QFETCH(bool, enabled);
        QFETCH(QString, image);
        QFETCH(QString, toolTip);
        // This is set before any delegate call, because according to the table above the enabled
        // state of share and download follows this flag.
        mPrivileges.download = download;
        const QModelIndex index = mModel->index(0, 0);
        QCOMPARE(delegate()->operationCount(), 4);
        QCOMPARE(delegate()->isOperationEnabled(operation, index), enabled);
        QCOMPARE(delegate()->operationToolTip(operation), toolTip);
        if (image.isEmpty()) {
            QVERIFY(delegate()->operationImage(operation, index, true).isNull());
            QVERIFY(delegate()->operationImage(operation, index, false).isNull());
            return;
        }
        const QImage plain = mainImage(image);
        const QImage hover = mainImage(image + QStringLiteral("_hover"));
        // Guards the comparisons below: if the plain and hover pictures were identical, the hover
        // check could not tell the two apart.
        QVERIFY(!plain.isNull() && !hover.isNull() && plain != hover);
        QCOMPARE(delegate()->operationImage(operation, index, false), plain);
        // Worked case: the "share, no download" row is disabled, so its hovered picture must still
        // equal icon_share.png rather than icon_share_hover.png.
        QCOMPARE(delegate()->operationImage(operation, index, true), enabled ? hover : plain);
        // An index without a model enables nothing.
        QVERIFY(!delegate()->isOperationEnabled(operation, QModelIndex()));
    }

    void views_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::newRow("table") << false;
        QTest::newRow("icons") << true;
    }

    void noEditing()
    {
        QFETCH(bool, icons);
        // Picks the view under test and hides the other one, so the clicks and keys reach only the
        // chosen view.
        QAbstractItemView* view = icons ? static_cast<QAbstractItemView*>(mIcons) : mDetail;
        (icons ? static_cast<QWidget*>(mDetail) : mIcons)->hide();
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        const QModelIndex index = mModel->index(1, 0);
        view->setCurrentIndex(index);
        // A double-click and F2 are the two usual triggers for an editor, and the test sends both.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        QTest::keyClick(view, Qt::Key_F2);
        QCoreApplication::processEvents();
        // An open editor would show up as a QLineEdit child of the view. None may exist once the
        // events have been processed.
        QVERIFY(!view->findChild<QLineEdit*>());
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    }
    // Reuses the table and icons rows, so noEditing runs once for each view.
    void noEditing_data() { views_data(); }

    void headerClickSorts()
    {
        mWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
        QHeaderView* header = mDetail->header();
        QVERIFY(!header->stretchLastSection());
        // Clicks 20 pixels into the first section, the name column, halfway down the header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
        const QStringList first = rowNames(*mModel);
        QCOMPARE(first.size(), 3);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
        const QStringList second = rowNames(*mModel);
        QStringList reversed(second.rbegin(), second.rend());
        // The second click has to give exactly the reverse of the first order, whichever direction
        // the first click chose.
        QCOMPARE(first, reversed);
        // One of the two orders has to be ascending by name (a.txt, b.dwg, c.png). The test does
        // not fix which click produces it.
        QVERIFY(first == (QStringList{"a.txt", "b.dwg", "c.png"}) || second == (QStringList{"a.txt", "b.dwg", "c.png"}));
    }

    void defaultWidthsAndIconGrid()
    {
        // With the fresh data folder, the four columns come out at 200, 115, 75 and 140 pixels.
        mDetail->restoreColumnWidths();
        QCOMPARE(mDetail->columnWidth(0), 200);
        QCOMPARE(mDetail->columnWidth(1), 115);
        QCOMPARE(mDetail->columnWidth(2), 75);
        QCOMPARE(mDetail->columnWidth(3), 140);
        QCOMPARE(mIcons->viewMode(), QListView::IconMode);
        QCOMPARE(mIcons->iconSize(), QSize(96, 72));
        QCOMPARE(mIcons->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    // The icon view's delegate goes with its view.
    void delegateBelongsToItsView()
    {
        // Created without a parent, so resetting the unique_ptr is the only thing that destroys
        // it.
        auto view = std::make_unique<ZFavoriteListView>();
        // QPointer turns null when the object it watches is destroyed, which is what the last
        // check relies on.
        QPointer<QAbstractItemDelegate> delegate = view->itemDelegate();
        QVERIFY(delegate);
        QCOMPARE(delegate->parent(), view.get());
        view.reset();
        // The delegate is a child of the view, so destroying the view deletes the delegate as
        // well.
        QVERIFY(!delegate);
    }
};

TRV_TEST_MAIN(FavoriteViewsTest)
#include "tst_favoriteviews.moc"
