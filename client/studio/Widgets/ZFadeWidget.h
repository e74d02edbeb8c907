#pragma once

#include "ZDialog.h"

class QLabel;
class QPropertyAnimation;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A frameless tool window that fades in over its parent, holds, fades out and then
// deletes itself.
class ZFadeWidget : public ZDialog
{
    Q_OBJECT
public:
    static constexpr int FadeDuration = 2000;

    explicit ZFadeWidget(QWidget* parent = nullptr);
    ~ZFadeWidget() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void slotAnimationFinished();

private:
    QPropertyAnimation* mAnimation = nullptr;
};

// The application logo above a text.
class ZFadeInfoWidget : public ZFadeWidget
{
    Q_OBJECT
public:
    ZFadeInfoWidget(const QString& text, QWidget* parent = nullptr);

    // Shows a popup that looks after itself; the caller keeps no pointer to it.
    static void showInfo(const QString& text, QWidget* parent);

private:
    QLabel* mInfoLabel = nullptr;
};

// A small information icon left of a text, as wide as the text needs.
class ZSimpleFadeInfoWidget : public ZFadeWidget
{
    Q_OBJECT
public:
    ZSimpleFadeInfoWidget(const QString& text, QWidget* parent = nullptr);

    // Shows a popup that looks after itself; the caller keeps no pointer to it.
    static void showInfo(const QString& text, QWidget* parent);

private:
    QLabel* mInfoLabel = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
