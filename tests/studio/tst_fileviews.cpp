// The file explorer's table and icon grid on a model filled with local file objects:
// the hovered row's buttons and what they do, the clipboard keys, the editor, the kept
// column widths, resizing, the grid cells and their pictures, and thumbnails asked for
// once per file.
#include "AConfiguration.h"
#include "AFilePrivilegeHelper.h"
#include "EmptyTips.h"
#include "FileList/AFileItemModel.h"
#include "TestMain.h"
#include "WidgetTestTools.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileListView.h"

#include <QBuffer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>

#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVStudio::AConfiguration;
using TRVStudio::AFileItemModel;
using TRVStudio::AFileModelColumn;
using TRVStudio::AFileModelColumnList;
using TRVStudio::ZFileDetailItemDelegate;
using TRVStudio::ZFileDetailItemDelegateBase;
using TRVStudio::ZFileDetailView;
using TRVStudio::ZFileListView;

namespace {

// Answers every privilege question with the flags the test sets.
class Privileges : public TRVStudio::AFilePrivilegeHelper
{
public:
    // The flags start true, so every file is allowed every operation unless a test clears one;
    // init() restores them by assigning a fresh Privileges, so a setting never carries over to the
    // next case.
    bool del = true;
    bool download = true;
    bool preview = true;
    // The file argument is ignored, so each row of the model gets the same answer for a given
    // question.
    bool canPreview(const MWeakFile&) override { return preview; }
    bool canDownload(const MWeakFile&) override { return download; }
    bool canDelete(const MWeakFile&) override { return del; }
};

// Builds a file whose id comes from its name ("id-a.txt" for "a.txt"), so distinct names give
// distinct ids; every file gets the same update time and the same two privilege strings, so rows
// differ only by name, folder flag and size.
QSharedPointer<MFile> makeFile(const QString& name, bool folder = false, qint64 size = 100)
{
    auto file = QSharedPointer<MFile>::create();
    file->setId(QStringLiteral("id-") + name);
    file->setFileName(name);
    file->setIsFolder(folder);
    file->setSize(size);
    file->setUpdateTime(1700000000000);
    file->setPrivileges(QStringList{QStringLiteral("view"), QStringLiteral("update")});
    return file;
}

// Loads an image from the application's resources and converts it to ARGB32, so its pixels and
// alpha compare directly with rendered shots; a resource that fails to load gives a null image,
// which telltalePixel turns into (-1, -1).
QImage mainImage(const QString& name)
{
    return QImage(QStringLiteral(":/TRVStudio/Resources/Images/Main/") + name + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// Same as mainImage but for the menu's images, where the greyed "_disable" pictures come from.
QImage menuImage(const QString& name)
{
    return QImage(QStringLiteral(":/TRVStudio/Resources/Images/Menu/") + name + QStringLiteral(".png"))
        .convertToFormat(QImage::Format_ARGB32);
}

// A pixel both images paint opaquely in different colours: there the view shows which
// of the two it drew.
QPoint telltalePixel(const QImage& a, const QImage& b)
{
    // Scans a row by row from the top-left and returns the first match, so a given pair always
    // yields the same point; b is read at a's coordinates, so both images are expected to share
    // a's size.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(a.pixel(x, y)) == 255 && qAlpha(b.pixel(x, y)) == 255 && a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
        }
    }
    // No such pixel: either image is null, or the two agree wherever both are opaque; callers
    // check x >= 0 before using the point.
    return QPoint(-1, -1);
}

// Returns PNG bytes in the form setThumbnailData takes; cellsAndPictures tells the stretched
// halves apart by their two colours.
QByteArray twoColourPng()
{
    // Left half red, right half blue: a scaled copy shows both halves across the cell.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Columns 10 to 19 turn blue and 0 to 9 stay red; the temporary QPainter is destroyed at the
    // end of this statement, so painting is finished before the image is saved.
    QPainter(&image).fillRect(10, 0, 10, 10, Qt::blue);
    // QBuffer writes straight into bytes, and it must be open for writing before save, or nothing
    // is written and an empty array comes back.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts a pixel as ink when its grey level on the 0..255 scale is below 160: #333333 gives 51 and
// is dark, while white (255) and #EEEEEE (238) are light.
bool isDark(QRgb pixel)
{
    return qGray(pixel) < 160;
}

} // namespace

// Qt Test calls init() before and cleanup() after each slot, and again for each row of a
// data-driven slot, so every case starts with a new model, window, pair of views and settings
// location.
class FileViewsTest : public QObject
{
    Q_OBJECT

private:
    // Deleted and replaced by the next init(), so the column widths a case saves are gone by the
    // next case.
    std::unique_ptr<QTemporaryDir> mData;
    // The model is given this object's address, so it must outlive mModel; it is reset by
    // assignment and never replaced.
    Privileges mPrivileges;
    // Destroyed in cleanup() after the window, so the views never show a model that is already
    // gone.
    std::unique_ptr<AFileItemModel> mModel;
    // Owns mDetail and mIcons as children; after cleanup() resets it, those two pointers dangle
    // until the next init() sets them again.
    std::unique_ptr<QWidget> mWindow;
    ZFileDetailView* mDetail = nullptr;
    ZFileListView* mIcons = nullptr;
    // The list last given to fill(), kept so tests can change a file object (its thumbnail) or
    // hand the same list back to the model.
    QList<QSharedPointer<MFile>> mFiles;

    // qobject_cast yields null when the table's delegate is of another type; callers use the
    // result directly.
    ZFileDetailItemDelegate* detailDelegate() const
    {
        return qobject_cast<ZFileDetailItemDelegate*>(mDetail->itemDelegate());
    }

    // Replaces the columns and rows in one call; with the default empty list the table has four
    // columns, and with two attributes added it has six, as columnWidths counts.
    void fill(const QList<QSharedPointer<MFile>>& files, const AFileModelColumnList& columns = AFileModelColumnList())
    {
        mFiles = files;
        mModel->setColumnsAndFiles(QStringLiteral("ws"), columns, files);
    }

    // Shows one of the two views alone in the window.
    void showOnly(QAbstractItemView* view, const QSize& size = QSize(700, 400))
    {
        // The hidden view neither paints nor takes the pointer, so a render or hover reaches only
        // the view under test, while both keep sharing the model.
        mDetail->setVisible(view == mDetail);
        mIcons->setVisible(view == mIcons);
        view->resize(size);
        mWindow->show();
        // A failed QVERIFY here returns only from this helper; the failure is recorded, but the
        // calling slot does not stop at that point.
        QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
    }

    // Column 0's rectangle in viewport coordinates, the same frame the delegate's operationRect
    // and the mouse helpers use.
    QRect nameCell(int row) const { return mDetail->visualRect(mModel->index(row, 0)); }

    // Events are processed after the move, so the view has handled the hover and its repaint
    // before a test renders or clicks.
    void hover(QAbstractItemView* view, const QPoint& pos)
    {
        WidgetTest::mouseMove(view->viewport(), pos);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        // Fresh settings for every case: the widths are kept there.
        mData = std::make_unique<QTemporaryDir>();
        // A directory that could not be created would leave the settings location pointing nowhere
        // usable, so the case stops here.
        QVERIFY(mData->isValid());
        // Settings are read from and written to this empty directory, so no saved width from
        // earlier runs is found.
        AConfiguration::setAppCustomDataLocation(mData->path());
        mPrivileges = Privileges();
        // The model asks mPrivileges, via its address, which operations each row allows.
        mModel = std::make_unique<AFileItemModel>(&mPrivileges);
        mWindow = std::make_unique<QWidget>();
        mWindow->resize(720, 420);
        mDetail = new ZFileDetailView(mWindow.get());
        mIcons = new ZFileListView(mWindow.get());
        mDetail->setModel(mModel.get());
        mIcons->setModel(mModel.get());
        // The icon grid uses the table's selection model, so a selection made through either view
        // is seen by both.
        mIcons->setSelectionModel(mDetail->selectionModel());
        // Four rows: the folder "Drawings", then a.txt, b.txt and c.txt; the tests take row 0 to
        // be the folder and rows 1 to 3 to be the files.
        fill({makeFile(QStringLiteral("Drawings"), true), makeFile(QStringLiteral("a.txt")),
              makeFile(QStringLiteral("b.txt")), makeFile(QStringLiteral("c.txt"))});
    }

    void cleanup()
    {
        // The window and its views go before the model they show; the data location is cleared,
        // while mData stays until the next init() replaces it.
        mWindow.reset();
        mModel.reset();
        mFiles.clear();
        AConfiguration::setAppCustomDataLocation(QString());
    }

    // --- Table --------------------------------------------------------------------------

    void operationGeometry_data()
    {
        // Each row gives a point in a 300 x 40 cell and the operation index operationAt must
        // return there, -1 meaning no button.
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("operation");
        // Cell (0, 0) .. (299, 39): button 0 spans x 268 .. 283, y 12 .. 27.
        QTest::newRow("button 0, right edge") << QPoint(283, 20) << 0;
        // x 284 is one past button 0's right edge, in the 16-pixel margin before the cell's last
        // column, x 299.
        QTest::newRow("right margin") << QPoint(284, 20) << -1;
        QTest::newRow("button 0, inside") << QPoint(270, 20) << 0;
        // The buttons are 26 apart (268 - 216 = 52 over two steps), so button 1 covers x 242 ..
        // 257, and x 258 .. 267 is the gap before button 0.
        QTest::newRow("gap between 1 and 0") << QPoint(260, 20) << -1;
        QTest::newRow("button 1") << QPoint(250, 20) << 1;
        QTest::newRow("button 2") << QPoint(220, 20) << 2;
        QTest::newRow("left of all buttons") << QPoint(200, 20) << -1;
        QTest::newRow("band above") << QPoint(270, 11) << -1;
        QTest::newRow("top row of buttons") << QPoint(270, 12) << 0;
        // y 28 lies one row below the 16-pixel button yet still counts, so the hit area reaches
        // one row lower than operationRect; y 29 is the first miss.
        QTest::newRow("lowest row counted") << QPoint(270, 28) << 0;
        QTest::newRow("band below") << QPoint(270, 29) << -1;
        // x 320 lies past the cell's right edge at 299, so no button is found there.
        QTest::newRow("outside the cell") << QPoint(320, 20) << -1;
    }

    // Checks hit-testing against the geometry methods on a cell given by hand, with no view shown
    // and no row involved.
    void operationGeometry()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, operation);
        const QRect cell(0, 0, 300, 40);
        ZFileDetailItemDelegateBase* delegate = detailDelegate();
        QCOMPARE(delegate->operationAt(cell, pos), operation);
        // y 12 equals (40 - 16) / 2, the 16-pixel button centred in the 40-pixel cell; its x
        // leaves 16 pixels to the cell's right edge.
        QCOMPARE(delegate->operationRect(cell, 0), QRect(268, 12, 16, 16));
        QCOMPARE(delegate->operationRect(cell, 2), QRect(216, 12, 16, 16));
        // An index of -1, which operationAt returns for a miss, gives a null rectangle instead of
        // a position.
        QVERIFY(delegate->operationRect(cell, -1).isNull());
        // The button band takes the full cell height, 0 .. 39, and runs from button 2's left edge
        // at 216 to x 298, one short of the cell's right edge.
        QCOMPARE(delegate->operationsRect(cell), QRect(QPoint(216, 0), QPoint(298, 39)));
    }

    // Index 0 is the delete button, 1 download and 2 preview, as the image names in the rows show.
    void hoveredRowShowsButtons_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("image");
        QTest::newRow("delete enabled") << 0 << true << "icon_delete";
        QTest::newRow("delete disabled") << 0 << false << "icon_delete";
        QTest::newRow("download enabled") << 1 << true << "icon_download";
        QTest::newRow("preview disabled") << 2 << false << "icon_preview";
    }

    void hoveredRowShowsButtons()
    {
        QFETCH(int, operation);
        QFETCH(bool, enabled);
        QFETCH(QString, image);
        // All three flags are set alike, so the other button checked further down has the same
        // state as the one under the pointer.
        mPrivileges.del = mPrivileges.download = mPrivileges.preview = enabled;
        showOnly(mDetail);
        // A button the row allows lights up under the pointer; one it does not is drawn
        // greyed, as the context menu draws its entry, and never lights up.
        const QImage normal = mainImage(image);
        // An allowed button under the pointer shows its "_hover" picture; a disallowed one shows
        // the menu's "_disable" picture.
        const QImage shown = enabled ? mainImage(image + QStringLiteral("_hover")) : menuImage(image + "_disable");
        const QPoint probe = telltalePixel(normal, shown);
        // Fails when a picture did not load or the two pictures do not differ anywhere both are
        // opaque.
        QVERIFY(probe.x() >= 0);

        // Row 2 is b.txt, a file, so all three buttons belong to it.
        const QRect hoveredCell = nameCell(2);
        const QRect button = detailDelegate()->operationRect(hoveredCell, operation);
        hover(mDetail, button.center());
        const QImage shot = WidgetTest::render(mDetail->viewport());

        // The shot's pixel at the button's top-left plus the probe offset must match the expected
        // picture, so the picture is drawn at operationRect's top-left at its own size.
        QCOMPARE(shot.pixelColor(button.topLeft() + probe).rgb(), shown.pixelColor(probe).rgb());
        // Another button of the hovered row shows its normal image, or its greyed one.
        const int other = (operation + 1) % 3;
        const QString otherName = QStringList{"icon_delete", "icon_download", "icon_preview"}.at(other);
        const QImage otherNormal = mainImage(otherName);
        const QImage otherShown = enabled ? otherNormal : menuImage(otherName + "_disable");
        // When allowed, the probe is placed where the normal and hover pictures differ, so seeing
        // the normal colour proves the other button did not light up.
        const QPoint otherProbe = telltalePixel(otherNormal, enabled ? mainImage(otherName + QStringLiteral("_hover"))
                                                                     : otherShown);
        QCOMPARE(shot.pixelColor(detailDelegate()->operationRect(hoveredCell, other).topLeft() + otherProbe).rgb(),
                 otherShown.pixelColor(otherProbe).rgb());
        // Rows not under the pointer show no buttons.
        const QRect quietButton = detailDelegate()->operationRect(nameCell(1), operation);
        // In row 1, which is not hovered, the colour the button would have at the probe must be
        // absent from the whole button area.
        QVERIFY(!WidgetTest::anyPixelOf(shot, quietButton, (enabled ? normal : shown).pixelColor(probe)));
    }

    void clickOnButton_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled: an operation on the row") << true;
        QTest::newRow("disabled: a plain click") << false;
    }

    void clickOnButton()
    {
        QFETCH(bool, enabled);
        mPrivileges.del = enabled;
        showOnly(mDetail);
        // Rows 1 and 3 are selected first, so the test can tell whether the operation acts on the
        // selection or on the clicked row.
        mDetail->selectionModel()->select(mModel->index(1, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        mDetail->selectionModel()->select(mModel->index(3, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QSignalSpy operations(mDetail, SIGNAL(requestOperation(int,QModelIndexList)));

        // The centre of row 2's delete button.
        const QPoint pos = detailDelegate()->operationRect(nameCell(2), 0).center();
        // The pointer is moved onto the button before the press arrives, so the row is hovered
        // when it is clicked.
        hover(mDetail, pos);
        QTest::mouseClick(mDetail->viewport(), Qt::LeftButton, Qt::NoModifier, pos);

        if (enabled) {
            QCOMPARE(operations.count(), 1);
            QCOMPARE(operations.at(0).at(0).toInt(), 0);
            // The operation carries the clicked row alone, not the rows 1 and 3 that were
            // selected.
            QCOMPARE(operations.at(0).at(1).value<QModelIndexList>(), QModelIndexList{mModel->index(2, 0)});
        } else {
            QCOMPARE(operations.count(), 0);
            // The click went to the table: the row is now the selection.
            QCOMPARE(mDetail->selectionModel()->selectedRows(), QModelIndexList{mModel->index(2, 0)});
        }
    }

    void buttonToolTips_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("tip");
        // The row names pair each button index with the text its tip must show.
        QTest::newRow("delete") << 0 << QString::fromUtf8("删除");
        QTest::newRow("download") << 1 << QString::fromUtf8("下载");
        QTest::newRow("preview") << 2 << QString::fromUtf8("预览");
        // A point in the gap before button 0 must leave no tip showing at all.
        QTest::newRow("gap between buttons") << -1 << QString();
    }

    void buttonToolTips()
    {
        QFETCH(int, operation);
        QFETCH(QString, tip);
        showOnly(mDetail);
        const QRect cell = nameCell(1);
        // For the gap row the point is 3 pixels left of button 0; in a 300-pixel cell that is x
        // 265, within the 258 .. 267 gap.
        const QPoint pos = operation >= 0 ? detailDelegate()->operationRect(cell, operation).center()
                                          : detailDelegate()->operationRect(cell, 0).topLeft() - QPoint(3, 0);
        // Clears any tip left from earlier, so QToolTip::text() reflects only this event.
        QToolTip::hideText();
        // The help event carries both the viewport position and its global screen position, as a
        // real tooltip request does.
        QHelpEvent help(QEvent::ToolTip, pos, mDetail->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(mDetail->viewport(), &help);
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
    }

    void dragNeitherSelectsNorDrags()
    {
        showOnly(mDetail);
        // Extended selection is set explicitly, the mode in which a drag would normally extend the
        // selection.
        mDetail->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Both ends are 20 pixels into the name cells of rows 1 and 3, to the left of the buttons.
        const QPoint from(nameCell(1).left() + 20, nameCell(1).center().y());
        const QPoint to(nameCell(3).left() + 20, nameCell(3).center().y());
        WidgetTest::mousePress(mDetail->viewport(), from);
        // Five moves with the left button held; step 3, for example, is 3/5 of the way, so the
        // pointer crosses row 2 before it reaches row 3.
        for (int step = 1; step <= 5; ++step)
            WidgetTest::mouseMove(mDetail->viewport(), from + (to - from) * step / 5, Qt::LeftButton);
        WidgetTest::mouseRelease(mDetail->viewport(), to);
        // The base would extend the selection over the rows passed.
        QCOMPARE(mDetail->selectionModel()->selectedRows(), QModelIndexList{mModel->index(1, 0)});
    }

    void longNameElidedInTheMiddle()
    {
        // The 40 x's make the name far too long for a 300-pixel cell, so it must be cut.
        const QString name = QStringLiteral("a-very-long-file-name-that-does-not-fit-in-the-cell-%1.txt")
                                 .arg(QString(40, QLatin1Char('x')));
        fill({makeFile(name)});
        showOnly(mDetail);
        // A fixed width makes the text room below predictable.
        mDetail->setColumnWidth(0, 300);
        const QRect cell = nameCell(0);
        const QImage shot = WidgetTest::render(mDetail->viewport());

        // What the row must show: the name cut in the middle to the room left of the buttons.
        const QFontMetrics metrics(mDetail->viewport()->font());
        // The room for the text: with the cell at x 0 .. 299, that is 299 - 78 - 5 - 0 - 51 = 165
        // pixels, the three 26-pixel button steps and the left area taken off.
        const int available = cell.right() - 26 * 3 - 5 - cell.left() - 51;
        const QString shown = metrics.elidedText(name, Qt::ElideMiddle, available);
        // Checks that the name was really cut (U+2026 is the ellipsis) and that both of its ends
        // remain.
        QVERIFY(shown.contains(QChar(0x2026)) && shown.startsWith(QLatin1String("a-very")) && shown.endsWith(".txt"));
        // The expected picture is the shot with the text area blanked and the cut name drawn again
        // by hand.
        QImage expected = shot.copy();
        {
            QPainter painter(&expected);
            const QRect textArea(cell.left() + 52, cell.top(), cell.width() - 52, cell.height() - 1);
            // The background colour is sampled 2 pixels inside the cell's top-right corner, above
            // the buttons and clear of the text.
            painter.fillRect(textArea, shot.pixelColor(cell.right() - 2, cell.top() + 2));
            painter.setFont(mDetail->viewport()->font());
            painter.setPen(QColor(QStringLiteral("#333333")));
            // Places the baseline at top + (ascent + height) / 2; e.g. with a 40-pixel row and an
            // ascent of 13, at top + 26.
            painter.drawText(QPoint(cell.left() + 52, cell.top() + (metrics.ascent() + cell.height()) / 2), shown);
        }
        // Only the text area is compared, leaving out the first 52 pixels of the cell and its last
        // row.
        const QRect compared(cell.left() + 52, cell.top(), cell.width() - 52, cell.height() - 1);
        QCOMPARE(shot.copy(compared), expected.copy(compared));
    }

    void clipboardKeys_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("signal");
        // Modifiers are kept as int so they fit a test data column.
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        for (bool icons : {false, true}) {
            const char* view = icons ? "icons" : "table";
            QTest::addRow("%s Ctrl+C", view) << icons << int(Qt::Key_C) << ctrl << "requestCopySelection";
            QTest::addRow("%s Ctrl+X", view) << icons << int(Qt::Key_X) << ctrl << "requestMoveSelection";
            QTest::addRow("%s Ctrl+V", view) << icons << int(Qt::Key_V) << ctrl << "requestPasteClipboard";
            // Ctrl+Shift+C has an empty signal name, so none of the three signals may fire.
            QTest::addRow("%s Ctrl+Shift+C", view) << icons << int(Qt::Key_C) << ctrlShift << "";
        }
    }

    void clipboardKeys()
    {
        QFETCH(bool, icons);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, signal);
        // The cast gives both branches of the conditional one pointer type.
        QAbstractItemView* view = icons ? static_cast<QAbstractItemView*>(mIcons) : mDetail;
        showOnly(view);
        QSignalSpy copy(view, SIGNAL(requestCopySelection()));
        QSignalSpy move(view, SIGNAL(requestMoveSelection()));
        QSignalSpy paste(view, SIGNAL(requestPasteClipboard()));
        // The key is sent to the view itself, not to its viewport.
        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Each spy must fire exactly once when its signal is the row's, and not at all otherwise.
        QCOMPARE(copy.count(), signal == QLatin1String("requestCopySelection") ? 1 : 0);
        QCOMPARE(move.count(), signal == QLatin1String("requestMoveSelection") ? 1 : 0);
        QCOMPARE(paste.count(), signal == QLatin1String("requestPasteClipboard") ? 1 : 0);
    }

    void contextMenuIsASignal()
    {
        // Runs without showing the window, so the signal does not depend on the views being
        // visible.
        for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(mDetail), static_cast<QAbstractItemView*>(mIcons)}) {
            QSignalSpy menu(view, SIGNAL(requestContextMenu()));
            // A mouse-reason context menu event at (5, 5), sent directly to the viewport, must
            // give exactly one requestContextMenu.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
            QApplication::sendEvent(view->viewport(), &event);
            QCOMPARE(menu.count(), 1);
        }
    }

    // The name editor starts with the name selected without its extension; a folder's
    // name whole.
    void renameSelectsTheNameWithoutExtension_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        QTest::newRow("table, file") << false << QStringLiteral("a.txt") << QStringLiteral("a");
        QTest::newRow("icons, file") << true << QStringLiteral("a.txt") << QStringLiteral("a");
        QTest::newRow("table, folder") << false << QStringLiteral("Drawings") << QStringLiteral("Drawings");
        QTest::newRow("icons, folder") << true << QStringLiteral("Drawings") << QStringLiteral("Drawings");
    }

    void renameSelectsTheNameWithoutExtension()
    {
        QFETCH(bool, icons);
        QFETCH(QString, name);
        QFETCH(QString, selected);
        QAbstractItemView* view = icons ? static_cast<QAbstractItemView*>(mIcons) : mDetail;
        showOnly(view);
        QModelIndex index;
        // The row is found by its shown name instead of by position.
        for (int row = 0; row < mModel->rowCount(); ++row) {
            if (mModel->index(row, 0).data().toString() == name)
                index = mModel->index(row, 0);
        }
        QVERIFY(index.isValid());
        view->setCurrentIndex(index);
        // F2 opens the editor on the current index.
        QTest::keyClick(view, Qt::Key_F2);
        // The editor is looked for as a QLineEdit anywhere among the view's descendants.
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        // For "a.txt" only "a" is selected, the ".txt" left out; a folder's name is selected
        // whole.
        QCOMPARE(editor->selectedText(), selected);
        QCOMPARE(editor->selectionStart(), 0);
        // In the icon grid the editor takes the name's place below the picture.
        if (icons) {
            const QRect cell = view->visualRect(index);
            // 82 pixels below the cell's top, the same offset where longNameStaysInItsCell finds
            // the name's text.
            QCOMPARE(editor->geometry().top(), cell.top() + 82);
            QVERIFY(editor->geometry().left() >= cell.left() && editor->geometry().right() <= cell.right());
        }
    }

    void escapeKeepsTheEditor_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::newRow("table") << false;
        QTest::newRow("icons") << true;
    }

    void escapeKeepsTheEditor()
    {
        QFETCH(bool, icons);
        QAbstractItemView* view = icons ? static_cast<QAbstractItemView*>(mIcons) : mDetail;
        showOnly(view);
        const QModelIndex index = mModel->index(1, 0);
        view->setCurrentIndex(index);
        // Renaming starts with the platform's edit key, never by a click.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
        QVERIFY(!view->findChild<QLineEdit*>());
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("renamed.txt"));
        // Escape is sent to the editor after its text was changed.
        QTest::keyClick(editor, Qt::Key_Escape);
        // Lets queued events run, so a deferred close of the editor would have happened before the
        // checks.
        QCoreApplication::processEvents();
        // The same editor is still present and visible with the new text: Escape neither closes it
        // nor brings the old name back.
        QVERIFY(view->findChild<QLineEdit*>() == editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("renamed.txt"));
    }

    void columnWidths_data()
    {
        QTest::addColumn<bool>("attributes");
        QTest::addColumn<QVariantMap>("saved");
        QTest::addColumn<QList<int>>("widths");
        // The key strings are used as they stand; the "WithA" keys belong to listings with
        // attribute columns.
        const QString name = QString::fromUtf8("ColWidth_File_文件名");
        const QString nameWithA = QString::fromUtf8("ColWidth_File_WithA_文件名");
        const QString size = QString::fromUtf8("ColWidth_File_大小");
        const QString author = QStringLiteral("ColWidth_File_WithA_author");
        const QString attributeDefault = QStringLiteral("ColWidth_File_WithA_AttributeDefault");
        // The default widths of the four standard columns; each attribute column defaults to 75.
        QTest::newRow("nothing saved") << false << QVariantMap() << QList<int>{300, 115, 90, 125};
        QTest::newRow("saved widths") << false << QVariantMap{{name, 222}, {size, 60}} << QList<int>{222, 115, 60, 125};
        // A stored 0, or a value that is not a number, leaves the default width.
        QTest::newRow("saved 0 or not a number") << false << QVariantMap{{name, 0}, {size, QStringLiteral("wide")}}
                                                << QList<int>{300, 115, 90, 125};
        // With attribute columns, the plain key's 222 is ignored and column 0 takes 180 from its
        // "WithA" key.
        QTest::newRow("with attributes: own keys") << true << QVariantMap{{name, 222}, {nameWithA, 180}}
                                                  << QList<int>{180, 115, 90, 125, 75, 75};
        // Only the "author" column takes its own width; "status" keeps 75.
        QTest::newRow("attribute saved") << true << QVariantMap{{author, 140}} << QList<int>{300, 115, 90, 125, 140, 75};
        // Changing the attribute default gives every attribute column without a width of its own,
        // here both, 95.
        QTest::newRow("attribute default changed") << true << QVariantMap{{attributeDefault, 95}}
                                                  << QList<int>{300, 115, 90, 125, 95, 95};
    }

    void columnWidths()
    {
        QFETCH(bool, attributes);
        QFETCH(QVariantMap, saved);
        QFETCH(QList<int>, widths);
        AFileModelColumnList columns;
        if (attributes) {
            columns.appendColumn(AFileModelColumn::Attribute, QStringLiteral("author"));
            columns.appendColumn(AFileModelColumn::Attribute, QStringLiteral("status"));
        }
        fill(mFiles, columns);
        // Without stretching, the last column keeps its own width instead of filling the viewport.
        mDetail->header()->setStretchLastSection(false);
        // A width the user sets is stored at once, under the listing's kind of key.
        const QString nameKey = QString::fromUtf8(attributes ? "ColWidth_File_WithA_文件名" : "ColWidth_File_文件名");
        mDetail->setColumnWidth(0, 66);
        // Setting a width writes it to the settings straight away.
        QCOMPARE(AConfiguration::getValue(nameKey).toInt(), 66);
        // Resets column 0's stored width to 0, which counts as unset, so rows without a saved
        // value for it get the default.
        AConfiguration::setValue(nameKey, 0);

        for (auto value = saved.cbegin(); value != saved.cend(); ++value)
            AConfiguration::setValue(value.key(), value.value());
        // Reads every width back; in "nothing saved" column 0 gets 300, and 300 is written back,
        // which the last check sees.
        mDetail->restoreColumnWidths();
        QList<int> actual;
        // Widths are read for all of the model's columns, so the count must match too: four
        // without attributes, six with.
        for (int column = 0; column < mModel->columnCount(); ++column)
            actual << mDetail->columnWidth(column);
        QCOMPARE(actual, widths);
        // Every restored width went back to the settings too.
        QCOMPARE(AConfiguration::getValue(nameKey).toInt(), widths.at(0));
    }

    void resizing()
    {
        // The handler sees the viewport's size: a scroll bar coming or going changes it too.
        mDetail->header()->setStretchLastSection(false);
        // Counts the view's own resized() signal.
        QSignalSpy resized(mDetail, SIGNAL(resized()));
        showOnly(mDetail, QSize(400, 300));
        // Showing the view for the first time gives one signal.
        QCOMPARE(resized.count(), 1);
        // A height-only change with rows that all fit gives no further signal, while the width
        // change further down gives one.
        mDetail->resize(400, 350);
        QCOMPARE(resized.count(), 1);

        QList<QSharedPointer<MFile>> many;
        for (int i = 0; i < 40; ++i)
            many << makeFile(QStringLiteral("file-%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        fill(many);
        QCoreApplication::processEvents();
        const int scrollRange = mDetail->verticalScrollBar()->maximum();
        // 40 rows overflow the 350-pixel height, so the scroll bar has a range.
        QVERIFY(scrollRange > 0);

        mDetail->resize(400, 600);
        // The base handled the resize: the scroll range follows the new height...
        QVERIFY(mDetail->verticalScrollBar()->maximum() < scrollRange);

        // From here only the signal from the width change is counted.
        resized.clear();
        mDetail->resize(650, 600);
        QCOMPARE(resized.count(), 1);
        // ...and the header the new width.
        QCOMPARE(mDetail->header()->width(), mDetail->viewport()->width());
    }

    void emptyFolderShowsTheTip_data()
    {
        QTest::addColumn<bool>("icons");
        QTest::newRow("table") << false;
        QTest::newRow("icons") << true;
    }

    void emptyFolderShowsTheTip()
    {
        QFETCH(bool, icons);
        QAbstractItemView* view = icons ? static_cast<QAbstractItemView*>(mIcons) : mDetail;
        showOnly(view);
        const QImage filled = WidgetTest::render(view->viewport());
        // Empties the model, leaving no rows in the view.
        fill({});
        const QImage empty = WidgetTest::render(view->viewport());

        // The same tip a plain widget of the viewport's size paints.
        QWidget reference;
        reference.resize(view->viewport()->size());
        // Paints the tip on each paint event and returns false, so the event still reaches the
        // widget afterwards.
        struct TipPainter : QObject {
            bool eventFilter(QObject* object, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    TRVStudio::paintFileEmptyTip(static_cast<QWidget*>(object));
                return false;
            }
        } tipPainter;
        reference.installEventFilter(&tipPainter);
        // Rendered on the empty view's top-left colour, so both pictures share the same
        // background.
        const QImage tip = WidgetTest::render(&reference, empty.pixelColor(0, 0));
        // Pixel for pixel the same, so the empty view paints the tip and nothing else in its
        // viewport.
        QCOMPARE(empty, tip);
        // With files shown the viewport differs from the tip picture.
        QVERIFY(filled != tip);
        // The table's header stays visible when there are no rows.
        if (!icons)
            QVERIFY(mDetail->header()->isVisible());
    }

    void cursorTellsWhatCanBeActedOn()
    {
        AFileModelColumnList columns;
        columns.appendColumn(AFileModelColumn::Attribute, QStringLiteral("author"));
        fill(mFiles, columns);
        // 900 pixels wide and with the restored widths, all five columns (four standard and
        // "author") are in view.
        showOnly(mDetail, QSize(900, 400));
        mDetail->restoreColumnWidths();
        const QRect cell = nameCell(1);
        // 60 pixels into the name cell, on the text, left of the buttons.
        hover(mDetail, QPoint(cell.left() + 60, cell.center().y()));
        QCOMPARE(mDetail->viewport()->cursor().shape(), Qt::OpenHandCursor);
        // Over a button the cursor is the arrow.
        hover(mDetail, detailDelegate()->operationRect(cell, 1).center());
        QCOMPARE(mDetail->viewport()->cursor().shape(), Qt::ArrowCursor);
        // The size column is not editable.
        hover(mDetail, mDetail->visualRect(mModel->index(1, 2)).center());
        QCOMPARE(mDetail->viewport()->cursor().shape(), Qt::ArrowCursor);
        // An attribute cell can be edited.
        hover(mDetail, mDetail->visualRect(mModel->index(1, 4)).center());
        QCOMPARE(mDetail->viewport()->cursor().shape(), Qt::OpenHandCursor);
        // A point 2 pixels above the viewport's bottom-left corner, where the arrow is expected.
        hover(mDetail, QPoint(5, mDetail->viewport()->height() - 2));
        QCOMPARE(mDetail->viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void directoryTreeSetUp()
    {
        TRVStudio::ZDirectoryTreeView tree;
        // The tree's defaults: no header, 24 x 24 icons, a 170 x 50 minimum size, and no edit
        // triggers.
        QVERIFY(tree.isHeaderHidden());
        QCOMPARE(tree.iconSize(), QSize(24, 24));
        QCOMPARE(tree.minimumSize(), QSize(170, 50));
        QCOMPARE(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // --- Icons --------------------------------------------------------------------------

    void cellsAndPictures()
    {
        // a.txt gets the two-colour thumbnail before the view is shown.
        mFiles[1]->setThumbnailData(twoColourPng());
        showOnly(mIcons);
        const QRect folderCell = mIcons->visualRect(mModel->index(0, 0));
        // The cell is found through the file object instead of by row number.
        const QRect thumbCell = mIcons->visualRect(mModel->indexOfFile(mFiles[1]));
        QCOMPARE(folderCell.size(), QSize(110, 140));
        const QImage shot = WidgetTest::render(mIcons->viewport());

        // The thumbnail fills the 96 x 72 picture area, stretched.
        const QPoint picture = thumbCell.topLeft() + QPoint(7, 6);
        // The 20 x 10 image drawn to 96 x 72 puts red at x 0 .. 47 and blue at 48 .. 95; a copy
        // that kept the ratio would end at y 47, so red at y 70 shows the image stretched.
        QCOMPARE(shot.pixelColor(picture + QPoint(1, 1)), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(picture + QPoint(1, 70)), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(picture + QPoint(94, 1)), QColor(Qt::blue));
        QCOMPARE(shot.pixelColor(picture + QPoint(94, 70)), QColor(Qt::blue));
        // The column just left of the picture has no red, so the thumbnail does not begin before
        // the picture area.
        QVERIFY(!WidgetTest::anyPixelOf(shot, QRect(picture - QPoint(1, 1), QSize(1, 72)), Qt::red));
        // The folder shows its icon there.
        const QRect folderPicture(folderCell.topLeft() + QPoint(7, 6), QSize(96, 72));
        // The folder's picture area holds some non-white pixels, so it is not blank.
        QVERIFY(WidgetTest::anyPixelOtherThan(shot, folderPicture, Qt::white));
        // No red there, so the folder is not showing a's thumbnail.
        QVERIFY(!WidgetTest::anyPixelOf(shot, folderPicture, Qt::red));
    }

    void longNameStaysInItsCell()
    {
        // 124 characters with no space, so the text cannot break at a word.
        const QString name = QString(120, QLatin1Char('W')) + QStringLiteral(".txt");
        fill({makeFile(name)});
        showOnly(mIcons);
        const QRect cell = mIcons->visualRect(mModel->index(0, 0));
        const QImage shot = WidgetTest::render(mIcons->viewport());
        // The name's area: from 82 pixels below the cell's top down to 3 pixels above its bottom,
        // 3 pixels in from each side.
        const QRect text(QPoint(cell.left() + 3, cell.top() + 82), QPoint(cell.right() - 3, cell.bottom() - 3));
        int darkRows = 0;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                // Each pixel row with any ink counts once.
                if (isDark(shot.pixel(x, y))) {
                    ++darkRows;
                    break;
                }
            }
        }
        // More inked rows than twice the font's ascent means the name spans several lines.
        QVERIFY2(darkRows > 2 * QFontMetrics(mIcons->font()).ascent(), "the name wraps onto several lines");
        // Nothing of the name runs below the cell.
        for (int y = cell.bottom() - 2; y < qMin(shot.height(), cell.bottom() + 40); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                QVERIFY2(!isDark(shot.pixel(x, y)), qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
    }

    void cellColours_data()
    {
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("corner");
        // The corner samples are #EEEEEE whenever the cell is hovered, whatever the fill, while a
        // cell that is only selected shows its fill there too.
        QTest::newRow("hovered and selected") << true << true << QColor("#DAEAFD") << QColor("#EEEEEE");
        QTest::newRow("hovered") << true << false << QColor("#EBFAFF") << QColor("#EEEEEE");
        QTest::newRow("selected") << false << true << QColor("#E9F3FF") << QColor("#E9F3FF");
        QTest::newRow("neither") << false << false << QColor(Qt::white) << QColor(Qt::white);
    }

    void cellColours()
    {
        QFETCH(bool, hovered);
        QFETCH(bool, selected);
        QFETCH(QColor, fill);
        QFETCH(QColor, corner);
        showOnly(mIcons);
        const QModelIndex index = mModel->index(1, 0);
        const QRect cell = mIcons->visualRect(index);
        if (selected)
            mIcons->selectionModel()->select(index, QItemSelectionModel::Select);
        // When not hovered, the pointer is moved 3 pixels inside the viewport's bottom-right
        // corner, away from row 1's cell.
        hover(mIcons, hovered ? cell.center() : QPoint(mIcons->viewport()->width() - 3, mIcons->viewport()->height() - 3));
        const QImage shot = WidgetTest::render(mIcons->viewport());
        // The fill is sampled 2 pixels inside the cell's top-left corner; the corners are its
        // top-left and bottom-right pixels.
        QCOMPARE(shot.pixelColor(cell.left() + 2, cell.top() + 2), fill);
        QCOMPARE(shot.pixelColor(cell.topLeft()), corner);
        QCOMPARE(shot.pixelColor(cell.right(), cell.bottom()), corner);
    }

    void thumbnailAskedOncePerFile()
    {
        // c.txt already has data, even an empty one, so it counts as answered and must not ask.
        mFiles[3]->setThumbnailData(QByteArray());   // an answer without a picture was stored
        // Each signal carries the index of a file whose thumbnail the grid wants.
        QSignalSpy asked(mIcons, SIGNAL(requestThumbnail(QModelIndex)));
        showOnly(mIcons);
        // Five passes render and hover rows 0, 1, 2, 3 and 0 again, so repeated paints and hovers
        // of the same cell are exercised.
        for (int i = 0; i < 5; ++i) {
            WidgetTest::render(mIcons->viewport());
            hover(mIcons, mIcons->visualRect(mModel->index(i % 4, 0)).center());
        }
        // Two files wait for an answer: the folder and the file with an answer never ask.
        QCOMPARE(asked.count(), 2);
        QSet<QString> names;
        // Collects the names the requests were for, so their order does not matter.
        for (const QList<QVariant>& call : asked)
            names << call.at(0).value<QModelIndex>().data().toString();
        QCOMPARE(names, (QSet<QString>{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));

        // A removed row forgets; a file added again under a new row asks again.
        mModel->removeFile(mFiles[1]);
        WidgetTest::render(mIcons->viewport());
        QCOMPARE(asked.count(), 2);
        // a.txt comes back in a new row; the events and the two renders let it be painted, giving
        // one new request: 2 + 1 = 3.
        mModel->appendFile(mFiles[1]);
        QCoreApplication::processEvents();
        WidgetTest::render(mIcons->viewport());
        WidgetTest::render(mIcons->viewport());
        QCOMPARE(asked.count(), 3);

        // Setting the same model again keeps what was asked, and rows removed still forget.
        mIcons->setModel(mModel.get());
        WidgetTest::render(mIcons->viewport());
        QCOMPARE(asked.count(), 3);

        // Refilling the model (a refresh) asks once more for each file still without one.
        fill(mFiles);
        QCoreApplication::processEvents();
        WidgetTest::render(mIcons->viewport());
        WidgetTest::render(mIcons->viewport());
        QCOMPARE(asked.count(), 5);
    }
};

// Provides the test's main(), which runs the slots of FileViewsTest.
TRV_TEST_MAIN(FileViewsTest)
#include "tst_fileviews.moc"
