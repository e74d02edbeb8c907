#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The thin bar along the bottom of the main window: the item count, a coloured warning
// that clears itself after a while, and an optional tip in the middle.
class ZStatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int WarningDuration = 4000;

    explicit ZStatusBar(QWidget* parent = nullptr);
    ~ZStatusBar() override;

    void setMiddleTip(const QString& tip);
    // Level 0 grey, 2 red, anything else orange. An empty text removes the warning.
    void setWarning(const QString& text, int level);

    int getFileNumber() const { return mFileNumber; }
    QString getWarningText() const { return mWarningText; }
    int getWarningLevel() const { return mWarningLevel; }
    QString getMiddleTip() const { return mMiddleTip; }
    QTimer* getHideTimer() const { return mHideTimer.get(); }
    QColor getWarningColor() const;

public slots:
    void setFileNumber(int count);

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void slotHideWarning();

private:
    int mFileNumber = 0;
    QString mWarningText;
    int mWarningLevel = 1;
    QString mMiddleTip;
    std::unique_ptr<QTimer> mHideTimer;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
