// The status bar: item count, a warning that clears itself, the middle tip.

#include "TestMain.h"
#include "WidgetTestTools.h"

#include "Widgets/ZStatusBar.h"

#include <QTimer>

using namespace Brevik::Pav::TRVStudio;
using namespace WidgetTest;

namespace {

// Colours the bar is expected to paint: grey for the item count and level-0 warnings, red and
// orange for other warning levels, and a lighter grey for the middle tip.
const QColor grey(QStringLiteral("#666666"));
const QColor red(QStringLiteral("#FF0000"));
const QColor orange(QStringLiteral("#FF9326"));
const QColor tipGrey(QStringLiteral("#999999"));

// Text widths in these tests are measured with the bar's own font set to 12 pixels.
QFont barFont(const ZStatusBar& bar)
{
    QFont font = bar.font();
    font.setPixelSize(12);
    return font;
}

// Whether the pixel is text ink of the colour on white: a blend of the two that is
// clearly not white.
bool isInk(const QColor& pixel, const QColor& colour)
{
    // Each row pairs a pixel channel with the same channel of the colour. A channel where the
    // colour is 255 must stay 255, since anti-aliasing on white cannot lower it.
    const int channels[3][2] = {{pixel.red(), colour.red()}, {pixel.green(), colour.green()},
                                {pixel.blue(), colour.blue()}};
    double share = -1;
    for (const auto& channel : channels) {
        if (channel[1] == 255) {
            if (channel[0] != 255)
                return false;
            continue;
        }
        // This is how far the pixel has moved from white, as a share of the colour's own distance.
        // For red text, green and blue pixels of 128 both give 127/255 ≈ 0.50, which passes. A
        // pixel of 220 gives 0.14, too faint to count.
        const double s = (255.0 - channel[0]) / (255.0 - channel[1]);
        if (share < 0)
            share = s;
        else if (qAbs(s - share) > 0.12)
            return false;
    }
    // A pure white colour leaves share at -1 and so is never ink.
    return share > 0.35 && share <= 1.05;
}

// Scans columns from `from` up to but not including `to`, and returns the first one holding ink,
// or -1 if none does. Row 0 is skipped because the top rule is drawn there.
int columnOf(const QImage& image, const QColor& colour, int from, int to, int step)
{
    for (int x = from; x != to; x += step) {
        for (int y = 1; y < image.height(); ++y) {
            if (isInk(image.pixelColor(x, y), colour))
                return x;
        }
    }
    return -1;
}

// The first column, left to right, holding ink of the colour.
int firstColumnOf(const QImage& image, const QColor& colour, int from = 0)
{
    return columnOf(image, colour, from, image.width(), 1);
}

// The same scan, right to left, finds the last ink column.
int lastColumnOf(const QImage& image, const QColor& colour)
{
    return columnOf(image, colour, image.width() - 1, -1, -1);
}

void fire(QTimer* timer)
{
    // Emits timeout directly so the tests need not wait out the 4000 ms interval. A failed QVERIFY
    // here returns only from this helper.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

class StatusBarTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newBarShowsZeroItems();
    void warningColour_data();
    void warningColour();
    void warningStartsAfterTheCount_data();
    void warningStartsAfterTheCount();
    void warningClearsItself();
    void newWarningGetsItsOwnTime();
    void emptyWarningHidesAtOnce();
    void middleTipIsCentred();
};

// Runs once before every test, so the rendered colours come from the studio style sheet.
void StatusBarTest::initTestCase()
{
    applyStudioStyleSheet();
}

void StatusBarTest::newBarShowsZeroItems()
{
    ZStatusBar bar;
    bar.resize(400, 30);
    QCOMPARE(bar.getFileNumber(), 0);
    QVERIFY(!bar.getHideTimer()->isActive());
    QCOMPARE(bar.getHideTimer()->interval(), 4000);
    const QImage image = render(&bar, Qt::white);
    const int countWidth = QFontMetrics(barFont(bar)).horizontalAdvance(QStringLiteral("0项"));
    // The rule on top, the count from x = 10, nothing else.
    QCOMPARE(image.pixelColor(200, 0).rgb(), QColor(QStringLiteral("#DDDDDD")).rgb());
    const int countStart = firstColumnOf(image, grey);
    QVERIFY(countStart >= 10 && countStart <= 12);
    // The region runs from one pixel past the count's end to x = 399 and covers rows 1 to 29. All
    // of it must be white.
    QVERIFY(!anyPixelOtherThan(image, QRect(10 + countWidth + 1, 1, 400 - 11 - countWidth, 29), Qt::white));
}

void StatusBarTest::warningColour_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("colour");

    // Only 0 maps to grey and only 2 to red. Every other level tested, including 5 and -1, gives
    // orange.
    QTest::newRow("0 grey") << 0 << grey;
    QTest::newRow("1 orange") << 1 << orange;
    QTest::newRow("2 red") << 2 << red;
    QTest::newRow("5 orange") << 5 << orange;
    QTest::newRow("-1 orange") << -1 << orange;
}

void StatusBarTest::warningColour()
{
    QFETCH(int, level);
    QFETCH(QColor, colour);

    ZStatusBar bar;
    bar.resize(400, 30);
    bar.setWarning(QStringLiteral("网络连接失败"), level);
    QCOMPARE(bar.getWarningColor(), colour);
    const QImage image = render(&bar, Qt::white);
    const int countWidth = QFontMetrics(barFont(bar)).horizontalAdvance(QStringLiteral("0项"));
    // Starting the search at countWidth + 35 skips the count, which would match the grey row by
    // itself.
    QVERIFY(firstColumnOf(image, colour, countWidth + 35) >= 0);
}

void StatusBarTest::warningStartsAfterTheCount_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("short count") << 3;
    // A nine-digit count widens the count text, which checks that the warning moves with it
    // instead of sitting at a fixed x.
    QTest::newRow("long count") << 123456789;
}

void StatusBarTest::warningStartsAfterTheCount()
{
    QFETCH(int, count);

    ZStatusBar bar;
    bar.resize(600, 30);
    bar.setFileNumber(count);
    bar.setWarning(QStringLiteral("删除失败"), 2);
    const QImage image = render(&bar, Qt::white);
    const int countWidth = QFontMetrics(barFont(bar)).horizontalAdvance(QString::number(count) + QStringLiteral("项"));
    // Only the warning is painted red, so its first red column marks where it starts.
    const int warningStart = firstColumnOf(image, red);
    // 25 pixels after the count text, which itself begins at x = 10.
    QVERIFY2(warningStart >= countWidth + 35 && warningStart <= countWidth + 38,
             qPrintable(QStringLiteral("warning at %1, count ends at %2").arg(warningStart).arg(10 + countWidth)));
}

void StatusBarTest::warningClearsItself()
{
    ZStatusBar bar;
    bar.setWarning(QStringLiteral("上传失败"), 2);
    QVERIFY(bar.getHideTimer()->isActive());
    fire(bar.getHideTimer());
    QVERIFY(bar.getWarningText().isEmpty());
    // Hiding the warning also sets the level to 1 rather than keeping the 2 it was given.
    QCOMPARE(bar.getWarningLevel(), 1);
    QVERIFY(!bar.getHideTimer()->isActive());
}

void StatusBarTest::newWarningGetsItsOwnTime()
{
    ZStatusBar bar;
    bar.setWarning(QStringLiteral("第一条"), 2);
    bar.setWarning(QStringLiteral("第二条"), 0);
    // The second call restarted the timer for its own warning.
    QVERIFY(bar.getHideTimer()->isActive());
    QCOMPARE(bar.getWarningText(), QStringLiteral("第二条"));
    QCOMPARE(bar.getWarningLevel(), 0);
    // One expiry ends the second warning; it is not left to an earlier run.
    fire(bar.getHideTimer());
    QVERIFY(bar.getWarningText().isEmpty());
    QVERIFY(!bar.getHideTimer()->isActive());
}

void StatusBarTest::emptyWarningHidesAtOnce()
{
    ZStatusBar bar;
    bar.resize(400, 30);
    bar.setWarning(QStringLiteral("第一条"), 2);
    bar.setWarning(QString(), 2);
    // An empty text stops the timer at once, and nothing red is left to paint.
    QVERIFY(!bar.getHideTimer()->isActive());
    QCOMPARE(firstColumnOf(render(&bar, Qt::white), red), -1);
}

void StatusBarTest::middleTipIsCentred()
{
    ZStatusBar bar;
    bar.resize(400, 30);
    bar.setMiddleTip(QStringLiteral("正在同步"));
    QImage image = render(&bar, Qt::white);
    // Right of the count, whose grey is darker than the tip's.
    const int countEnd = 10 + QFontMetrics(barFont(bar)).horizontalAdvance(QStringLiteral("0项")) + 4;
    const int first = firstColumnOf(image, tipGrey, countEnd);
    const int last = lastColumnOf(image, tipGrey);
    QVERIFY(first > countEnd);
    // The tip's midpoint must lie within 3 pixels of x = 200, half the 400 width. For example, ink
    // from 170 to 232 gives a midpoint of 201, which passes.
    QVERIFY2(qAbs((first + last) / 2 - 200) <= 3, qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));

    bar.setMiddleTip(QString());
    image = render(&bar, Qt::white);
    QCOMPARE(firstColumnOf(image, tipGrey, countEnd), -1);
}

TRV_TEST_MAIN(StatusBarTest)
#include "tst_statusbar.moc"
