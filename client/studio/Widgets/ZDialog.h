#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A window without a system frame: it paints its own white body, a one-pixel border and
// a coloured title bar, moves when the title bar is dragged, can be resized from its
// border and switches between a remembered normal geometry and the screen's work area.
class ZDialog : public QDialog
{
    Q_OBJECT
public:
    enum ResizeMode { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, NoResize };
    Q_ENUM(ResizeMode)

    explicit ZDialog(QWidget* parent = nullptr);
    ~ZDialog() override;

    void setTitle(const QString& title);
    QString getTitle() const { return mTitle; }
    void setTitleBarHeight(int height);
    int getTitleBarHeight() const { return mTitleBarHeight; }
    void setIgnoreEscapeKey(bool ignore);
    void setResizeEnabled(bool enabled);
    void setBorderColor(const QString& colorName);

    // Centres the dialog on its parent widget, then runs it modally.
    int execDialog();

    ResizeMode getResizeMode() const { return mResizeMode; }
    QRect getNormalGeometry() const { return mNormalGeometry; }

    // The point that puts a window of the given size in the middle of an area, moved as
    // little as needed to keep the window inside the available area it is shown on.
    static QPoint centredPosition(const QSize& size, const QRect& area, const QRect& available);

signals:
    void titleBarDoubleClicked();

protected slots:
    void slotSwitchMaximized(bool maximized);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum MouseAction { DragAction = 0, ResizeAction = 1, PressAction = 2, IdleAction = 3 };

    bool isInTitleBar(const QPoint& pos) const;
    void setCursorByResizeMode(ResizeMode mode);
    ResizeMode resizeModeAt(const QPoint& pos) const;
    void resizeBy(const QPoint& eventPos);
    void centreOnFirstShow();
    QRect availableAreaOfOwnScreen() const;

    QString mTitle;
    int mTitleBarHeight = 30;
    bool mIgnoreEscapeKey = true;
    QPoint mPressPos;
    int mMouseAction = IdleAction;
    int mBorderWidth = 1;
    QString mBorderColor = QStringLiteral("#2272CA");
    QString mTitleBarColor = QStringLiteral("#2272CA");
    bool mResizeEnabled = false;
    ResizeMode mResizeMode = NoResize;
    int mResizeMargin = 2;
    QRect mNormalGeometry;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
