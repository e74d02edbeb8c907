#pragma once

#include <QWidget>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A pop-up panel that closes on a press anywhere outside it. While it is shown it
// watches the whole application's mouse events.
class ZPopupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZPopupWidget(QWidget* parent = nullptr);

signals:
    void aboutToHideOutside();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool mButtonDown = false;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
