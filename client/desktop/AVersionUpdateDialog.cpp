/*
 * Builds the update dialog and switches it between two states. The offer state shows the update
 * button and, unless the update is forced, two reminder check boxes. The download state shows a
 * progress bar and a cancel link. slotUpdate enters the download state and emits
 * requestUpdateNewVersion; progress comes back through slotDownloadProgressUpdated, which returns
 * to the offer state on failure and accepts the dialog at 100. The two check boxes are kept
 * opposite to each other and their choice is saved as the configuration's versionIgnore value.
 */
#include "AVersionUpdateDialog.h"

#include <AConfiguration.h>
#include <Dialogs/AWarningDialog.h>
#include <Widgets/ZButtons.h>
#include <Widgets/ZLabels.h>
#include <Widgets/ZSysButtons.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

using TRVStudio::AConfiguration;
using TRVStudio::AWarningDialog;
using TRVStudio::ZCheckBox;
using TRVStudio::ZHighlightButton;
using TRVStudio::ZLabel;
using TRVStudio::ZSysCloseButton;

AVersionUpdateDialog::AVersionUpdateDialog(bool forceUpdate, QWidget* parent)
    : ZDialog(parent)
    , mForceUpdate(forceUpdate)
{
    // setupForm must run first, because every line below dereferences the widgets it creates.
    setupForm();
    setTitle(QStringLiteral("更新提示"));

    const QString infoStyle = QStringLiteral("QLabel {font-size: 14px; color: #666666}");
    mInfoLabel1->setStyleSheet(infoStyle);
    mInfoLabel2->setStyleSheet(infoStyle);
    mProgressLabel->setStyleSheet(infoStyle);
    mProgressBar->setStyleSheet(QStringLiteral("QProgressBar {border: none; background: #DDDDDD}"
                                               "QProgressBar::chunk {background: #45D87C}"));
    mCancelProgressButton->setStyleSheet(QStringLiteral("QLabel {color: #666666; font-size: 14px}"
                                                        "QLabel:hover {color: blue}"));
    // The dialog opens in the offer state, with the update container shown, the progress container
    // hidden and the close button enabled.
    mProgressBar->setValue(0);
    showUpdateState();

    // A forced update hides the reminder choices. The user is left with the update button and the
    // close button.
    if (mForceUpdate) {
        mInfoLabel1->setText(QStringLiteral("您的Corvela"));
        mInfoLabel2->setText(QStringLiteral("需要更新后才能继续使用！"));
        mRemindContainer->hide();
    } else {
        mInfoLabel1->setText(QStringLiteral("Corvela有新版本啦，"));
        mInfoLabel2->setText(QStringLiteral("功能更强大，快去试试吧！"));
        mRemindContainer->show();
    }

    // The stored choice, false when nothing is stored, sets both boxes, one the opposite of the
    // other. The toggled signals are connected only after this, so restoring the state writes
    // nothing back to the configuration.
    const bool ignore = AConfiguration::getValue(AConfiguration::versionIgnore(), false).toBool();
    mIgnoreCheckBox->setChecked(ignore);
    mRemindCheckBox->setChecked(!ignore);

    connect(mIgnoreCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotIgnoreToggled(bool)));
    connect(mRemindCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotRemindToggled(bool)));
    // The close button is disabled during a download, so this connection only acts in the offer
    // state.
    connect(mSysCloseButton, SIGNAL(clicked()), this, SLOT(close()));
    connect(mUpdateButton, SIGNAL(clicked()), this, SLOT(slotUpdate()));
    connect(mCancelProgressButton, SIGNAL(clicked()), this, SLOT(slotCancelUpdate()));
}

AVersionUpdateDialog::~AVersionUpdateDialog() = default;

void AVersionUpdateDialog::setupForm()
{
    setObjectName(QStringLiteral("AVersionUpdateDialog"));
    resize(362, 240);
    setWindowTitle(QStringLiteral("Corvela"));

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    outer->setSpacing(1);
    outer->setContentsMargins(1, 1, 1, 1);

    auto* topRow = new QHBoxLayout();
    topRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    topRow->setSpacing(0);
    topRow->setContentsMargins(0, 0, 10, 0);
    // The expanding spacer pushes the 12 x 12 close button to the right, 10 pixels in from the
    // edge.
    topRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mSysCloseButton = new ZSysCloseButton(this);
    mSysCloseButton->setObjectName(QStringLiteral("sysCloseButton"));
    mSysCloseButton->setFixedSize(12, 12);
    topRow->addWidget(mSysCloseButton);
    outer->addLayout(topRow);
    // Leaves a fixed 45-pixel gap between the close row and the two lines of text.
    outer->addItem(new QSpacerItem(20, 45, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    column->setSpacing(25);
    auto* texts = new QVBoxLayout();
    texts->setObjectName(QStringLiteral("verticalLayout_2"));
    texts->setSpacing(10);
    // The placeholder texts are replaced in the constructor for both kinds of update.
    mInfoLabel1 = new QLabel(QStringLiteral("update1"), this);
    mInfoLabel1->setObjectName(QStringLiteral("infoLabel1"));
    mInfoLabel1->setAlignment(Qt::AlignCenter);
    texts->addWidget(mInfoLabel1);
    mInfoLabel2 = new QLabel(QStringLiteral("update2"), this);
    mInfoLabel2->setObjectName(QStringLiteral("infoLabel2"));
    mInfoLabel2->setAlignment(Qt::AlignCenter);
    texts->addWidget(mInfoLabel2);
    column->addLayout(texts);

    auto* actionRow = new QHBoxLayout();
    actionRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    actionRow->setSpacing(0);
    actionRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    mUpdateContainer = new QWidget(this);
    mUpdateContainer->setObjectName(QStringLiteral("updateContainer"));
    auto* updateColumn = new QVBoxLayout(mUpdateContainer);
    updateColumn->setSpacing(10);
    updateColumn->setContentsMargins(0, 0, 0, 0);
    mUpdateButton = new ZHighlightButton(QStringLiteral("立即更新"), mUpdateContainer);
    mUpdateButton->setObjectName(QStringLiteral("updateButton"));
    mUpdateButton->setFixedSize(180, 30);
    updateColumn->addWidget(mUpdateButton);
    // The reminder row sits inside the update container, so it disappears with that container
    // during a download. The constructor also hides it by itself for a forced update.
    mRemindContainer = new QWidget(mUpdateContainer);
    mRemindContainer->setObjectName(QStringLiteral("remindContainer"));
    auto* remindRow = new QHBoxLayout(mRemindContainer);
    remindRow->setContentsMargins(0, 0, 0, 0);
    mIgnoreCheckBox = new ZCheckBox(QStringLiteral("不再提醒"), mRemindContainer);
    mIgnoreCheckBox->setObjectName(QStringLiteral("ignoreCheckBox"));
    remindRow->addWidget(mIgnoreCheckBox);
    remindRow->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mRemindCheckBox = new ZCheckBox(QStringLiteral("下次提醒"), mRemindContainer);
    mRemindCheckBox->setObjectName(QStringLiteral("remindCheckBox"));
    remindRow->addWidget(mRemindCheckBox);
    updateColumn->addWidget(mRemindContainer);
    actionRow->addWidget(mUpdateContainer);

    // The progress container shares the centred action row with the update container.
    // showUpdateState and slotUpdate each show one of them and hide the other.
    mProgressContainer = new QWidget(this);
    mProgressContainer->setObjectName(QStringLiteral("progressContainer"));
    auto* progressColumn = new QVBoxLayout(mProgressContainer);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    mProgressLabel = new QLabel(QStringLiteral("下载中..."), mProgressContainer);
    mProgressLabel->setObjectName(QStringLiteral("progressLabel"));
    progressColumn->addWidget(mProgressLabel);
    auto* barRow = new QHBoxLayout();
    barRow->setObjectName(QStringLiteral("horizontalLayout"));
    barRow->setSpacing(20);
    mProgressBar = new QProgressBar(mProgressContainer);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    mProgressBar->setFixedHeight(5);
    mProgressBar->setTextVisible(false);
    // This range matches the clamp in slotDownloadProgressUpdated, where 100 also means the
    // download is complete.
    mProgressBar->setRange(0, 100);
    mProgressBar->setMinimumWidth(220);
    barRow->addWidget(mProgressBar);
    // A ZLabel serves as the cancel link; its clicked() signal drives slotCancelUpdate.
    mCancelProgressButton = new ZLabel(QStringLiteral("取消"), mProgressContainer);
    mCancelProgressButton->setObjectName(QStringLiteral("cancelProgressButton"));
    mCancelProgressButton->setCursor(Qt::PointingHandCursor);
    barRow->addWidget(mCancelProgressButton);
    progressColumn->addLayout(barRow);
    actionRow->addWidget(mProgressContainer);

    actionRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(actionRow);
    outer->addLayout(column);
    // The expanding spacer at the bottom takes up extra height, so the content stays at the top
    // when the dialog grows.
    outer->addItem(new QSpacerItem(20, 21, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void AVersionUpdateDialog::showUpdateState()
{
    mUpdateContainer->show();
    mProgressContainer->hide();
    mSysCloseButton->setEnabled(true);
}

void AVersionUpdateDialog::slotUpdate()
{
    mUpdateContainer->hide();
    mProgressContainer->show();
    // With the close button disabled, the download state can only be left through the cancel link,
    // a failed download or completion.
    mSysCloseButton->setEnabled(false);
    // Resets the bar so that a second attempt after a cancel or a failure starts from zero.
    mProgressBar->setValue(0);
    emit requestUpdateNewVersion();
}

void AVersionUpdateDialog::slotCancelUpdate()
{
    // Returns to the offer state first, and only then tells the owner to stop the download.
    showUpdateState();
    emit requestCancelUpdate();
}

void AVersionUpdateDialog::slotIgnoreToggled(bool on)
{
    {
        // Blocking the partner's signals keeps this change from re-entering slotRemindToggled and
        // writing the setting a second time.
        const QSignalBlocker blocker(mRemindCheckBox);
        mRemindCheckBox->setChecked(!on);
    }
    // For example, checking the ignore box unchecks the remind box and stores true.
    AConfiguration::setValue(AConfiguration::versionIgnore(), mIgnoreCheckBox->isChecked());
}

void AVersionUpdateDialog::slotRemindToggled(bool on)
{
    {
        const QSignalBlocker blocker(mIgnoreCheckBox);
        // Mirrors slotIgnoreToggled. Checking the remind box unchecks the ignore box and stores
        // false.
        mIgnoreCheckBox->setChecked(!on);
    }
    AConfiguration::setValue(AConfiguration::versionIgnore(), mIgnoreCheckBox->isChecked());
}

void AVersionUpdateDialog::slotDownloadProgressUpdated(bool statusOk, int percent)
{
    // A failure returns to the offer state, so the user can press update again, and reports it
    // through AWarningDialog::information with a null parent.
    if (!statusOk) {
        showUpdateState();
        AWarningDialog::information(QStringLiteral("升级"), QStringLiteral("获取安装包失败，请重试！"), nullptr,
                                    QString());
        return;
    }
    // Out-of-range percents are clamped before use. For example, -5 shows 0, and 130 shows 100 and
    // accepts the dialog.
    const int value = std::clamp(percent, 0, 100);
    mProgressBar->setValue(value);
    // Only a clamped value of exactly 100 closes the dialog with an accepted result.
    if (value == 100)
        accept();
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
