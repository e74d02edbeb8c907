#pragma once

#include "Widgets/ZDialog.h"

class QFrame;
class QLabel;

namespace Brevik {
namespace Pav {
namespace TRVStudio {
class ZButton;
class ZCheckBox;
class ZHighlightButton;
class ZSysCloseButton;
}
namespace TRVDesktop {

// The question asked when the main window closes: exit, or keep running in the tray
// ("最小化到系统托盘", ticked when it opens). It writes no setting itself.
class AExitWarningDialog : public TRVStudio::ZDialog
{
    Q_OBJECT
public:
    explicit AExitWarningDialog(QWidget* parent = nullptr);
    ~AExitWarningDialog() override;

    bool isMinimizeToTray() const;

private:
    void setupForm();

    TRVStudio::ZSysCloseButton* mSysCloseButton = nullptr;
    QWidget* mInfoIcon = nullptr;
    QLabel* mContentLabel = nullptr;
    TRVStudio::ZCheckBox* mSystemTrayCheckBox = nullptr;
    QFrame* mSepLine = nullptr;
    QWidget* mButtonRow = nullptr;
    TRVStudio::ZHighlightButton* mOkButton = nullptr;
    TRVStudio::ZButton* mCancelButton = nullptr;
};

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
