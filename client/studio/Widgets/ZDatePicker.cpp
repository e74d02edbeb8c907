/*
 * The picker paints itself and creates its QCalendarWidget on the first click that does not hit
 * the delete icon, hosted in the popup parent and placed just above the picker. While the calendar
 * shows, an application-wide event filter hides it on any press outside it. Picking a day or
 * clicking the delete icon sets mDate, drops both bounds and emits datePicked. Without a popup
 * parent, showCalendar returns before anything is shown.
 */
#include "ZDatePicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZDatePicker::ZDatePicker(QWidget* parent)
    : QWidget(parent)
    , mCalendarImage(QStringLiteral(":/TRVStudio/Resources/Images/General/Tip/calendar.png"))
    , mDeleteImage(QStringLiteral(":/TRVStudio/Resources/Images/General/Tip/delete.png"))
    , mDeleteHoverImage(QStringLiteral(":/TRVStudio/Resources/Images/General/Tip/delete_hover.png"))
{
    // Tracking delivers moves with no button held, which is how mouseMoveEvent follows the delete
    // icon's hover state.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

ZDatePicker::~ZDatePicker()
{
    // The calendar's Qt parent is the pop-up parent, which may already have deleted it.
    delete mCalendar.data();
}

void ZDatePicker::setDate(const QDate& date, const QDate& minimumDate, const QDate& maximumDate)
{
    mDate = date;
    mMinimumDate = minimumDate;
    mMaximumDate = maximumDate;
    update();
}

QRect ZDatePicker::deleteRect() const
{
    // A 16×16 icon whose left edge is 55 px from the right, left of the divider at w - 33; at
    // height 30 its top is at y 7.
    return QRect(width() - 55, (height() - 16) / 2, 16, 16);
}

void ZDatePicker::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(QStringLiteral("#DDDDDD")));
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.drawLine(w - 33, 0, w - 33, h - 1);

    const QRect textRect(6, 0, w - 33, h - 1);
    if (mDate.isValid()) {
        painter.setPen(QColor(QStringLiteral("#666666")));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, mDate.toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        painter.setPen(QColor(QStringLiteral("#999999")));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, mPlaceholderText);
    }
    painter.drawImage(QRect(w - 25, (h - 16) / 2, 16, 16), mCalendarImage);
    if (mDate.isValid())
        painter.drawImage(deleteRect(), mDeleteHovered ? mDeleteHoverImage : mDeleteImage);
}

void ZDatePicker::mouseMoveEvent(QMouseEvent* event)
{
    const bool hovered = deleteRect().contains(event->pos());
    // Repaints only when the hover state flips, not on every move.
    if (hovered != mDeleteHovered) {
        mDeleteHovered = hovered;
        update();
    }
}

void ZDatePicker::mouseReleaseEvent(QMouseEvent* event)
{
    // The hit test needs a valid date, as the painting does; the early return keeps the calendar
    // closed, and the emitted date is the invalid one.
    if (mDate.isValid() && deleteRect().contains(event->pos())) {
        mDate = QDate();
        mMinimumDate = QDate();
        mMaximumDate = QDate();
        update();
        emit datePicked(mDate);
        return;
    }
    if (!mCalendar) {
        // Made once, with the popup parent current at that time, then reused for later clicks.
        mCalendar = new QCalendarWidget(mPopupParent);
        mCalendar->resize(250, 170);
        // Month and day names in the language of the interface, whatever the system's.
        mCalendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
        connect(mCalendar, &QCalendarWidget::clicked, this, &ZDatePicker::slotDatePicked);
    }
    mCalendar->setSelectedDate(mDate);
    // A bound is applied only when valid, so an invalid one leaves the reused calendar with
    // whatever limit it had before.
    if (mMinimumDate.isValid())
        mCalendar->setMinimumDate(mMinimumDate);
    if (mMaximumDate.isValid())
        mCalendar->setMaximumDate(mMaximumDate);
    mCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    showCalendar(true);
}

void ZDatePicker::showCalendar(bool show)
{
    if (!mPopupParent || !mCalendar)
        return;
    mCalendarShown = show;
    if (!show) {
        mCalendar->hide();
        qApp->removeEventFilter(this);
        return;
    }
    // The picker's top-left in the popup parent's coordinates; a 170-px calendar over a picker at
    // y 400 goes to y 229, its bottom one pixel above the picker.
    const QPoint inParent = mPopupParent->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
    mCalendar->move(inParent.x(), inParent.y() - mCalendar->height() - 1);
    mCalendar->show();
    mCalendar->raise();
    // Every path that hides the calendar removes this filter again.
    qApp->installEventFilter(this);
}

bool ZDatePicker::belongsToCalendar(const QObject* object) const
{
    // Climbs the parent chain, so the calendar's child widgets count as the calendar.
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == mCalendar)
            return true;
    }
    return false;
}

bool ZDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses can close the calendar; everything else takes the base path.
    if (event->type() != QEvent::MouseButtonPress || !mCalendar || !mPopupParent)
        return QWidget::eventFilter(watched, event);
    const QPoint globalPos = static_cast<QMouseEvent*>(event)->globalPos();
    // A press inside the calendar's screen rectangle passes through for the calendar to handle.
    if (QRect(mCalendar->mapToGlobal(QPoint(0, 0)), mCalendar->size()).contains(globalPos))
        return false;
    // The calendar's own pop-ups (the month menu, which reaches below the calendar) are
    // part of it.
    if (belongsToCalendar(watched) || belongsToCalendar(QApplication::activePopupWidget()))
        return false;
    // An outside press hides the calendar and is consumed, so it does not reach the widget under
    // it.
    mCalendarShown = false;
    mCalendar->hide();
    qApp->removeEventFilter(this);
    return true;
}

void ZDatePicker::slotDatePicked(const QDate& date)
{
    // The slot is public and may run without a popup parent or calendar; then only the date
    // changes.
    if (mPopupParent && mCalendar) {
        mCalendarShown = false;
        mCalendar->hide();
        qApp->removeEventFilter(this);
    }
    mDate = date;
    // A picked date drops the bounds, as clearing does.
    mMinimumDate = QDate();
    mMaximumDate = QDate();
    update();
    emit datePicked(date);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
