// The transfer list: the hit areas of a row's buttons, the requests clicks and keys
// become, and what a row paints, on a model built by the transfer panel itself.

#include "TestMain.h"
#include "WidgetTestTools.h"

#include "Transfer/AFileTransferStatusBar.h"
#include "Transfer/ZFileTransferDetailView.h"
#include "Transfer/ZFileTransferItemDelegate.h"

#include <BFileTransferManager.h>
#include <MFileTransferItem.h>

#include <QPainter>
#include <QSignalSpy>
#include <QToolTip>

#include <functional>
#include <memory>
#include <vector>

using namespace Brevik::Pav::TRVStudio;
using Brevik::Pav::TRVModel::MFileTransferItem;

namespace {

// The filled part of the progress bar; sameColour compares RGB only, so the painted pixel's alpha
// never decides a match.
const QColor green(QStringLiteral("#45D87C"));
// The unfilled part of the progress bar: paintsProgressBar requires every pixel of the 240-pixel
// bar that is not green to be exactly this colour.
const QColor trough(QStringLiteral("#DDDDDD"));

// A panel without a manager, fed through its own "item added" slot, so that the rows
// are exactly those it builds for the manager's items.
struct ListFixture {
    // Both constructor arguments are null, so no manager feeds the panel and the only rows are
    // those add() pushes through the slot.
    AFileTransferStatusBar bar{nullptr, nullptr};
    // Owns every item handed to the panel; the slot and the model's UserRole + 3 only ever get the
    // raw pointer, so the items must outlive the checks that read them.
    std::vector<std::unique_ptr<MFileTransferItem>> items;

    // Found by object name on each call; every test goes through this lookup to reach the view.
    ZFileTransferDetailView* view() const { return bar.findChild<ZFileTransferDetailView*>(QStringLiteral("fileTreeView")); }

    // Defaults give a 2048-byte download with nothing done. The int status is cast to
    // TransferStatus so data tables can pass plain numbers: 0 queued, 1 running, 2 finished, 3
    // failed, 4 interrupted, as buttonAt_data names them. Paths embed items.size(), so the first
    // item is "plan 0.dwg", the second "plan 1.dwg", and so on.
    MFileTransferItem* add(int status, qint64 size = 2048, qint64 done = 0, bool download = true,
                           const std::function<void(MFileTransferItem&)>& prepare = {})
    {
        auto item = std::make_unique<MFileTransferItem>();
        item->setIsDownload(download);
        item->setLocalPath(QStringLiteral("/tmp/transfers/plan %1.dwg").arg(items.size()));
        item->setRemotePath(QStringLiteral("/Team/plan %1.dwg").arg(items.size()));
        item->setRemoteParentPath(QStringLiteral("Team"));
        item->setSize(size);
        item->setBytesCompleted(done);
        item->setStatus(static_cast<MFileTransferItem::TransferStatus>(status));
        // Runs after the defaults and before the panel sees the item, so a test can replace paths
        // or set a workspace id or error message that the row is then built from.
        if (prepare)
            prepare(*item);
        // Taken before the move; moving the unique_ptr into the vector leaves the object where it
        // is, so this pointer stays valid.
        MFileTransferItem* raw = item.get();
        items.push_back(std::move(item));
        // Bar lives in this thread, so the call is direct and the row exists when add() returns.
        // The Q_ARG type name is the one initTestCase registers.
        QMetaObject::invokeMethod(&bar, "slotTransferItemAdded", Q_ARG(Brevik::Pav::TRVModel::MFileTransferItem*, raw));
        return raw;
    }

    // Indexes into the view's own model, so rows and columns are exactly as the panel laid them
    // out.
    QModelIndex index(int row, int column) const { return view()->model()->index(row, column); }
};

// The centre of the first (slot 0) or second (slot 1) painted button of a row.
QPoint buttonCentre(ZFileTransferDetailView* view, const QModelIndex& operationCell, int slot)
{
    // Buttons are 12 x 12 pictures 26 pixels apart, centred vertically in the cell; +6 reaches the
    // centre. For a cell 115 x 50 at (500, 100), slot 0 gives (506, 125) and slot 1 gives (532,
    // 125).
    const QRect cell = view->visualRect(operationCell);
    return QPoint(cell.left() + slot * 26 + 6, cell.top() + (cell.height() - 12) / 2 + 6);
}

// The cell as the delegate paints it on white.
QImage renderCell(ZFileTransferDetailView* view, const QModelIndex& index, const QSize& size, bool selected = false)
{
    // Calls the delegate's paint directly, without the view, so the image holds only what the
    // delegate draws; ARG32 makes pixel() values comparable with sameColour.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    // Only the state changes; the highlight colours come from the view's palette copied below.
    if (selected)
        option.state |= QStyle::State_Selected;
    option.font = view->font();
    option.palette = view->palette();
    QPainter painter(&image);
    view->itemDelegate()->paint(&painter, option, index);
    return image;
}

bool sameColour(QRgb pixel, const QColor& colour)
{
    // Both sides go through QColor::rgb(), dropping alpha; the match is exact, with no tolerance.
    return QColor(pixel).rgb() == colour.rgb();
}

} // namespace

// Each test builds its own ListFixture, so no panel, row or item carries over between tests; only
// tooltips are shared and are hidden explicitly.
class TestTransferList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The name must be the fully qualified one used in add()'s Q_ARG; it also lets QSignalSpy
        // record the item pointer the request signals carry.
        qRegisterMetaType<MFileTransferItem*>("Brevik::Pav::TRVModel::MFileTransferItem*");
        // Set once for the whole run; the pixel, font and width comparisons below all run with
        // this style sheet in place.
        WidgetTest::applyStudioStyleSheet();
    }

    // Name is the remote file's name for a download and the local file's for an upload.
    // Destination is the local folder for a download and the remote parent with a leading slash
    // for an upload; the hint is the full path plus a second line.
    void rowContents_data()
    {
        QTest::addColumn<bool>("download");
        QTest::addColumn<QString>("remoteParent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("workspaceId");
        // Download: name from the remote path, destination the local folder, hint the full local
        // path.
        QTest::newRow("download") << true << QStringLiteral("Team") << QStringLiteral("plan.dwg")
                                  << QStringLiteral("/tmp/transfers") << QStringLiteral("/tmp/transfers/local.dwg\n点击打开")
                                  << QString();
        // Upload: parent "Team/plans" becomes "/Team/plans", and the hint joins it with the remote
        // file name, giving "/Team/plans/plan.dwg".
        QTest::newRow("upload") << false << QStringLiteral("Team/plans") << QStringLiteral("local.dwg")
                                << QStringLiteral("/Team/plans") << QStringLiteral("/Team/plans/plan.dwg\n点击显示")
                                << QString();
        // An empty parent gives "/" and the hint "/plan.dwg", without a doubled slash.
        QTest::newRow("upload to the root") << false << QString() << QStringLiteral("local.dwg") << QStringLiteral("/")
                                            << QStringLiteral("/plan.dwg\n点击显示") << QString();
        // The queue addresses an upload's folder by the workspace's id first; shown are names.
        QTest::newRow("upload, by workspace id") << false << QStringLiteral("16a9b01a9bb34/plans")
                                                 << QStringLiteral("local.dwg") << QStringLiteral("/plans")
                                                 << QStringLiteral("/plans/plan.dwg\n点击显示")
                                                 << QStringLiteral("16a9b01a9bb34");
        // A parent equal to the workspace id with nothing after it collapses to "/", like the
        // empty parent above.
        QTest::newRow("upload to the root, by workspace id")
            << false << QStringLiteral("16a9b01a9bb34") << QStringLiteral("local.dwg") << QStringLiteral("/")
            << QStringLiteral("/plan.dwg\n点击显示") << QStringLiteral("16a9b01a9bb34");
    }

    void rowContents()
    {
        QFETCH(bool, download);
        QFETCH(QString, remoteParent);
        QFETCH(QString, name);
        QFETCH(QString, destination);
        QFETCH(QString, hint);
        QFETCH(QString, workspaceId);
        ListFixture fixture;
        // The override replaces add()'s indexed paths, so the expected strings don't depend on how
        // many items the fixture holds.
        MFileTransferItem* item = fixture.add(MFileTransferItem::StatusQueued, 1536, 0, download,
                                              [&remoteParent, &workspaceId](MFileTransferItem& added) {
                                                  added.setWorkspaceId(workspaceId);
                                                  added.setLocalPath(QStringLiteral("/tmp/transfers/local.dwg"));
                                                  added.setRemotePath(QStringLiteral("/whatever/plan.dwg"));
                                                  added.setRemoteParentPath(remoteParent);
                                              });

        QAbstractItemModel* model = fixture.view()->model();
        // Five columns; column 4 is the operation cell that the button tests use.
        QCOMPARE(model->columnCount(), 5);
        QStringList headers;
        for (int column = 0; column < 5; ++column)
            headers << model->headerData(column, Qt::Horizontal).toString();
        // Header text is compared exactly, leading spaces included.
        QCOMPARE(headers, (QStringList{QStringLiteral("      名称"), QStringLiteral("大小"), QStringLiteral("目的地"),
                                       QStringLiteral("状态"), QStringLiteral("操作")}));
        // The last row is the item just added.
        const int row = model->rowCount() - 1;
        // Column 0 carries the name in UserRole + 1, the direction in UserRole + 2 and the item
        // itself in UserRole + 3; DisplayRole stays empty because the delegate paints the name
        // from UserRole + 1.
        QCOMPARE(model->index(row, 0).data(Qt::UserRole + 1).toString(), name);
        QCOMPARE(model->index(row, 0).data(Qt::UserRole + 2).toBool(), download);
        QCOMPARE(model->index(row, 0).data(Qt::UserRole + 3).value<MFileTransferItem*>(), item);
        QCOMPARE(model->index(row, 0).data(Qt::ToolTipRole).toString(), name);
        QCOMPARE(model->index(row, 0).data(Qt::DisplayRole).toString(), QString());
        // 1536 bytes is 1536 / 1024 = 1.5, shown with two decimals and a K suffix.
        QCOMPARE(model->index(row, 1).data(Qt::DisplayRole).toString(), QStringLiteral("1.50K"));
        QCOMPARE(model->index(row, 2).data(Qt::UserRole + 1).toString(), destination);
        QCOMPARE(model->index(row, 2).data(Qt::ToolTipRole).toString(), hint);
    }

    // Cell 115 x 50 at (500, 100): pictures start at 100 + (50 - 12) / 2 = 119. Horizontally dx
    // 0..11 is the first picture and 26..37 the second; 12, 25 and 38 are just outside. Expected
    // values: 0 retry, 1 delete, -1 nothing.
    void buttonAt_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("expected");
        // Cell 115 x 50 at (500, 100): the pictures' rows are 119 to 130.
        const int dxs[] = {0, 11, 12, 25, 26, 37, 38};
        // Failed and interrupted rows: retry in slot 0, delete in slot 1.
        const int withRetry[] = {0, 0, -1, -1, 1, 1, -1};
        // Queued and running rows: delete sits in slot 0 and slot 1 is empty.
        const int deleteOnly[] = {1, 1, -1, -1, -1, -1, -1};
        const char* names[] = {"queued", "running", "finished", "failed", "interrupted"};
        for (int status = 0; status <= 4; ++status) {
            for (int i = 0; i < 7; ++i) {
                // Finished rows have no buttons, so every point expects -1.
                const int inside = status == 2 ? -1 : (status >= 3 ? withRetry[i] : deleteOnly[i]);
                // dy 19 and 30 are the first and last rows of the pictures; 18 and 31 are one
                // pixel outside and must miss.
                for (int dy : {19, 30}) {
                    QTest::addRow("%s dx %d dy %d", names[status], dxs[i], dy) << status << dxs[i] << dy << inside;
                }
                for (int dy : {18, 31})
                    QTest::addRow("%s dx %d dy %d", names[status], dxs[i], dy) << status << dxs[i] << dy << -1;
            }
        }
        // x 499 is one pixel left of the cell, at picture height: the hit test must respect the
        // cell's left edge, not only the distance to a picture.
        QTest::newRow("left of the cell") << 3 << -1 << 25 << -1;
    }

    void buttonAt()
    {
        QFETCH(int, status);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, expected);
        ListFixture fixture;
        const QRect cell(500, 100, 115, 50);
        // Hit test called directly with a made-up rect, so no widget has to be shown or laid out.
        QCOMPARE(fixture.view()->transferDelegate()->buttonAt(cell, status, QPoint(500 + dx, 100 + dy)), expected);
    }

    void clicksBecomeRequests()
    {
        ListFixture fixture;
        MFileTransferItem* running = fixture.add(MFileTransferItem::StatusRunning);
        MFileTransferItem* failed = fixture.add(MFileTransferItem::StatusFailed);
        fixture.add(MFileTransferItem::StatusFinished);
        // Shown and exposed so visualRect gives real geometry and mouse clicks reach the viewport.
        fixture.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.bar));
        ZFileTransferDetailView* view = fixture.view();
        QWidget* viewport = view->viewport();
        // Both pictures must fit: the second ends at dx 37.
        QVERIFY(view->visualRect(fixture.index(0, 4)).width() >= 38);
        // Only the requests are looked at here; the panel would act on them.
        QObject::disconnect(view, nullptr, &fixture.bar, nullptr);

        QSignalSpy retry(view, &ZFileTransferDetailView::requestRetryItem);
        QSignalSpy remove(view, &ZFileTransferDetailView::requestDeleteItem);
        QSignalSpy destination(view, &ZFileTransferDetailView::requestShowDestination);
        // Stays at zero through every click in the operation column, buttons included.
        QSignalSpy clicked(view, &QAbstractItemView::clicked);
        // takeFirst removes the emission it reads, so each later size() counts only new requests.
        auto requested = [](QSignalSpy& spy) { return spy.takeFirst().first().value<MFileTransferItem*>(); };

        // A running row's first picture is delete, not retry.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, buttonCentre(view, fixture.index(0, 4), 0));
        QCOMPARE(remove.size(), 1);
        QCOMPARE(requested(remove), running);
        // On a failed row slot 0 is retry and slot 1 is delete.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, buttonCentre(view, fixture.index(1, 4), 0));
        QCOMPARE(retry.size(), 1);
        QCOMPARE(requested(retry), failed);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, buttonCentre(view, fixture.index(1, 4), 1));
        QCOMPARE(remove.size(), 1);
        QCOMPARE(requested(remove), failed);

        // Beside the pictures, and on a finished row's operation cell: nothing at all.
        const QRect runningCell = view->visualRect(fixture.index(0, 4));
        // left + 12 is the first pixel past the first picture; slot 1 of a running row is empty.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(runningCell.left() + 12, runningCell.center().y()));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, buttonCentre(view, fixture.index(0, 4), 1));
        QCOMPARE(retry.size() + remove.size() + destination.size(), 0);
        QCOMPARE(clicked.size(), 0);

        // The destination cell asks for the destination in every state; the others ask nothing.
        for (int row = 0; row < 3; ++row) {
            // Running, failed and finished rows alike must give exactly one destination request
            // naming that row's item.
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, view->visualRect(fixture.index(row, 2)).center());
            QCOMPARE(destination.size(), 1);
            QCOMPARE(requested(destination), fixture.items[row].get());
        }
        // Name, size and status cells must ask for nothing.
        for (int column : {0, 1, 3})
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, view->visualRect(fixture.index(0, column)).center());
        QCOMPARE(retry.size() + remove.size() + destination.size(), 0);
    }

    // The hover picture and the tooltip follow the same areas as the clicks.
    void hoverAndTooltipFollowTheButtons_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("dx");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("hoverPicture");
        // dx 6 is mid-picture; dx 19 from slot 0 lies in the 12..25 gap between the pictures.
        QTest::newRow("retry") << 0 << 6 << QStringLiteral("重试") << QStringLiteral("retry_hover");
        QTest::newRow("delete") << 1 << 6 << QStringLiteral("删除") << QStringLiteral("delete_hover");
        QTest::newRow("between") << 0 << 19 << QString() << QString();
    }

    void hoverAndTooltipFollowTheButtons()
    {
        QFETCH(int, slot);
        QFETCH(int, dx);
        QFETCH(QString, tip);
        QFETCH(QString, hoverPicture);
        ListFixture fixture;
        fixture.add(MFileTransferItem::StatusFailed);
        fixture.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.bar));
        ZFileTransferDetailView* view = fixture.view();
        const QRect cell = view->visualRect(fixture.index(0, 4));
        // Same geometry as buttonCentre, but the whole 12 x 12 picture rect.
        const QRect button(cell.left() + slot * 26, cell.top() + (cell.height() - 12) / 2, 12, 12);
        const QPoint at(button.left() + dx, button.center().y());

        QTest::mouseMove(view->viewport(), at);
        // Confirms the move reached the view before the grab repaints it.
        QCOMPARE(view->lastMousePos(), at);
        const QImage shown = view->viewport()->grab(button).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage normal = QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/FileTransfer/%1.png")
                                          .arg(slot == 0 ? QStringLiteral("retry") : QStringLiteral("delete")))
                                  .toImage().convertToFormat(QImage::Format_ARGB32);
        // Between the buttons, the retry button must not be showing its hover picture.
        if (hoverPicture.isEmpty()) {
            QVERIFY(shown != QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/FileTransfer/retry_hover.png"))
                                 .toImage().convertToFormat(QImage::Format_ARGB32));
        } else {
            const QImage hovered = QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/FileTransfer/%1.png").arg(hoverPicture))
                                       .toImage().convertToFormat(QImage::Format_ARGB32);
            // Drawn over white: compare against the picture composed the same way.
            QImage expected(hovered.size(), QImage::Format_ARGB32);
            expected.fill(Qt::white);
            QPainter(&expected).drawImage(0, 0, hovered);
            QCOMPARE(shown, expected);
            // Guards the comparison: hover and normal pictures must differ for it to prove
            // anything.
            QVERIFY(shown != normal);
        }

        // Sending the help event directly avoids waiting for the tooltip timer; "between" expects
        // no visible tooltip.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
        // Hidden so a visible tooltip cannot leak into later tests' isVisible() checks.
        QToolTip::hideText();
    }

    void pasteKey_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("requests");
        // Only Control alone with V asks for a paste; adding Shift, or no modifier, asks nothing.
        QTest::newRow("ctrl+v") << int(Qt::ControlModifier) << 1;
        QTest::newRow("ctrl+shift+v") << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
        QTest::newRow("v") << int(Qt::NoModifier) << 0;
    }

    void pasteKey()
    {
        QFETCH(int, modifiers);
        QFETCH(int, requests);
        // A bare view with no panel or model: the key handling alone is under test.
        ZFileTransferDetailView view;
        QSignalSpy paste(&view, &ZFileTransferDetailView::requestPasteClipboard);
        QTest::keyClick(&view, Qt::Key_V, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(paste.size(), requests);
    }

    void columnWidths()
    {
        ListFixture fixture;
        fixture.add(MFileTransferItem::StatusRunning);
        fixture.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.bar));
        ZFileTransferDetailView* view = fixture.view();
        // The first four columns have fixed widths.
        const int widths[] = {320, 80, 105, 80};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(view->columnWidth(column), widths[column]);
        // The operation column takes what is left: 320 + 80 + 105 + 80 = 585.
        QCOMPARE(view->columnWidth(4), view->viewport()->width() - 585);
    }

    // A failed row's status cell says why it failed.
    void failureReasonInTheStatusTooltip_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("tip");
        // With a reason the tooltip is the failure prefix, a full-width colon and the reason;
        // without one, the prefix alone; a running row has none.
        QTest::newRow("failed, with a reason") << 3 << QStringLiteral("网络错误") << QStringLiteral("传输失败：网络错误");
        QTest::newRow("failed, no reason known") << 3 << QString() << QStringLiteral("传输失败");
        QTest::newRow("running") << 1 << QString() << QString();
    }

    void failureReasonInTheStatusTooltip()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        QFETCH(QString, tip);
        ListFixture fixture;
        // An upload item with the error message set before the panel builds the row.
        fixture.add(status, 2048, 0, false, [&reason](MFileTransferItem& added) { added.setErrorMessage(reason); });
        fixture.bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.bar));
        ZFileTransferDetailView* view = fixture.view();
        const QPoint at = view->visualRect(fixture.index(0, 3)).center();
        // Cleared first so a tooltip left from earlier is not mistaken for this one.
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
        QToolTip::hideText();
    }

    // On a selected row the name and the destination link are drawn in the selection's
    // text colour, not grey or blue on blue.
    void selectedRowIsReadable()
    {
        ListFixture fixture;
        // A running upload, 512 of 2048 bytes done.
        fixture.add(MFileTransferItem::StatusRunning, 2048, 512, false);
        ZFileTransferDetailView* view = fixture.view();
        const QColor link(QStringLiteral("#408CDF"));
        const QColor grey(QStringLiteral("#666666"));
        auto has = [](const QImage& image, const QColor& colour) {
            return WidgetTest::anyPixelOf(image, image.rect(), colour);
        };
        // 105 matches the destination column's width.
        const QImage destination = renderCell(view, fixture.index(0, 2), QSize(105, 50));
        const QImage destinationSelected = renderCell(view, fixture.index(0, 2), QSize(105, 50), true);
        QVERIFY(has(destination, link));
        // Selected, the link colour must vanish; the next pair checks the same for the grey name
        // text.
        QVERIFY(!has(destinationSelected, link));
        const QImage name = renderCell(view, fixture.index(0, 0), QSize(200, 50));
        const QImage nameSelected = renderCell(view, fixture.index(0, 0), QSize(200, 50), true);
        QVERIFY(has(name, grey));
        QVERIFY(!has(nameSelected, grey));
    }

    void paintsStatusCell_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<QString>("text");
        QTest::newRow("running, size 0") << 1 << qint64(0) << qint64(0) << QStringLiteral("0%");
        QTest::newRow("running, a quarter") << 1 << qint64(2048) << qint64(512) << QStringLiteral("25%");
        // Percent is done * 100 / size truncated: 2 * 100 / 3 = 66.67 shows as 66%. Size 0 shows
        // 0% rather than dividing.
        QTest::newRow("interrupted, truncated") << 4 << qint64(3) << qint64(2) << QStringLiteral("66%");
        // Finished and failed rows show a picture instead of text.
        QTest::newRow("finished, size 0") << 2 << qint64(0) << qint64(0) << QString();
        QTest::newRow("failed") << 3 << qint64(2048) << qint64(512) << QString();
    }

    void paintsStatusCell()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(qint64, done);
        QFETCH(QString, text);
        ListFixture fixture;
        fixture.add(status, size, done);
        ZFileTransferDetailView* view = fixture.view();
        const QSize cellSize(80, 50);
        const QImage painted = renderCell(view, fixture.index(0, 3), cellSize);

        QImage expected(cellSize, QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            if (text.isEmpty()) {
                const char* name = status == 2 ? "success" : "fail";
                // A 14 x 14 picture at x 10, vertically centred: (50 - 14) / 2 = 18.
                painter.drawPixmap(QRect(10, 18, 14, 14),
                                   QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/FileTransfer/%1.png").arg(name)));
            } else {
                painter.setFont(view->font());
                painter.setPen(view->palette().color(QPalette::Text));
                // Percent text left-aligned and vertically centred, in the view's font and text
                // colour.
                painter.drawText(QRect(QPoint(0, 0), cellSize), Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        }
        // Everything above the row's bottom line.
        const QRect body(0, 0, cellSize.width(), cellSize.height() - 1);
        // Everything but the last row must match exactly; the last row must be the #EEEEEE line
        // across the full width.
        QCOMPARE(painted.copy(body), expected.copy(body));
        for (int x = 0; x < cellSize.width(); ++x)
            QVERIFY(sameColour(painted.pixel(x, cellSize.height() - 1), QColor(QStringLiteral("#EEEEEE"))));
    }

    void paintsProgressBar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<int>("filled");
        QTest::addColumn<bool>("hasBar");
        // Filled is 240 * done / size truncated: 512 / 2048 gives 60. Size 0 still draws a bar,
        // with nothing filled.
        QTest::newRow("a quarter") << 1 << qint64(2048) << qint64(512) << 60 << true;
        QTest::newRow("running, size 0") << 1 << qint64(0) << qint64(0) << 0 << true;
        // 99 / 100 of 240 is 237.6, truncated to 237 rather than rounded; a queued row also gets a
        // bar.
        QTest::newRow("queued, all but done") << 0 << qint64(100) << qint64(99) << 237 << true;
        // Finished and failed rows draw no bar at all.
        QTest::newRow("finished") << 2 << qint64(2048) << qint64(2048) << 0 << false;
        QTest::newRow("failed") << 3 << qint64(2048) << qint64(512) << 0 << false;
    }

    void paintsProgressBar()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(qint64, done);
        QFETCH(int, filled);
        QFETCH(bool, hasBar);
        ListFixture fixture;
        fixture.add(status, size, done);
        const QImage painted = renderCell(fixture.view(), fixture.index(0, 0), QSize(320, 50));

        // The bar is the only run of its colours: 240 pixels from x 43, green from its left.
        int barRow = -1;
        // Scans down x 282, the bar's last pixel, which is trough unless the bar is full, so
        // either colour marks the bar's top row.
        for (int y = 0; y < painted.height() && barRow < 0; ++y) {
            if (sameColour(painted.pixel(43 + 239, y), trough) || sameColour(painted.pixel(43 + 239, y), green))
                barRow = y;
        }
        QCOMPARE(barRow >= 0, hasBar);
        if (!hasBar)
            return;
        int greens = 0;
        for (int x = 0; x < painted.width(); ++x) {
            if (sameColour(painted.pixel(x, barRow), green)) {
                // Green must be one unbroken run starting at x 43.
                QCOMPARE(x, 43 + greens);
                ++greens;
            } else if (x >= 43 && x < 43 + 240) {
                QVERIFY(sameColour(painted.pixel(x, barRow), trough));
            }
        }
        QCOMPARE(greens, filled);
        // The bar is 5 pixels tall: row + 4 still has the bar's colour at x 43, row + 5 does not.
        QVERIFY(sameColour(painted.pixel(43, barRow + 4), filled > 0 ? green : trough));
        QVERIFY(!sameColour(painted.pixel(43, barRow + 5), filled > 0 ? green : trough));
    }

    void longNameShortenedInTheMiddle()
    {
        ListFixture fixture;
        MFileTransferItem* item = fixture.add(MFileTransferItem::StatusFinished);
        Q_UNUSED(item);
        const QModelIndex name = fixture.index(0, 0);
        // Setting UserRole + 1 changes what the delegate paints, so a name longer than the cell
        // can be forced.
        fixture.view()->model()->setData(name, QStringLiteral("a").repeated(40) + QStringLiteral("-end.dwg"), Qt::UserRole + 1);
        const QImage painted = renderCell(fixture.view(), name, QSize(200, 50));
        QImage expected(QSize(200, 50), QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            const QFontMetrics metrics(fixture.view()->font());
            // Elided in the middle to 150 pixels, keeping the end of the name; the checks below
            // prove the ellipsis appears and the extension survives.
            const QString elided = metrics.elidedText(QStringLiteral("a").repeated(40) + QStringLiteral("-end.dwg"),
                                                      Qt::ElideMiddle, 150);
            QVERIFY(elided.endsWith(QStringLiteral("-end.dwg")));
            QVERIFY(elided.contains(QChar(0x2026)));
            painter.setFont(fixture.view()->font());
            painter.setPen(fixture.view()->palette().color(QPalette::Text));
            // Text starts at x 43, where the bar also starts, on the baseline (50 + ascent) / 2.
            painter.drawText(43, (50 + metrics.ascent()) / 2, elided);
        }
        // Right of the picture, above the bottom line.
        const QRect text(40, 0, 160, 49);
        // The comparison from x 40 leaves out the picture on the left and the bottom line.
        QCOMPARE(painted.copy(text), expected.copy(text));
    }
};

TRV_TEST_MAIN(TestTransferList)
#include "tst_transferlist.moc"
