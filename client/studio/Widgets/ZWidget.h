#pragma once

#include <QWidget>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A plain widget that reports clicks, double clicks, entering and leaving, and draws the
// background and border its style sheet gives it.
class ZWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked();
    void doubleClicked();
    void entered();
    void leaved();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
