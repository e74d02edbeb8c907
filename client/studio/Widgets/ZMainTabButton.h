#pragma once

#include <QImage>
#include <QPushButton>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A tab button of the document panel: icon, text, and an arrow at the right while checked.
class ZMainTabButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZMainTabButton(QWidget* parent = nullptr);
    explicit ZMainTabButton(const QString& text, QWidget* parent = nullptr);
    ZMainTabButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    bool isHovered() const { return mHovered; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void init();

    QImage mArrowImage;
    bool mHovered = false;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
