#pragma once

#include <QCheckBox>
#include <QPushButton>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The grey secondary button (cancel, close); the style sheet gives its look.
class ZButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZButton(QWidget* parent = nullptr);
    explicit ZButton(const QString& text, QWidget* parent = nullptr);
    ZButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

private:
    void init();
};

// The green primary button (OK, confirm); the style sheet gives its look.
class ZHighlightButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZHighlightButton(QWidget* parent = nullptr);
    explicit ZHighlightButton(const QString& text, QWidget* parent = nullptr);
    ZHighlightButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

private:
    void init();
};

// A check box with the library's indicator pictures, from the style sheet.
class ZCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit ZCheckBox(QWidget* parent = nullptr);
    explicit ZCheckBox(const QString& text, QWidget* parent = nullptr);
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
