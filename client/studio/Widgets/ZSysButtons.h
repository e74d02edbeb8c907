#pragma once

#include <QImage>
#include <QPushButton>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The small title-bar buttons of the frameless windows. Their pictures come from the
// library's style sheet; only the user button paints itself.

class ZSysCloseButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZSysCloseButton(QWidget* parent = nullptr);
};

class ZSysMinimizeButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZSysMinimizeButton(QWidget* parent = nullptr);
};

class ZSysNormalMaximizeButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZSysNormalMaximizeButton(QWidget* parent = nullptr);

    // Shows the given state without announcing it.
    void setMaximizedStatus(bool maximized);
    bool isMaximizedStatus() const { return mMaximized; }

signals:
    void switchMaximized(bool maximized);

public slots:
    void slotSwitch();

private:
    void showStatus();

    bool mMaximized = false;
};

class ZSysSettingButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZSysSettingButton(QWidget* parent = nullptr);
};

// The signed-in user's name, right-aligned before a small expand arrow.
class ZSysUserButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZSysUserButton(QWidget* parent = nullptr);

    void setUserName(const QString& name);
    QString getUserName() const { return mUserName; }
    bool isHovered() const { return mHovered; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mExpandImage;
    QString mUserName;
    bool mHovered = false;
    int mLeftMargin = 6;
    int mSpacing = 10;
    int mImageSize = 12;
    int mRightMargin = 6;
    int mTextWidth = 70;
    int mTextLimit = 160 - mImageSize - mLeftMargin - mRightMargin - mSpacing;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
