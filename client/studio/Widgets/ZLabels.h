#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A label that reports clicks.
class ZLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZLabel(QWidget* parent = nullptr);
    explicit ZLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A text link, underlined under the mouse, that activates its link on a click.
class ZLinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZLinkLabel(QWidget* parent = nullptr);
    explicit ZLinkLabel(const QString& text, QWidget* parent = nullptr);

    void setLink(const QString& link) { mLink = link; }
    QString getLink() const { return mLink; }
    void setStyleInfo(const QString& color, const QString& fontSize);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void init();
    void updateStyleSheet();

    QString mLink;
    bool mHovered = false;
    QString mColor = QStringLiteral("white");
    QString mFontSize = QStringLiteral("12px");
};

// A text link followed by a picture that changes under the mouse.
class ZLinkToolButton : public QWidget
{
    Q_OBJECT
public:
    explicit ZLinkToolButton(QWidget* parent = nullptr);

    void setInfo(const QString& text, const QString& color, int iconSize, const QString& icon,
                 const QString& hoverIcon);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void updateStyle(bool hover);

    QHBoxLayout* mLayout = nullptr;
    QLabel* mLinkLabel = nullptr;
    QWidget* mLinkIcon = nullptr;
    QString mColor;
    QString mIconPath;
    QString mHoverIconPath;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
