#pragma once

#include "MFileShareLink.h"
#include "Widgets/ZDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ACloudWorld;
class ZArrowWidget;
class ZButton;
class ZCheckBox;
class ZDatePicker;
class ZHighlightButton;
class ZLinkLabel;
class ZSysCloseButton;

// Shows one share link and sends each change of its rights, password or expiry to the
// service at once; the form then mirrors the link as the service answered.
class AShareSettingDialog : public ZDialog
{
    Q_OBJECT
public:
    AShareSettingDialog(ACloudWorld* world, const TRVModel::MWeakFileShareLink& link, QWidget* parent);
    ~AShareSettingDialog() override;

private slots:
    void slotCopyLink();
    void slotViewLink(const QString& link);
    void slotDatePicked(const QDate& date);
    void slotDownloadToggled(bool checked);
    void slotTransferToggled(bool checked);
    void slotPasswordToggled(bool checked);
    void slotRequestRemoveLink(const QString& link);
    void slotRemoveLink();
    void slotCancelRemoveLink();
    void slotUpdateShareLinkFinished(bool bSuccess, const QString& workspaceId,
                                     Brevik::Pav::TRVModel::MWeakFileShareLink updatedShareLink);
    // The workspace may drop the link while the dialog runs.
    void slotCheckLinkAlive();

private:
    struct Form {
        ZSysCloseButton* sysCloseButton = nullptr;
        QWidget* linkContainer = nullptr;
        QWidget* statusIcon = nullptr;
        QLabel* statusLabel = nullptr;
        QLineEdit* linkLineEdit = nullptr;
        ZHighlightButton* copyLinkButton = nullptr;
        ZLinkLabel* viewLinkLabel = nullptr;
        QWidget* linkCopiedIcon = nullptr;
        QLabel* linkCopiedLabel = nullptr;
        QWidget* propertyContainer = nullptr;
        ZCheckBox* downloadCheckBox = nullptr;
        ZCheckBox* transferCheckBox = nullptr;
        ZCheckBox* passwordCheckBox = nullptr;
        QLineEdit* passwordLineEdit = nullptr;
        ZDatePicker* expireTimeEdit = nullptr;
        QLabel* expireTimeInfoLabel = nullptr;
        ZLinkLabel* removeShareLabel = nullptr;
        ZArrowWidget* removeShareContainer = nullptr;
        QPushButton* removeShareOkButton = nullptr;
        QPushButton* removeShareCancelButton = nullptr;
        ZButton* okButton = nullptr;
    };

    void setupForm();
    void init();
    void updateLinkInfo();
    void updatePrivilegeInfo();
    void updateExpireTimeInfo();
    // Every control but the two that close the dialog.
    void disableControls();
    void sendUpdate(const TRVModel::MFileShareLink& changed);

    Form mForm;
    ACloudWorld* mWorld;
    TRVModel::MWeakFileShareLink mLink;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
