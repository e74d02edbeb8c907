#pragma once

#include "Widgets/ZDialog.h"

class QLabel;
class QProgressBar;

namespace Brevik {
namespace Pav {
namespace TRVStudio {
class ZCheckBox;
class ZHighlightButton;
class ZLabel;
class ZSysCloseButton;
}
namespace TRVDesktop {

// "更新提示": offers a newer release (optional, with the reminder choice, or forced) and
// follows the download of its installer. Accepted once the download has ended well.
class AVersionUpdateDialog : public TRVStudio::ZDialog
{
    Q_OBJECT
public:
    explicit AVersionUpdateDialog(bool forceUpdate, QWidget* parent = nullptr);
    ~AVersionUpdateDialog() override;

signals:
    void requestUpdateNewVersion();
    void requestCancelUpdate();

public slots:
    void slotDownloadProgressUpdated(bool statusOk, int percent);

private slots:
    void slotIgnoreToggled(bool on);
    void slotRemindToggled(bool on);
    void slotUpdate();
    void slotCancelUpdate();

private:
    void setupForm();
    void showUpdateState();

    bool mForceUpdate = false;
    TRVStudio::ZSysCloseButton* mSysCloseButton = nullptr;
    QLabel* mInfoLabel1 = nullptr;
    QLabel* mInfoLabel2 = nullptr;
    QWidget* mUpdateContainer = nullptr;
    TRVStudio::ZHighlightButton* mUpdateButton = nullptr;
    QWidget* mRemindContainer = nullptr;
    TRVStudio::ZCheckBox* mIgnoreCheckBox = nullptr;
    TRVStudio::ZCheckBox* mRemindCheckBox = nullptr;
    QWidget* mProgressContainer = nullptr;
    QLabel* mProgressLabel = nullptr;
    QProgressBar* mProgressBar = nullptr;
    TRVStudio::ZLabel* mCancelProgressButton = nullptr;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
