#pragma once

#include <QImage>
#include <QWidget>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

// The head of the user menu: the avatar (32 x 32) and the user's name, cut with an
// ellipsis where it would come closer than 57 pixels to the right edge.
class AUserInfoButton : public QWidget
{
    Q_OBJECT
public:
    explicit AUserInfoButton(QWidget* parent = nullptr);
    ~AUserInfoButton() override;

    void setName(const QString& name);
    QString getName() const { return mName; }
    void setAvatar(const QImage& avatar);
    QImage getAvatar() const { return mAvatar; }

    // The name as it is painted: elided at the right to the widget's width - 57.
    QString displayedName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont nameFont() const;

    QString mName;
    QImage mAvatar;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
