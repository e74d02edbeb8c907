// The frameless dialog: border zones and cursors, dragging, resizing, title bar, Escape,
// placement on first show and by execDialog, maximising; and the title-bar buttons.

#include "TestMain.h"
#include "WidgetTestTools.h"

#include "Widgets/ZDialog.h"
#include "Widgets/ZSysButtons.h"
#include "Widgets/ZWidget.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

using namespace Brevik::Pav::TRVStudio;
using namespace WidgetTest;

namespace {

// The primary screen's area minus the space the desktop reserves, such as panels. The placement
// tests expect the dialog to stay inside it.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Top-left point that centres size in area, using integer halves. For example, a 400 x 300 dialog
// in (100, 80, 600 x 440) goes to (100 + 100, 80 + 70) = (200, 150).
QPoint centredIn(const QRect& area, const QSize& size)
{
    return QPoint(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

// Gives the dialog access to its protected maximise slot the way a window's form does.
void connectMaximizeButton(ZSysNormalMaximizeButton* button, ZDialog* dialog)
{
    // String-based SIGNAL and SLOT are used because the slot is protected and cannot be named as a
    // member pointer from here. QVERIFY records a failure if either name does not match.
    QVERIFY(QObject::connect(button, SIGNAL(switchMaximized(bool)), dialog, SLOT(slotSwitchMaximized(bool))));
}

} // namespace

// Every test builds its own dialog or widget on the stack. Nothing carries over between tests
// except the style sheet set in initTestCase.
class ZDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void resizeZones_data();
    void resizeZones();
    void resizeStopsAtMinimumSize_data();
    void resizeStopsAtMinimumSize();
    void titleBarDrag_data();
    void titleBarDrag();
    void emptyTitleShowsProductName();
    void titleIsPaintedInTheBar();
    void escapeKey();

    void firstShowCentresOverParentWindow_data();
    void firstShowCentresOverParentWindow();
    void firstShowKeepsAPositionTheOwnerSet();
    void execDialogCentresOnParentOnScreen();
    void maximiseFillsAvailableAreaAndRestores();
    void restoreBeforeAnyShowShowsNormal();

    void maximizeButton();
    void userButtonElidesAndHovers();
    void zWidgetSignals();
};

void ZDialogTest::initTestCase()
{
    // Applied once, before any test, so every dialog is laid out and painted under the studio
    // sheet that the colour and size checks below expect.
    applyStudioStyleSheet();
}

void ZDialogTest::resizeZones_data()
{
    QTest::addColumn<bool>("resizeEnabled");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cursor");

    // Points are dialog-local on a 400 x 300 dialog. The left zone covers x 0 to 2 and the right
    // zone x 398 and 399, and a corner wins where two zones meet. Top-left and bottom-right show
    // SizeFDiagCursor, the other two corners SizeBDiagCursor.
    QTest::newRow("top-left corner") << true << QPoint(0, 0) << int(ZDialog::TopLeft) << int(Qt::SizeFDiagCursor);
    QTest::newRow("left edge, deepest") << true << QPoint(2, 150) << int(ZDialog::Left) << int(Qt::SizeHorCursor);
    QTest::newRow("inside the left edge") << true << QPoint(3, 150) << int(ZDialog::NoResize) << int(Qt::ArrowCursor);
    QTest::newRow("inside the right edge") << true << QPoint(397, 150) << int(ZDialog::NoResize)
                                           << int(Qt::ArrowCursor);
    QTest::newRow("right edge") << true << QPoint(398, 150) << int(ZDialog::Right) << int(Qt::SizeHorCursor);
    QTest::newRow("top-right corner") << true << QPoint(399, 0) << int(ZDialog::TopRight) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left corner") << true << QPoint(1, 298) << int(ZDialog::BottomLeft)
                                        << int(Qt::SizeBDiagCursor);
    QTest::newRow("top edge") << true << QPoint(200, 1) << int(ZDialog::Top) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom edge") << true << QPoint(200, 299) << int(ZDialog::Bottom) << int(Qt::SizeVerCursor);
    QTest::newRow("bottom-right corner") << true << QPoint(399, 299) << int(ZDialog::BottomRight)
                                         << int(Qt::SizeFDiagCursor);
    // Points outside the dialog, and any point when resizing is off, give NoResize and the arrow
    // cursor.
    QTest::newRow("outside right") << true << QPoint(400, 150) << int(ZDialog::NoResize) << int(Qt::ArrowCursor);
    QTest::newRow("outside above") << true << QPoint(0, -1) << int(ZDialog::NoResize) << int(Qt::ArrowCursor);
    QTest::newRow("resizing off, corner") << false << QPoint(0, 0) << int(ZDialog::NoResize) << int(Qt::ArrowCursor);
}

void ZDialogTest::resizeZones()
{
    QFETCH(bool, resizeEnabled);
    QFETCH(QPoint, pos);
    QFETCH(int, mode);
    QFETCH(int, cursor);

    ZDialog dialog;
    dialog.setResizeEnabled(resizeEnabled);
    dialog.setGeometry(100, 100, 400, 300);
    dialog.show();
    // The dialog must be shown and exposed before mouse moves reach it as a window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A plain move with no button held is enough to pick the zone and set the cursor.
    mouseMove(&dialog, pos);
    QCOMPARE(int(dialog.getResizeMode()), mode);
    QCOMPARE(int(dialog.cursor().shape()), cursor);
    // The mouse is held only over a border zone.
    QCOMPARE(QWidget::mouseGrabber() == &dialog, mode != ZDialog::NoResize);

    // Back inside: the zone, the cursor and the grab go.
    mouseMove(&dialog, QPoint(200, 150));
    QCOMPARE(int(dialog.getResizeMode()), int(ZDialog::NoResize));
    QCOMPARE(int(dialog.cursor().shape()), int(Qt::ArrowCursor));
    QVERIFY(QWidget::mouseGrabber() != &dialog);
}

void ZDialogTest::resizeStopsAtMinimumSize_data()
{
    QTest::addColumn<QPoint>("edge");
    QTest::addColumn<QPoint>("dragTo");
    QTest::addColumn<QRect>("expected");

    // Geometry (100, 100, 400 x 300): right 499, bottom 399; minimum 200 x 150.
    QTest::newRow("left edge a little") << QPoint(1, 150) << QPoint(51, 150) << QRect(QPoint(150, 100), QPoint(499, 399));
    // Dragging the left edge 390 pixels would leave the dialog 10 pixels wide. Instead the edge
    // stops at x 299, against the right edge at 499.
    QTest::newRow("left edge too far") << QPoint(1, 150) << QPoint(391, 150) << QRect(QPoint(299, 100), QPoint(499, 399));
    // The right edge dragged past the left edge stops at x 300.
    QTest::newRow("right edge too far") << QPoint(399, 150) << QPoint(-100, 150)
                                        << QRect(QPoint(100, 100), QPoint(300, 399));
    // The top edge stops at y 249, against the bottom edge at 399.
    QTest::newRow("top edge too far") << QPoint(200, 0) << QPoint(200, 290) << QRect(QPoint(100, 249), QPoint(499, 399));
    // A corner moves both edges by the drag, 50 across and 20 down: the right edge goes from 499
    // to 549 and the bottom from 399 to 419.
    QTest::newRow("bottom-right corner") << QPoint(399, 299) << QPoint(449, 319)
                                         << QRect(QPoint(100, 100), QPoint(549, 419));
}

void ZDialogTest::resizeStopsAtMinimumSize()
{
    QFETCH(QPoint, edge);
    QFETCH(QPoint, dragTo);
    QFETCH(QRect, expected);

    ZDialog dialog;
    dialog.setResizeEnabled(true);
    // The minimum is set before the geometry, so the 400 x 300 start is above it on both axes.
    dialog.setMinimumSize(200, 150);
    dialog.setGeometry(100, 100, 400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The hover move selects the zone first. The press then starts the resize from that zone.
    mouseMove(&dialog, edge);
    QVERIFY(dialog.getResizeMode() != ZDialog::NoResize);
    mousePress(&dialog, edge);
    mouseMove(&dialog, dragTo, Qt::LeftButton);
    mouseRelease(&dialog, dragTo);
    QCOMPARE(dialog.geometry(), expected);
}

void ZDialogTest::titleBarDrag_data()
{
    QTest::addColumn<int>("titleBarHeight");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("drags");
    QTest::addColumn<bool>("doubleClickSignals");

    // The title bar is 30 pixels tall in a 400 x 300 dialog. y 30 still belongs to it and y 31
    // does not.
    QTest::newRow("in the title bar") << 30 << QPoint(50, 10) << true << true;
    QTest::newRow("on the title bar's last row") << 30 << QPoint(50, 30) << true << true;
    QTest::newRow("below the title bar") << 30 << QPoint(50, 31) << false << false;
    // y 0 lies in the top border zone, so a press there resizes instead of moving.
    QTest::newRow("on the border above the bar") << 30 << QPoint(50, 0) << false << false;
    QTest::newRow("no title bar") << 0 << QPoint(50, 10) << false << false;
    // A height of -1 makes every point count as title bar, (200, 200) included.
    QTest::newRow("whole window as title bar") << -1 << QPoint(200, 200) << true << true;
}

void ZDialogTest::titleBarDrag()
{
    QFETCH(int, titleBarHeight);
    QFETCH(QPoint, press);
    QFETCH(bool, drags);
    QFETCH(bool, doubleClickSignals);

    ZDialog dialog;
    dialog.setTitleBarHeight(titleBarHeight);
    dialog.setGeometry(100, 100, 400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The position before the drag, in screen coordinates since the dialog has no parent.
    const QPoint start = dialog.pos();

    mousePress(&dialog, press);
    mouseMove(&dialog, press + QPoint(30, 20), Qt::LeftButton);
    mouseRelease(&dialog, press + QPoint(30, 20));
    // A title-bar drag moves the dialog by the mouse's travel, (30, 20).
    QCOMPARE(dialog.pos(), drags ? start + QPoint(30, 20) : start);

    // After the release moves do nothing.
    mouseMove(&dialog, press + QPoint(60, 60));
    QCOMPARE(dialog.pos(), drags ? start + QPoint(30, 20) : start);

    QSignalSpy doubleClicked(&dialog, &ZDialog::titleBarDoubleClicked);
    // A right-button double click inside the title bar still emits titleBarDoubleClicked.
    mouseDoubleClick(&dialog, press, Qt::RightButton);
    QCOMPARE(doubleClicked.count(), doubleClickSignals ? 1 : 0);

    // A right press never drags.
    const QPoint before = dialog.pos();
    mousePress(&dialog, press, Qt::RightButton);
    mouseMove(&dialog, press + QPoint(30, 20), Qt::RightButton);
    QCOMPARE(dialog.pos(), before);
}

void ZDialogTest::emptyTitleShowsProductName()
{
    ZDialog dialog;
    dialog.setTitle(QString());
    // An empty title reads back as the product name. Any other title is kept as given.
    QCOMPARE(dialog.getTitle(), QStringLiteral("Corvela"));
    dialog.setTitle(QStringLiteral("设置"));
    QCOMPARE(dialog.getTitle(), QStringLiteral("设置"));
}

void ZDialogTest::titleIsPaintedInTheBar()
{
    ZDialog dialog;
    dialog.resize(400, 300);
    // The bar colour, which the border ring shares.
    const QColor bar(QStringLiteral("#2272CA"));

    QImage image = render(&dialog);
    // Border ring, title bar and white body; no text without a title.
    QCOMPARE(image.pixelColor(0, 150).rgb(), bar.rgb());
    QCOMPARE(image.pixelColor(399, 150).rgb(), bar.rgb());
    QCOMPARE(image.pixelColor(200, 299).rgb(), bar.rgb());
    QCOMPARE(image.pixelColor(200, 150).rgb(), QColor(Qt::white).rgb());
    // A dialog whose title was never set paints no text in the bar, from (1, 1) to (398, 30).
    QVERIFY(!anyPixelOtherThan(image, QRect(1, 1, 398, 30), bar));

    // Setting an empty title does put text in the bar, although a title that was never set did
    // not.
    dialog.setTitle(QString());
    image = render(&dialog);
    // "Corvela" starts 12 pixels right of the border, inside the bar.
    QVERIFY(anyPixelOtherThan(image, QRect(13, 1, 80, 30), bar));
    QVERIFY(!anyPixelOtherThan(image, QRect(1, 1, 11, 30), bar));
    // The body below the 30-pixel bar stays plain white.
    QVERIFY(!anyPixelOtherThan(image, QRect(1, 31, 398, 268), Qt::white));

    // With no title bar, the whole inside of the border is white body.
    dialog.setTitleBarHeight(0);
    image = render(&dialog);
    QVERIFY(!anyPixelOtherThan(image, QRect(1, 1, 398, 298), Qt::white));
}

void ZDialogTest::escapeKey()
{
    ZDialog dialog;
    dialog.resize(200, 100);
    bool openAfterEscape = false;
    // Runs while exec's loop holds the dialog modal, and the widget passed in is the dialog
    // itself.
    onModal([&](QWidget* modal) {
        // By default Escape is ignored and the dialog stays open.
        QTest::keyClick(modal, Qt::Key_Escape);
        openAfterEscape = modal->isVisible();
        // Once Escape is no longer ignored, it rejects the dialog and ends exec.
        static_cast<ZDialog*>(modal)->setIgnoreEscapeKey(false);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    const int result = dialog.exec();
    QVERIFY(openAfterEscape);
    QCOMPARE(result, int(QDialog::Rejected));
}

void ZDialogTest::firstShowCentresOverParentWindow_data()
{
    QTest::addColumn<QRect>("parentGeometry");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<bool>("withParent");

    // Centring the dialog on the window gives x = 100 + (600 - 400) / 2 = 200 and y = 80 + (440 -
    // 300) / 2 = 150.
    QTest::newRow("top-level parent") << QRect(100, 80, 600, 440) << false << true;
    QTest::newRow("nested parent") << QRect(40, 30, 700, 500) << true << true;
    // Here the centred position, (0 + (200 - 400) / 2, 0 + (100 - 300) / 2) = (-100, -100), is off
    // screen, and the clamp below pulls it into the available area.
    QTest::newRow("parent at the screen's corner") << QRect(0, 0, 200, 100) << false << true;
    // Without a parent, the dialog centres on the primary screen's available area.
    QTest::newRow("no parent") << QRect() << false << false;
}

void ZDialogTest::firstShowCentresOverParentWindow()
{
    QFETCH(QRect, parentGeometry);
    QFETCH(bool, nested);
    QFETCH(bool, withParent);

    QWidget window;
    QWidget* child = nullptr;
    QWidget* parent = nullptr;
    if (withParent) {
        window.setGeometry(parentGeometry);
        child = new QWidget(&window);
        // The child sits well away from the window's centre, so centring on the child would give a
        // different position.
        child->setGeometry(10, 300, 100, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // In the nested row the dialog's parent is the child, yet the expected centre below is
        // still the top-level window's frame.
        parent = nested ? child : &window;
    }

    ZDialog dialog(parent);
    dialog.resize(400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QRect area = withParent ? window.frameGeometry() : available();
    QPoint expected = centredIn(area, dialog.size());
    // The clamp keeps the whole 400 x 300 frame inside the available area; right() + 1 is the
    // first column past that area.
    expected.setX(qBound(available().left(), expected.x(), available().right() + 1 - 400));
    expected.setY(qBound(available().top(), expected.y(), available().bottom() + 1 - 300));
    QCOMPARE(dialog.frameGeometry().topLeft(), expected);
    QVERIFY(available().contains(dialog.frameGeometry()));
    // The first show records the normal geometry from where the dialog ended up.
    QCOMPARE(dialog.getNormalGeometry(), dialog.geometry());

    // Shown again after a hide it stays where it was (also after the user moved it).
    dialog.move(dialog.pos() + QPoint(7, 9));
    const QPoint moved = dialog.pos();
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.pos(), moved);
}

void ZDialogTest::firstShowKeepsAPositionTheOwnerSet()
{
    QWidget window;
    window.setGeometry(100, 100, 600, 400);
    window.show();
    ZDialog dialog(&window);
    // A geometry set before the first show is kept, and the dialog is not centred over the window.
    dialog.setGeometry(20, 30, 200, 100);
    dialog.show();
    QCOMPARE(dialog.pos(), QPoint(20, 30));
}

void ZDialogTest::execDialogCentresOnParentOnScreen()
{
    QWidget window;
    window.setGeometry(50, 40, 700, 500);
    auto* child = new QWidget(&window);
    child->setGeometry(300, 200, 360, 260);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The dialog's parent is the child, not the window.
    ZDialog dialog(child);
    dialog.resize(200, 100);
    QPoint shownAt;
    // Records the dialog's position while it runs modal.
    onModal([&](QWidget* modal) { shownAt = modal->pos(); });
    dialog.execDialog();

    // The child's rectangle on the screen, not its geometry relative to the window.
    const QRect childOnScreen(child->mapToGlobal(QPoint(0, 0)), child->size());
    // With the child 360 x 260 and the dialog 200 x 100, the dialog's top-left sits 80 pixels
    // right of and 80 pixels below the child's corner on screen.
    QCOMPARE(shownAt, centredIn(childOnScreen, dialog.size()));
}

void ZDialogTest::maximiseFillsAvailableAreaAndRestores()
{
    ZDialog dialog;
    // The button is a child of the dialog and is wired to its protected slot the way a window's
    // form would wire it.
    ZSysNormalMaximizeButton button(&dialog);
    connectMaximizeButton(&button, &dialog);
    dialog.setGeometry(60, 70, 400, 300);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(button.isChecked());
    // Maximising fills the screen's available area by changing the geometry. The window state
    // stays normal, as isMaximized shows.
    QCOMPARE(dialog.geometry(), dialog.windowHandle()->screen()->availableGeometry());
    // The geometry from before maximising is kept for the restore.
    QCOMPARE(dialog.getNormalGeometry(), QRect(60, 70, 400, 300));
    QVERIFY(!dialog.isMaximized());

    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(!button.isChecked());
    // The second click restores exactly that geometry.
    QCOMPARE(dialog.geometry(), QRect(60, 70, 400, 300));
}

void ZDialogTest::restoreBeforeAnyShowShowsNormal()
{
    ZDialog dialog;
    dialog.setGeometry(60, 70, 400, 300);
    ZSysNormalMaximizeButton button(&dialog);
    connectMaximizeButton(&button, &dialog);
    // setMaximizedStatus only marks the button and emits nothing. The dialog was never maximised
    // and, never shown, has no normal geometry yet.
    button.setMaximizedStatus(true);
    QVERIFY(dialog.getNormalGeometry().isNull());
    // slotSwitch toggles the button back and emits false. The dialog then shows itself at the
    // geometry it was given.
    button.slotSwitch();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.geometry(), QRect(60, 70, 400, 300));
}

void ZDialogTest::maximizeButton()
{
    ZSysNormalMaximizeButton button;
    QSignalSpy switched(&button, &ZSysNormalMaximizeButton::switchMaximized);
    // The button is fixed at 12 x 12, and its tool tip changes with the state.
    QCOMPARE(button.size(), QSize(12, 12));
    QCOMPARE(button.toolTip(), QStringLiteral("最大化"));

    // Marking the button maximised changes its check state and tool tip without emitting
    // switchMaximized.
    button.setMaximizedStatus(true);
    QVERIFY(button.isChecked());
    QCOMPARE(button.toolTip(), QStringLiteral("还原"));
    QCOMPARE(switched.count(), 0);

    button.show();
    // A click toggles the state and emits the new one, false here.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.at(0).at(0).toBool(), false);
    QVERIFY(!button.isChecked());
    QCOMPARE(button.toolTip(), QStringLiteral("最大化"));

    // slotSwitch toggles the state the same way a click does, emitting true this time.
    button.slotSwitch();
    QCOMPARE(switched.count(), 2);
    QCOMPARE(switched.at(1).at(0).toBool(), true);
    QVERIFY(button.isChecked());

    // The close and minimise buttons carry fixed tool tips.
    QCOMPARE(ZSysCloseButton().toolTip(), QStringLiteral("关闭"));
    QCOMPARE(ZSysMinimizeButton().toolTip(), QStringLiteral("最小化"));
}

void ZDialogTest::userButtonElidesAndHovers()
{
    ZSysUserButton button;
    // The button is fixed at 160 x 25. The width checks below measure names with the button's font
    // at 12 pixels.
    QCOMPARE(button.size(), QSize(160, 25));
    const QString longName = QStringLiteral("一个非常非常非常非常长的用户名字用来测试省略号");
    button.setUserName(longName);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QFont font = button.font();
    font.setPixelSize(12);
    // The long name must be wider than the 126 pixels of room for text, so it has to be elided.
    QVERIFY(QFontMetrics(font).horizontalAdvance(longName) > 126);

    // Rendered on black so that any painted pixel differs from the background.
    QImage image = render(&button, Qt::black);
    // The text always ends by x = 132; the arrow sits in the last 18 pixels.
    QVERIFY(anyPixelOtherThan(image, QRect(6, 0, 126, 25), Qt::black));
    // Nothing is painted from x 133 to 141, the gap between the text and the arrow.
    QVERIFY(!anyPixelOtherThan(image, QRect(133, 0, 9, 25), Qt::black));

    // Elided to 126 pixels: the frame lights from x = 0 on.
    mouseMove(&button, QPoint(0, 10));
    QVERIFY(button.isHovered());

    const QString shortName = QStringLiteral("张三");
    button.setUserName(shortName);
    // The button is painted once with the new name before the hover checks.
    render(&button);
    const int textWidth = QFontMetrics(font).horizontalAdvance(shortName);
    // For a name w pixels wide, the hover frame starts at x = 126 - w. With w = 24 that is x 102,
    // so x 101 is outside the frame and x 102 inside it.
    mouseMove(&button, QPoint(126 - textWidth - 1, 10));
    QVERIFY(!button.isHovered());
    mouseMove(&button, QPoint(126 - textWidth, 10));
    QVERIFY(button.isHovered());
    // The frame reaches over the arrow at x 150.
    mouseMove(&button, QPoint(150, 10));
    QVERIFY(button.isHovered());
    // A Leave event clears the hover even with no mouse move.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(!button.isHovered());
}

void ZDialogTest::zWidgetSignals()
{
    ZWidget widget;
    widget.resize(50, 50);
    QSignalSpy clicked(&widget, &ZWidget::clicked);
    QSignalSpy doubleClicked(&widget, &ZWidget::doubleClicked);
    QSignalSpy entered(&widget, &ZWidget::entered);
    QSignalSpy leaved(&widget, &ZWidget::leaved);

    // A release of any button counts, wherever its press was.
    mouseRelease(&widget, QPoint(10, 10), Qt::RightButton);
    // The right-button release inside the widget and this middle-button release at (80, 80),
    // outside the 50 x 50 widget, both count as clicks, with no press before either.
    mouseRelease(&widget, QPoint(80, 80), Qt::MiddleButton);
    mouseDoubleClick(&widget, QPoint(10, 10));
    // Enter and Leave are sent directly, since no real pointer crosses the widget.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&widget, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
    QCOMPARE(clicked.count(), 2);
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(leaved.count(), 1);

    // Its style sheet background shows.
    widget.setStyleSheet(QStringLiteral("background-color: #FF0000;"));
    const QImage image = render(&widget);
    // The widget paints its style-sheet background: the centre pixel is the red the sheet sets.
    QCOMPARE(image.pixelColor(25, 25).rgb(), QColor(QStringLiteral("#FF0000")).rgb());
}

TRV_TEST_MAIN(ZDialogTest)
#include "tst_zdialog.moc"
