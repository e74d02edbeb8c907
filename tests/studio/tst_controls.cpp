// The basic controls: links and clickable labels, the tab button, page dots, the arrow
// box, the pop-up panel and the date picker with its calendar.

#include "TestMain.h"
#include "WidgetTestTools.h"

#include "Widgets/ZButtons.h"
#include "Widgets/ZDatePicker.h"
#include "Widgets/ZLabels.h"
#include "Widgets/ZMainTabButton.h"
#include "Widgets/ZMultiDotWidget.h"
#include "Widgets/ZPopupWidget.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QSignalSpy>

using namespace Brevik::Pav::TRVStudio;
using namespace WidgetTest;

namespace {

// The two dot colours the dot test expects at dot centres: every unlit dot must show dotColour,
// the lit one activeDotColour, and activeDotColour may appear nowhere else in the image.
const QColor dotColour(QStringLiteral("#DDDDDD"));
const QColor activeDotColour(QStringLiteral("#7ECEF4"));

// Counts the mouse presses that reach a widget.
class PressCounter : public QWidget
{
public:
    using QWidget::QWidget;
    // Tests compare this to 0 to show that an open popup consumed the press, and to 1 to show that
    // a later press got through after the popup closed.
    int presses = 0;

protected:
    // Counts the press and accepts the event, so nothing is forwarded to the parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// The picker inside a host window, as the share settings dialog places it.
struct PickerHost
{
    // Held by value, so the counter and the picker, both parented to it, are destroyed with the
    // host.
    QWidget window;
    PressCounter* other = nullptr;
    ZDatePicker* picker = nullptr;

    PickerHost()
    {
        window.setGeometry(100, 100, 500, 400);
        // Placed at (10, 10), away from both the picker and the calendar that opens above it, so a
        // press here is a press outside.
        other = new PressCounter(&window);
        other->setGeometry(10, 10, 40, 40);
        picker = new ZDatePicker(&window);
        // The picker's top edge is at y 300, so a 170-pixel calendar fits above it: 300 - 170 - 1
        // = 129, as datePickerOpensCalendarAbove expects.
        picker->setGeometry(100, 300, 200, 30);
        // Without a popup parent the calendar is created but not shown;
        // datePickerWithoutPopupParent checks that case.
        picker->setPopupParent(&window);
        window.show();
    }
};

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies rows for the slot of the
// same name, which then runs once per row.
class ControlsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void buttonsAreFlat();
    void zLabelClicksWithAnyButton();
    void linkLabel_data();
    void linkLabel();
    void linkLabelStyle();
    void linkToolButton();
    void mainTabButtonPaint_data();
    void mainTabButtonPaint();
    void multiDotActiveIndex_data();
    void multiDotActiveIndex();
    void multiDotSetDotNumberDoesNotRepaint();
    void arrowWidgetOutline_data();
    void arrowWidgetOutline();
    void popupClosesOnPressOutside();
    void popupSwallowsHoverOutside();

    void datePickerPlaceholder();
    void datePickerOpensCalendarAbove();
    void datePickerClearsDate();
    void datePickerPick();
    void datePickerPressOutsideClosesAndIsConsumed();
    void datePickerLetsMonthMenuThrough();
    void datePickerWithoutPopupParent();
};

void ControlsTest::initTestCase()
{
    // Applied once before every case, so rendered pixels and sizes come from the studio style
    // sheet rather than the platform style.
    applyStudioStyleSheet();
}

void ControlsTest::buttonsAreFlat()
{
    ZButton button(QStringLiteral("取消"));
    QVERIFY(button.isFlat());
    // The attribute makes layouts use the widget's own rectangle, not the style's layout item
    // rectangle.
    QVERIFY(button.testAttribute(Qt::WA_LayoutUsesWidgetRect));
    ZHighlightButton highlight(QStringLiteral("确定"));
    QVERIFY(highlight.isFlat());
    ZCheckBox box(QStringLiteral("自动登录"));
    QVERIFY(box.objectName().isEmpty());
}

void ControlsTest::zLabelClicksWithAnyButton()
{
    ZLabel label(QStringLiteral("取消"));
    // Only releases are sent, with no press before them, and both the left and the right button
    // must produce a click.
    QSignalSpy clicked(&label, &ZLabel::clicked);
    mouseRelease(&label, QPoint(1, 1), Qt::LeftButton);
    mouseRelease(&label, QPoint(1, 1), Qt::RightButton);
    QCOMPARE(clicked.count(), 2);
}

void ControlsTest::linkLabel_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("activations");

    // The label is 100 x 20, so a release at x 500 falls outside it; an empty link must never
    // activate, even on a release inside.
    QTest::newRow("inside") << QStringLiteral("https://example.invalid/a") << QPoint(5, 5) << 1;
    QTest::newRow("empty link") << QString() << QPoint(5, 5) << 0;
    QTest::newRow("released outside") << QStringLiteral("https://example.invalid/a") << QPoint(500, 5) << 0;
}

void ControlsTest::linkLabel()
{
    QFETCH(QString, link);
    QFETCH(QPoint, release);
    QFETCH(int, activations);

    ZLinkLabel label(QStringLiteral("忘记密码"));
    label.resize(100, 20);
    label.setLink(link);
    QSignalSpy activated(&label, &QLabel::linkActivated);
    // The press is always inside; only the release point changes from row to row.
    mousePress(&label, QPoint(5, 5));
    mouseRelease(&label, release);
    QCOMPARE(activated.count(), activations);
    if (activations)
        QCOMPARE(activated.at(0).at(0).toString(), link);
}

void ControlsTest::linkLabelStyle()
{
    ZLinkLabel label(QStringLiteral("注册"));
    // The default sheet before setStyleInfo; after it, hovering adds the underline and leaving
    // drops only the underline, keeping the new colour and size.
    QCOMPARE(label.styleSheet(), QStringLiteral("QLabel {color: white; font-size: 12px}"));
    label.setStyleInfo(QStringLiteral("#408CDF"), QStringLiteral("14px"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&label, &enter);
    QCOMPARE(label.styleSheet(), QStringLiteral("QLabel {color: #408CDF; font-size: 14px; text-decoration: underline}"));
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(label.styleSheet(), QStringLiteral("QLabel {color: #408CDF; font-size: 14px}"));
    QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
}

void ControlsTest::linkToolButton()
{
    ZLinkToolButton button;
    QCOMPARE(button.objectName(), QStringLiteral("ZLinkToolButton"));
    // Children are found by object name, so the test does not depend on the button's layout.
    auto* label = button.findChild<QLabel*>(QStringLiteral("linkLabel"));
    auto* icon = button.findChild<QWidget*>(QStringLiteral("linkIcon"));
    QVERIFY(label);
    QVERIFY(icon);
    const QString icon1 = QStringLiteral(":/TRVStudio/Resources/Images/Main/icon_refresh.png");
    const QString icon2 = QStringLiteral(":/TRVStudio/Resources/Images/Main/icon_refresh_hover.png");
    button.setInfo(QStringLiteral("刷新"), QStringLiteral("#666666"), 16, icon1, icon2);
    QCOMPARE(label->text(), QStringLiteral("刷新"));
    // The icon is fixed to a square of the size passed to setInfo; 16 gives 16 x 16.
    QCOMPARE(icon->minimumSize(), QSize(16, 16));
    QCOMPARE(icon->maximumSize(), QSize(16, 16));
    // Before hover the sheet names the first icon and has no underline; the Enter event switches
    // it to the second icon and adds an underline.
    QVERIFY(button.styleSheet().contains(icon1));
    QVERIFY(!button.styleSheet().contains(QStringLiteral("underline")));

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QVERIFY(button.styleSheet().contains(icon2));
    QVERIFY(button.styleSheet().contains(QStringLiteral("underline")));

    QSignalSpy clicked(&button, &ZLinkToolButton::clicked);
    mouseRelease(&button, QPoint(1, 1), Qt::MiddleButton);
    // A middle release and a right release at a point far from the button both count, so clicked
    // does not depend on the button pressed or where it is released.
    mouseRelease(&button, QPoint(900, 900), Qt::RightButton);
    QCOMPARE(clicked.count(), 2);
}

void ControlsTest::mainTabButtonPaint_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("blueText");
    QTest::addColumn<bool>("arrow");

    // Checked and hovered both turn the text to #408CDF; only checked also draws the arrow at the
    // right edge.
    QTest::newRow("plain") << false << false << false << false;
    QTest::newRow("hovered") << false << true << true << false;
    QTest::newRow("checked") << true << false << true << true;
}

void ControlsTest::mainTabButtonPaint()
{
    QFETCH(bool, checked);
    QFETCH(bool, hovered);
    QFETCH(bool, blueText);
    QFETCH(bool, arrow);

    ZMainTabButton button(QStringLiteral("全部文件"));
    button.resize(180, 40);
    button.setChecked(checked);
    if (hovered) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&button, &enter);
    }
    // The test never calls setCheckable, so the class must make itself checkable.
    QVERIFY(button.isCheckable());
    const QImage image = render(&button);
    // Columns 40 to 159 and rows 0 to 38 leave out row 39, which carries the bottom rule checked
    // below.
    const QRect textArea(40, 0, 120, 39);
    QCOMPARE(anyPixelOf(image, textArea, QColor(QStringLiteral("#408CDF"))), blueText);
    QCOMPARE(anyPixelOf(image, textArea, QColor(QStringLiteral("#666666"))), !blueText);
    // The arrow box spans x 168 to 179, the last 12 columns of the 180-pixel button.
    QCOMPARE(anyPixelOtherThan(image, QRect(168, 8, 12, 24), Qt::white), arrow);
    // The rule along the bottom.
    QCOMPARE(image.pixelColor(90, 39).rgb(), QColor(QStringLiteral("#DDDDDD")).rgb());
}

void ControlsTest::multiDotActiveIndex_data()
{
    QTest::addColumn<int>("dots");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("lit");

    QTest::newRow("first") << 4 << 0 << 0;
    // The index wraps around the dot count: 5 with 4 dots lights 5 mod 4 = 1.
    QTest::newRow("wraps around") << 4 << 5 << 1;
    // A negative index, zero dots or a negative dot count must light no dot at all; lit -1 matches
    // no loop index.
    QTest::newRow("negative lights none") << 4 << -1 << -1;
    QTest::newRow("no dots") << 0 << 3 << -1;
    QTest::newRow("negative count") << -2 << 1 << -1;
}

void ControlsTest::multiDotActiveIndex()
{
    QFETCH(int, dots);
    QFETCH(int, index);
    QFETCH(int, lit);

    ZMultiDotWidget widget;
    widget.resize(100, 20);
    widget.setDotNumber(dots);
    widget.setActiveIndex(index);
    const QImage image = render(&widget);

    // Row width (6 + 4) * n - 6; first centre at 2 + (100 - row width) / 2, step 10, y 10.
    const int count = qMax(dots, 0);
    // With 4 dots the row is 34 wide, so firstX = 2 + (100 - 34) / 2 = 35 and the centres are 35,
    // 45, 55 and 65; qMax turns a negative count into 0, so the loop is skipped.
    const int firstX = 2 + (100 - (10 * count - 6)) / 2;
    for (int i = 0; i < count; ++i) {
        const QColor expected = i == lit ? activeDotColour : dotColour;
        QCOMPARE(image.pixelColor(firstX + 10 * i, 10).rgb(), expected.rgb());
    }
    // The active colour appears anywhere in the image exactly when some dot is lit.
    QCOMPARE(anyPixelOf(image, image.rect(), activeDotColour), lit >= 0);
}

void ControlsTest::multiDotSetDotNumberDoesNotRepaint()
{
    ZMultiDotWidget widget;
    widget.resize(100, 20);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Flushes the paints from showing the widget, so only paints caused by the calls below are
    // counted.
    QCoreApplication::processEvents();

    int paints = 0;
    struct PaintCounter : QObject
    {
        int* paints;
        explicit PaintCounter(int* p) : paints(p) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*paints;
            // Returning false lets the paint event reach the widget, so counting does not change
            // what is drawn.
            return false;
        }
    } counter(&paints);
    widget.installEventFilter(&counter);

    widget.setDotNumber(6);
    QCoreApplication::processEvents();
    // Changing the count alone must not schedule a repaint.
    QCOMPARE(paints, 0);
    widget.setActiveIndex(2);
    // The active index does schedule one; the macro polls until the count reaches 1 or 60000 ms
    // pass.
    QTRY_COMPARE_WITH_TIMEOUT(paints, 1, 60000);
}

void ControlsTest::arrowWidgetOutline_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPoint>("tip");
    QTest::addColumn<QList<QPoint>>("border");

    // 60 x 40, arrow 6: the tip and the far edges lie on the last pixel row and column.
    QTest::newRow("left") << 0 << QPoint(0, 20) << QList<QPoint>{QPoint(59, 5), QPoint(30, 39)};
    QTest::newRow("top") << 1 << QPoint(30, 0) << QList<QPoint>{QPoint(59, 20), QPoint(30, 39)};
    // The body ends 6 pixels short of the tip side: 59 - 6 = 53 for right, and 39 - 6 = 33 for
    // bottom.
    QTest::newRow("right") << 2 << QPoint(59, 20) << QList<QPoint>{QPoint(20, 39), QPoint(53, 5)};
    QTest::newRow("bottom") << 3 << QPoint(30, 39) << QList<QPoint>{QPoint(59, 20), QPoint(10, 33)};
}

void ControlsTest::arrowWidgetOutline()
{
    QFETCH(int, direction);
    QFETCH(QPoint, tip);
    QFETCH(QList<QPoint>, border);

    ZArrowWidget widget;
    widget.resize(60, 40);
    widget.setArrowStyle(direction, 6, QStringLiteral("#FF0000"), QStringLiteral("#00FF00"));
    // A transparent background means a pixel in either of the two colours was painted by the
    // widget, not by the fill.
    const QImage image = render(&widget, Qt::transparent);
    const QColor red(QStringLiteral("#FF0000"));
    QCOMPARE(image.pixelColor(tip).rgb(), red.rgb());
    for (const QPoint& point : border)
        QCOMPARE(image.pixelColor(point).rgb(), red.rgb());
    QCOMPARE(image.pixelColor(30, 20).rgb(), QColor(QStringLiteral("#00FF00")).rgb());
}

void ControlsTest::popupClosesOnPressOutside()
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto* other = new PressCounter(&window);
    other->setGeometry(300, 200, 50, 50);
    auto* popup = new ZPopupWidget(&window);
    popup->setGeometry(20, 20, 100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A ZPopupWidget is shown together with its parent window; no show() call of its own is
    // needed.
    QVERIFY(popup->isVisible());

    QSignalSpy aboutToHide(popup, &ZPopupWidget::aboutToHideOutside);
    bool visibleWhenSignalled = false;
    // Records visibility at the moment the signal fires, proving it is emitted before the popup
    // hides.
    connect(popup, &ZPopupWidget::aboutToHideOutside, this, [&] { visibleWhenSignalled = popup->isVisible(); });

    // Inside: nothing happens.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(aboutToHide.count(), 0);
    QVERIFY(popup->isVisible());

    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(aboutToHide.count(), 1);
    QVERIFY(visibleWhenSignalled);
    QVERIFY(!popup->isVisible());
    // The press that closed the popup is consumed: the widget underneath never sees it.
    QCOMPARE(other->presses, 0);

    // Hidden, it watches nothing any more.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(other->presses, 1);
    QCOMPARE(aboutToHide.count(), 1);
}

void ControlsTest::popupSwallowsHoverOutside()
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    // Mouse tracking makes the window receive moves with no button held, so a count of 0 shows
    // that the popup dropped them.
    window.setMouseTracking(true);
    auto* popup = new ZPopupWidget(&window);
    popup->setGeometry(20, 20, 100, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int moves = 0;
    struct MoveCounter : QObject
    {
        int* moves;
        explicit MoveCounter(int* m) : moves(m) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseMove)
                ++*moves;
            return false;
        }
    } counter(&moves);
    // A filter on the window runs after the application's: it sees only what the
    // popup lets through.
    window.installEventFilter(&counter);

    mouseMove(&window, QPoint(300, 250));
    QCOMPARE(moves, 0);
    // A held button alone is not enough; the move is still swallowed because the press did not
    // start inside the popup.
    mouseMove(&window, QPoint(300, 250), Qt::LeftButton);
    QCOMPARE(moves, 0);
    // With a button held (the press began inside) the move passes.
    mousePress(popup, QPoint(5, 5));
    mouseMove(&window, QPoint(300, 250), Qt::LeftButton);
    QCOMPARE(moves, 1);
    mouseRelease(popup, QPoint(5, 5));
    mouseMove(&window, QPoint(300, 250));
    // After the release, moves outside are swallowed again.
    QCOMPARE(moves, 1);
}

void ControlsTest::datePickerPlaceholder()
{
    ZDatePicker picker;
    picker.resize(200, 30);
    QCOMPARE(picker.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(picker.hasMouseTracking());
    const QImage image = render(&picker);
    // The text area runs from x 6 to width - 33 - 6, clear of the icons on the right.
    const QRect textArea(6, 0, 200 - 33 - 6, 29);
    QVERIFY(anyPixelOtherThan(image, textArea, Qt::white));
    // The placeholder draws something, but no pixel of #666666.
    QVERIFY(!anyPixelOf(image, textArea, QColor(QStringLiteral("#666666"))));
    // No delete icon without a date: the square at w - 55 stays white.
    QVERIFY(!anyPixelOtherThan(image, QRect(145, 7, 16, 16), Qt::white));
    // The calendar picture right of the separator at w - 33.
    QCOMPARE(image.pixelColor(167, 15).rgb(), QColor(QStringLiteral("#DDDDDD")).rgb());
    QVERIFY(anyPixelOtherThan(image, QRect(175, 7, 16, 16), Qt::white));

    // setDate takes the date, then the minimum and maximum; an invalid maximum is accepted here.
    picker.setDate(QDate(2026, 12, 31), QDate(2026, 1, 1), QDate());
    const QImage dated = render(&picker);
    // With a date set, the delete icon appears in the square at w - 55 = 145.
    QVERIFY(anyPixelOtherThan(dated, QRect(145, 7, 16, 16), Qt::white));
}

void ControlsTest::datePickerOpensCalendarAbove()
{
    PickerHost host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    // Without a date the delete square opens the calendar too.
    QTest::mouseClick(host.picker, Qt::LeftButton, {}, QPoint(150, 15));
    QCalendarWidget* calendar = host.picker->getCalendar();
    QVERIFY(calendar);
    QVERIFY(calendar->isVisible());
    QVERIFY(host.picker->isCalendarShown());
    // The calendar is a child of the popup parent window, not of the picker, which is why its
    // position is given in window coordinates.
    QCOMPARE(calendar->parentWidget(), &host.window);
    QCOMPARE(calendar->size(), QSize(250, 170));
    // The calendar's left edge lines up with the picker's left edge at x 100, and it sits one
    // pixel above the picker's top.
    QCOMPARE(calendar->pos(), QPoint(100, 300 - 170 - 1));
    QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
}

void ControlsTest::datePickerClearsDate()
{
    PickerHost host;
    host.picker->setDate(QDate(2026, 12, 31), QDate(2026, 1, 1), QDate(2027, 1, 1));
    QSignalSpy picked(host.picker, &ZDatePicker::datePicked);

    // The delete square must register as hovered before the click for the click to clear the date.
    mouseMove(host.picker, QPoint(150, 15));
    QVERIFY(host.picker->isDeleteHovered());
    QTest::mouseClick(host.picker, Qt::LeftButton, {}, QPoint(150, 15));
    QCOMPARE(picked.count(), 1);
    // Clearing emits datePicked once with an invalid QDate and resets the date, both bounds and
    // the calendar pointer.
    QVERIFY(!picked.at(0).at(0).toDate().isValid());
    QVERIFY(!host.picker->getDate().isValid());
    QVERIFY(!host.picker->getMinimumDate().isValid());
    QVERIFY(!host.picker->getMaximumDate().isValid());
    QVERIFY(!host.picker->getCalendar());
}

void ControlsTest::datePickerPick()
{
    PickerHost host;
    host.picker->setDate(QDate(2026, 12, 20), QDate(2026, 12, 1), QDate(2027, 3, 1));
    // A click on the text area at x 20 opens the calendar, seeded with the current date and
    // bounds.
    QTest::mouseClick(host.picker, Qt::LeftButton, {}, QPoint(20, 15));
    QCalendarWidget* calendar = host.picker->getCalendar();
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 20));
    // Chinese month and day names, whatever the system's locale.
    QCOMPARE(calendar->locale().language(), QLocale::Chinese);
    QCOMPARE(calendar->locale().monthName(12), QString::fromUtf8("十二月"));
    QCOMPARE(calendar->minimumDate(), QDate(2026, 12, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2027, 3, 1));

    QSignalSpy picked(host.picker, &ZDatePicker::datePicked);
    // The signal is emitted directly, which avoids locating a day cell inside the calendar's view.
    emit calendar->clicked(QDate(2027, 1, 15));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toDate(), QDate(2027, 1, 15));
    QCOMPARE(host.picker->getDate(), QDate(2027, 1, 15));
    // A pick keeps the new date but drops the minimum bound that setDate had set.
    QVERIFY(!host.picker->getMinimumDate().isValid());
    QVERIFY(!calendar->isVisible());
    QVERIFY(!host.picker->isCalendarShown());
}

void ControlsTest::datePickerPressOutsideClosesAndIsConsumed()
{
    PickerHost host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QTest::mouseClick(host.picker, Qt::LeftButton, {}, QPoint(20, 15));
    QCalendarWidget* calendar = host.picker->getCalendar();
    QVERIFY(calendar && calendar->isVisible());

    // A press inside the calendar keeps it open.
    QTest::mousePress(calendar, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(calendar, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(calendar->isVisible());

    QTest::mousePress(host.other, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!calendar->isVisible());
    QVERIFY(!host.picker->isCalendarShown());
    // The press that closes the calendar is consumed: the widget underneath sees none.
    QCOMPARE(host.other->presses, 0);

    // Closed, it no longer stands between presses and widgets.
    QTest::mousePress(host.other, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(host.other->presses, 1);
}

void ControlsTest::datePickerLetsMonthMenuThrough()
{
    PickerHost host;
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QTest::mouseClick(host.picker, Qt::LeftButton, {}, QPoint(20, 15));
    QCalendarWidget* calendar = host.picker->getCalendar();
    QVERIFY(calendar && calendar->isVisible());

    // The calendar's month selector has its own QMenu child; it is a separate popup window.
    auto* monthMenu = calendar->findChild<QMenu*>();
    QVERIFY(monthMenu);
    // The month menu opens below the calendar's top and reaches below its bottom.
    const QPoint below = calendar->mapToGlobal(QPoint(10, calendar->height() + 20));
    monthMenu->popup(calendar->mapToGlobal(QPoint(10, 20)));
    QVERIFY(monthMenu->isVisible());
    const QPoint inMenu = monthMenu->mapFromGlobal(below);
    // The test requires the point 20 pixels below the calendar to lie inside the open menu;
    // otherwise the click below would not test the pass-through.
    QVERIFY(monthMenu->rect().contains(inMenu));

    QTest::mouseClick(monthMenu, Qt::LeftButton, {}, inMenu);
    // A click in the menu, even below the calendar, must not count as a press outside.
    QVERIFY(calendar->isVisible());
    QVERIFY(host.picker->isCalendarShown());
    // Hiding the menu leaves no popup open when the host is destroyed.
    monthMenu->hide();
}

void ControlsTest::datePickerWithoutPopupParent()
{
    ZDatePicker picker;
    picker.resize(200, 30);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(20, 15));
    QVERIFY(picker.getCalendar());
    // The calendar exists after the click, but with no popup parent it is neither shown nor
    // counted as shown.
    QVERIFY(!picker.getCalendar()->isVisible());
    QVERIFY(!picker.isCalendarShown());
}

TRV_TEST_MAIN(ControlsTest)
#include "tst_controls.moc"
