#pragma once

#include <QDate>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCalendarWidget>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A date field: shows a date or a grey placeholder, opens a calendar above itself on a
// click and clears the date through a small delete icon.
class ZDatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit ZDatePicker(QWidget* parent = nullptr);
    ~ZDatePicker() override;

    void setDate(const QDate& date, const QDate& minimumDate, const QDate& maximumDate);
    QDate getDate() const { return mDate; }
    QDate getMinimumDate() const { return mMinimumDate; }
    QDate getMaximumDate() const { return mMaximumDate; }
    // The widget that hosts the calendar; without one the calendar is never shown.
    void setPopupParent(QWidget* parent) { mPopupParent = parent; }
    QCalendarWidget* getCalendar() const { return mCalendar; }
    bool isCalendarShown() const { return mCalendarShown; }
    bool isDeleteHovered() const { return mDeleteHovered; }

signals:
    void datePicked(const QDate& date);

public slots:
    void slotDatePicked(const QDate& date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect deleteRect() const;
    void showCalendar(bool show);
    bool belongsToCalendar(const QObject* object) const;

    QPointer<QWidget> mPopupParent;
    QDate mDate;
    QDate mMinimumDate;
    QDate mMaximumDate;
    QString mPlaceholderText = QStringLiteral("请选择失效时间");
    QImage mCalendarImage;
    QImage mDeleteImage;
    QImage mDeleteHoverImage;
    bool mDeleteHovered = false;
    QPointer<QCalendarWidget> mCalendar;
    bool mCalendarShown = false;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
