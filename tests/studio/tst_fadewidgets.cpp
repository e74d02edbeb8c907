// The fading popups: size, placement over the parent, the opacity curve and the end of
// their life. The animation is driven, not waited for.

#include "TestMain.h"
#include "WidgetTestTools.h"

#include "Widgets/ZFadeWidget.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

using namespace Brevik::Pav::TRVStudio;
using namespace WidgetTest;

namespace {

// Checks the two fading popups without waiting on the clock. Each test finds a popup among the
// top-level windows, reaches its QPropertyAnimation and sets the animation's time directly. It
// then flushes deferred deletes to see the popup gone. Sizes come from the label's font, so
// initTestCase must apply the style sheet first. A popup count sees every window alive at that
// moment, so each test either ends its popups or keeps them on the stack.
template <typename Popup>
QList<Popup*> popups()
{
    QList<Popup*> result;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* popup = qobject_cast<Popup*>(widget))
            result << popup;
    }
    return result;
}

// Takes the first QPropertyAnimation child, so a popup is expected to own exactly one animation;
// gives null if it has none.
QPropertyAnimation* animationOf(QWidget* popup)
{
    return popup->findChild<QPropertyAnimation*>();
}

// Runs pending deleteLater deletions now, without an event loop, so a popup that deleted itself at
// the end of its animation is really gone before the next check.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class FadeWidgetsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void simplePopupWidth_data();
    void simplePopupWidth();
    void popupsCentreOverTheirParentWindow();
    void opacityCurve();
    void endsByItself();
    void twoPopupsAreIndependent();
    void logoPopupForm();
};

void FadeWidgetsTest::initTestCase()
{
    // The popups' label font comes from the studio style sheet; without it the 14-pixel check and
    // every width derived from it would not hold.
    applyStudioStyleSheet();
}

void FadeWidgetsTest::simplePopupWidth_data()
{
    QTest::addColumn<QString>("text");
    // An empty text gives the bare popup width, 66.
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("收藏成功");
    QTest::newRow("long") << QStringLiteral("文件“项目总图-第三版.dwg”正在上传到云端，请稍候查看");
}

void FadeWidgetsTest::simplePopupWidth()
{
    QFETCH(QString, text);

    ZSimpleFadeInfoWidget popup(text);
    auto* label = popup.findChild<QLabel*>(QStringLiteral("infoLabel"));
    QVERIFY(label);
    // The label's font is the one the style sheets give it: 14 pixels.
    QCOMPARE(label->font().pixelSize(), 14);
    // Width is the text's advance plus 66 of fixed margin, and the height is fixed at 30; e.g. a
    // text 56 pixels wide gives a 122 by 30 popup.
    const int textWidth = label->fontMetrics().horizontalAdvance(text);
    QCOMPARE(popup.size(), QSize(textWidth + 66, 30));

    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // Showing must not resize the popup, so the size is checked again once the window is exposed.
    QCOMPARE(popup.size(), QSize(textWidth + 66, 30));
    // The whole text fits its label.
    QVERIFY(label->width() >= textWidth);
    // A tool window without a frame, so it has no title bar and reports a title bar height of 0.
    QCOMPARE(popup.windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
    QCOMPARE(popup.getTitleBarHeight(), 0);
}

void FadeWidgetsTest::popupsCentreOverTheirParentWindow()
{
    QWidget window;
    // The explorer is a small child in the window's corner; the popup given it as parent must
    // still centre over the whole window, not over the explorer.
    window.setGeometry(120, 90, 560, 420);
    auto* explorer = new QWidget(&window);
    explorer->setGeometry(10, 10, 100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    ZSimpleFadeInfoWidget::showInfo(QStringLiteral("已经取消该分享"), explorer);
    ZFadeInfoWidget::showInfo(QStringLiteral("收藏成功"), &window);
    const auto simple = popups<ZSimpleFadeInfoWidget>();
    const auto logo = popups<ZFadeInfoWidget>();
    QCOMPARE(simple.size(), 1);
    QCOMPARE(logo.size(), 1);
    // Both kinds get the same checks: visible, centred within two pixels of Manhattan distance to
    // allow for rounding, then ended by jumping the animation to the fade duration.
    for (QWidget* popup : {static_cast<QWidget*>(simple.first()), static_cast<QWidget*>(logo.first())}) {
        QVERIFY(popup->isVisible());
        const QPoint popupCentre = popup->frameGeometry().center();
        const QPoint windowCentre = window.frameGeometry().center();
        QVERIFY2((popupCentre - windowCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("popup centre %1,%2").arg(popupCentre.x()).arg(popupCentre.y())));
        animationOf(popup)->setCurrentTime(ZFadeWidget::FadeDuration);
    }
    // Both ended popups delete themselves later; after the flush no popup of either kind may be
    // left.
    flushDeletes();
    QVERIFY(popups<ZSimpleFadeInfoWidget>().isEmpty());
    QVERIFY(popups<ZFadeInfoWidget>().isEmpty());
}

void FadeWidgetsTest::opacityCurve()
{
    // The QPointer turns null once the popup deletes itself, which marks the end of its life.
    QPointer<ZSimpleFadeInfoWidget> popup = new ZSimpleFadeInfoWidget(QStringLiteral("收藏成功"));
    QCOMPARE(popup->windowOpacity(), 0.0);
    popup->show();
    QPropertyAnimation* animation = animationOf(popup);
    QVERIFY(animation);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QCOMPARE(animation->duration(), 2000);

    // Each pair is a time in ms and the expected opacity, each within 0.01. Opacity rises from 0.3
    // to 1.0 over the first 400 ms, linearly as the 0.65 at 200 shows. It holds at 1.0 up to 1200,
    // then falls, reaching 0.5 at 1600.
    const QList<QPair<int, double>> steps = {{0, 0.3}, {200, 0.65}, {400, 1.0}, {800, 1.0}, {1200, 1.0}, {1600, 0.5}};
    for (const auto& step : steps) {
        animation->setCurrentTime(step.first);
        QVERIFY2(qAbs(animation->currentValue().toDouble() - step.second) < 0.01, qPrintable(QString::number(step.first)));
    }
    // At the end the popup hides at once but is deleted only when deferred deletes run.
    animation->setCurrentTime(2000);
    QVERIFY(!popup->isVisible());
    flushDeletes();
    QVERIFY(popup.isNull());
}

void FadeWidgetsTest::endsByItself()
{
    // Nobody keeps a pointer: the popup ends with its animation, Escape does not end it.
    ZSimpleFadeInfoWidget::showInfo(QString(), nullptr);
    // showInfo keeps no handle, so the popup is found among the top-level windows.
    QList<ZSimpleFadeInfoWidget*> shown = popups<ZSimpleFadeInfoWidget>();
    QCOMPARE(shown.size(), 1);
    QPointer<ZSimpleFadeInfoWidget> popup = shown.first();
    // Empty text: the width is the 66 of margin alone.
    QCOMPARE(popup->width(), 66);
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(popup->isVisible());
    // One millisecond before the end it is still shown; only the end itself closes it.
    animationOf(popup)->setCurrentTime(1999);
    QVERIFY(popup->isVisible());
    animationOf(popup)->setCurrentTime(2000);
    flushDeletes();
    QVERIFY(popup.isNull());
}

void FadeWidgetsTest::twoPopupsAreIndependent()
{
    ZSimpleFadeInfoWidget::showInfo(QStringLiteral("第一条"), nullptr);
    ZSimpleFadeInfoWidget::showInfo(QStringLiteral("第二条"), nullptr);
    const QList<ZSimpleFadeInfoWidget*> shown = popups<ZSimpleFadeInfoWidget>();
    QCOMPARE(shown.size(), 2);
    QPointer<ZSimpleFadeInfoWidget> first = shown.at(0);
    QPointer<ZSimpleFadeInfoWidget> second = shown.at(1);
    // Each popup owns its animation, so ending the first must leave the second running.
    QVERIFY(animationOf(first) != animationOf(second));

    animationOf(first)->setCurrentTime(2000);
    flushDeletes();
    QVERIFY(first.isNull());
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QCOMPARE(animationOf(second)->state(), QAbstractAnimation::Running);
    animationOf(second)->setCurrentTime(2000);
    flushDeletes();
    QVERIFY(second.isNull());
}

void FadeWidgetsTest::logoPopupForm()
{
    ZFadeInfoWidget popup(QStringLiteral("上传成功"));
    // The logo popup has a fixed form: 300 by 200, a 70 by 70 icon and centred text.
    QCOMPARE(popup.objectName(), QStringLiteral("ZFadeWidget"));
    QCOMPARE(popup.size(), QSize(300, 200));
    auto* icon = popup.findChild<QWidget*>(QStringLiteral("infoIcon"));
    auto* label = popup.findChild<QLabel*>(QStringLiteral("infoLabel"));
    QVERIFY(icon && label);
    QCOMPARE(icon->size(), QSize(70, 70));
    QCOMPARE(label->text(), QStringLiteral("上传成功"));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
}

TRV_TEST_MAIN(FadeWidgetsTest)
#include "tst_fadewidgets.moc"
