#pragma once

#include <QString>
#include <QWidget>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A centred row of page dots, one of them lit.
class ZMultiDotWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZMultiDotWidget(QWidget* parent = nullptr);

    // Takes effect with the next repaint.
    void setDotNumber(int count) { mDotNumber = count; }
    int getDotNumber() const { return mDotNumber; }
    // The index wraps around the dot count; a negative remainder, or no dots, lights none.
    void setActiveIndex(int index);
    int getActiveIndex() const { return mActiveIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mDotNumber = 4;
    int mActiveIndex = 0;
    int mDotRadius = 2;
    int mSpacing = 6;
    QString mColor = QStringLiteral("#DDDDDD");
    QString mActiveColor = QStringLiteral("#7ECEF4");
};

// A box with an arrow notch on one side, pointing away from the box.
class ZArrowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZArrowWidget(QWidget* parent = nullptr);

    // Direction 0 left, 1 top, 2 right, 3 bottom; any other draws nothing.
    void setArrowStyle(int direction, int arrowSize, const QString& borderColor, const QString& fillColor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int mDirection = 0;
    int mArrowSize = 6;
    QString mBorderColor = QStringLiteral("#DDDDDD");
    QString mFillColor = QStringLiteral("#FFFFFF");
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
