/*
 * A modal dialog for one share link, which it holds only as a weak pointer. setupForm builds the
 * widgets, and init fills them from the link before wiring their signals. Each change to rights,
 * password or expiry is made on a copy of the link and sent through the cloud manager for the
 * active workspace. The controls are reloaded from the link when updateShareLinkFinished arrives.
 * Whenever a query or removal finishes, or a slot finds the link gone, the editing controls are
 * disabled and only the close buttons still work; removing the share sends the removal and closes
 * the dialog at once.
 */
#include "Share/AShareSettingDialog.h"


#include "ACloudWorld.h"
#include "BZCloudManager.h"
#include "MWorkspace.h"
#include "Util/FileUtil.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZDatePicker.h"
#include "Widgets/ZLabels.h"
#include "Widgets/ZMultiDotWidget.h"
#include "Widgets/ZSysButtons.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFileShareLink;
using TRVModel::MWeakFileShareLink;

namespace {

// Creates a layout with an object name and spacing; the caller gives it a parent by adding or
// setting it.
template <typename Layout>
Layout* makeLayout(const char* name, int spacing)
{
    auto* layout = new Layout;
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    return layout;
}

// Expands horizontally to push the items after it to the far side of the row.
QSpacerItem* horizontalSpacer(int width = 40, int height = 20)
{
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

AShareSettingDialog::AShareSettingDialog(ACloudWorld* world, const MWeakFileShareLink& link, QWidget* parent)
    : ZDialog(parent), mWorld(world), mLink(link)
{
    setupForm();
    init();
}

AShareSettingDialog::~AShareSettingDialog() = default;

void AShareSettingDialog::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AShareSettingDialog"));
    resize(580, 469);

    auto* verticalLayout_7 = makeLayout<QVBoxLayout>("verticalLayout_7", 0);
    // A one-pixel margin all round; the bottom spacer keeps the content at the top when the dialog
    // is taller than needed.
    verticalLayout_7->setContentsMargins(1, 1, 1, 1);
    setLayout(verticalLayout_7);
    auto* verticalLayout_6 = makeLayout<QVBoxLayout>("verticalLayout_6", 30);
    verticalLayout_7->addLayout(verticalLayout_6);
    verticalLayout_7->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The top row: a spacer pushes the 12-pixel close button to the right edge, 10 pixels in.
    auto* horizontalLayout_2 = makeLayout<QHBoxLayout>("horizontalLayout_2", 0);
    horizontalLayout_2->setContentsMargins(0, 0, 10, 0);
    horizontalLayout_2->addItem(horizontalSpacer(40, 30));
    mForm.sysCloseButton = named(new ZSysCloseButton(this), "sysCloseButton");
    mForm.sysCloseButton->setFixedSize(12, 12);
    horizontalLayout_2->addWidget(mForm.sysCloseButton);
    verticalLayout_6->addLayout(horizontalLayout_2);

    // The body has 25-pixel side margins, and its link and property sections are 45 pixels apart.
    auto* verticalLayout_5 = makeLayout<QVBoxLayout>("verticalLayout_5", 20);
    verticalLayout_5->setContentsMargins(25, 0, 25, 0);
    verticalLayout_6->addLayout(verticalLayout_5);
    auto* verticalLayout_4 = makeLayout<QVBoxLayout>("verticalLayout_4", 45);
    verticalLayout_5->addLayout(verticalLayout_4);

    // The address, its copy and view actions and the copied notice.
    mForm.linkContainer = named(new QWidget(this), "linkContainer");
    auto* verticalLayout_2 = makeLayout<QVBoxLayout>("verticalLayout_2", 15);
    verticalLayout_2->setContentsMargins(0, 0, 0, 10);
    mForm.linkContainer->setLayout(verticalLayout_2);
    auto* verticalLayout = makeLayout<QVBoxLayout>("verticalLayout", 20);
    auto* horizontalLayout = makeLayout<QHBoxLayout>("horizontalLayout", 10);
    // statusIcon has no content of its own; WA_StyledBackground lets a style sheet paint it.
    mForm.statusIcon = named(new QWidget(mForm.linkContainer), "statusIcon");
    mForm.statusIcon->setFixedSize(32, 32);
    mForm.statusIcon->setAttribute(Qt::WA_StyledBackground);
    mForm.statusLabel = named(new QLabel(QString::fromUtf8("成功创建分享链接"), mForm.linkContainer), "statusLabel");
    horizontalLayout->addWidget(mForm.statusIcon);
    horizontalLayout->addWidget(mForm.statusLabel);
    verticalLayout->addLayout(horizontalLayout);
    mForm.linkLineEdit = named(new QLineEdit(mForm.linkContainer), "linkLineEdit");
    mForm.linkLineEdit->setFixedHeight(30);
    // Read-only: the address can be selected and copied but not edited.
    mForm.linkLineEdit->setReadOnly(true);
    verticalLayout->addWidget(mForm.linkLineEdit);
    verticalLayout_2->addLayout(verticalLayout);

    auto* horizontalLayout_3 = makeLayout<QHBoxLayout>("horizontalLayout_3", 15);
    mForm.copyLinkButton = named(new ZHighlightButton(mForm.linkContainer), "copyLinkButton");
    mForm.copyLinkButton->setFixedSize(120, 30);
    mForm.copyLinkButton->setText(QString::fromUtf8("复制链接"));
    mForm.viewLinkLabel = named(new ZLinkLabel(QString::fromUtf8("查看链接"), mForm.linkContainer), "viewLinkLabel");
    horizontalLayout_3->addWidget(mForm.copyLinkButton);
    horizontalLayout_3->addWidget(mForm.viewLinkLabel);
    horizontalLayout_3->addItem(horizontalSpacer());
    verticalLayout_2->addLayout(horizontalLayout_3);

    auto* linkCopiedContainer = named(new QWidget(mForm.linkContainer), "linkCopiedContainer");
    // The container keeps its fixed 16-pixel height while the icon and label inside it are hidden,
    // so showing the notice does not move the controls below.
    linkCopiedContainer->setFixedHeight(16);
    auto* horizontalLayout_9 = makeLayout<QHBoxLayout>("horizontalLayout_9", 10);
    horizontalLayout_9->setContentsMargins(0, 0, 0, 0);
    linkCopiedContainer->setLayout(horizontalLayout_9);
    mForm.linkCopiedIcon = named(new QWidget(linkCopiedContainer), "linkCopiedIcon");
    mForm.linkCopiedIcon->setFixedSize(16, 16);
    mForm.linkCopiedIcon->setAttribute(Qt::WA_StyledBackground);
    mForm.linkCopiedLabel = named(
        new QLabel(QString::fromUtf8("您已经复制了该地址，现在可以发送给您的朋友了！"), linkCopiedContainer),
        "linkCopiedLabel");
    horizontalLayout_9->addWidget(mForm.linkCopiedIcon);
    horizontalLayout_9->addWidget(mForm.linkCopiedLabel);
    horizontalLayout_9->addStretch();
    verticalLayout_2->addWidget(linkCopiedContainer);
    verticalLayout_4->addWidget(mForm.linkContainer);

    // Rights, password and expiry.
    mForm.propertyContainer = named(new QWidget(this), "propertyContainer");
    auto* verticalLayout_3 = makeLayout<QVBoxLayout>("verticalLayout_3", 15);
    verticalLayout_3->setContentsMargins(0, 0, 0, 10);
    mForm.propertyContainer->setLayout(verticalLayout_3);

    auto* horizontalLayout_5 = makeLayout<QHBoxLayout>("horizontalLayout_5", 6);
    horizontalLayout_5->addWidget(named(new QLabel(QString::fromUtf8("访问权限："), mForm.propertyContainer), "label_2"));
    auto* horizontalLayout_4 = makeLayout<QHBoxLayout>("horizontalLayout_4", 30);
    // A checked box means the link grants download or transfer, matching the privileges read in
    // updatePrivilegeInfo.
    mForm.downloadCheckBox = named(new ZCheckBox(QString::fromUtf8("下载"), mForm.propertyContainer), "downloadCheckBox");
    mForm.transferCheckBox = named(new ZCheckBox(QString::fromUtf8("转存"), mForm.propertyContainer), "transferCheckBox");
    horizontalLayout_4->addWidget(mForm.downloadCheckBox);
    horizontalLayout_4->addWidget(mForm.transferCheckBox);
    horizontalLayout_5->addLayout(horizontalLayout_4);
    horizontalLayout_5->addItem(horizontalSpacer());
    verticalLayout_3->addLayout(horizontalLayout_5);

    auto* horizontalLayout_6 = makeLayout<QHBoxLayout>("horizontalLayout_6", 6);
    auto* label_3 = named(new QLabel(QString::fromUtf8("访问密码："), mForm.propertyContainer), "label_3");
    label_3->setFixedHeight(30);
    mForm.passwordCheckBox = named(new ZCheckBox(QString::fromUtf8("设置密码"), mForm.propertyContainer), "passwordCheckBox");
    mForm.passwordLineEdit = named(new QLineEdit(mForm.propertyContainer), "passwordLineEdit");
    mForm.passwordLineEdit->setFixedHeight(30);
    // The password is shown here, never typed; only the check box changes whether there is one.
    mForm.passwordLineEdit->setReadOnly(true);
    horizontalLayout_6->addWidget(label_3);
    horizontalLayout_6->addWidget(mForm.passwordCheckBox);
    horizontalLayout_6->addWidget(mForm.passwordLineEdit);
    horizontalLayout_6->addItem(horizontalSpacer());
    verticalLayout_3->addLayout(horizontalLayout_6);

    auto* horizontalLayout_10 = makeLayout<QHBoxLayout>("horizontalLayout_10", 6);
    horizontalLayout_10->addWidget(named(new QLabel(QString::fromUtf8("失效时间："), mForm.propertyContainer), "label_4"));
    // An empty date means the link never expires, as the label beside it says.
    mForm.expireTimeEdit = named(new ZDatePicker(mForm.propertyContainer), "expireTimeEdit");
    mForm.expireTimeEdit->setFixedSize(160, 30);
    mForm.expireTimeInfoLabel = named(new QLabel(QString::fromUtf8("不设置时间表示永久有效"), mForm.propertyContainer),
                                      "expireTimeInfoLabel");
    horizontalLayout_10->addWidget(mForm.expireTimeEdit);
    horizontalLayout_10->addWidget(mForm.expireTimeInfoLabel);
    horizontalLayout_10->addItem(horizontalSpacer());
    verticalLayout_3->addLayout(horizontalLayout_10);
    verticalLayout_4->addWidget(mForm.propertyContainer);

    // Cancelling the share, with its inline confirmation, and closing.
    auto* horizontalLayout_8 = makeLayout<QHBoxLayout>("horizontalLayout_8", 6);
    mForm.removeShareLabel = named(new ZLinkLabel(QString::fromUtf8("取消分享"), this), "removeShareLabel");
    // The inline confirmation: a tip with 16-pixel confirm and cancel buttons, hidden until the
    // remove label is clicked.
    mForm.removeShareContainer = named(new ZArrowWidget(this), "removeShareContainer");
    mForm.removeShareContainer->setFixedSize(176, 30);
    auto* horizontalLayout_11 = makeLayout<QHBoxLayout>("horizontalLayout_11", 6);
    horizontalLayout_11->setContentsMargins(12, 0, 6, 0);
    mForm.removeShareContainer->setLayout(horizontalLayout_11);
    horizontalLayout_11->addWidget(
        named(new QLabel(QString::fromUtf8("确定取消分享？"), mForm.removeShareContainer), "removeShareTip"));
    mForm.removeShareOkButton = named(new QPushButton(mForm.removeShareContainer), "removeShareOkButton");
    mForm.removeShareOkButton->setFixedSize(16, 16);
    mForm.removeShareCancelButton = named(new QPushButton(mForm.removeShareContainer), "removeShareCancelButton");
    mForm.removeShareCancelButton->setFixedSize(16, 16);
    horizontalLayout_11->addWidget(mForm.removeShareOkButton);
    horizontalLayout_11->addWidget(mForm.removeShareCancelButton);
    // Closes with accept; edits were already sent when made, so closing sends nothing more.
    mForm.okButton = named(new ZButton(this), "okButton");
    mForm.okButton->setFixedSize(80, 30);
    mForm.okButton->setText(QString::fromUtf8("关闭"));
    horizontalLayout_8->addWidget(mForm.removeShareLabel);
    horizontalLayout_8->addWidget(mForm.removeShareContainer);
    horizontalLayout_8->addItem(horizontalSpacer());
    horizontalLayout_8->addWidget(mForm.okButton);
    verticalLayout_5->addLayout(horizontalLayout_8);
}

void AShareSettingDialog::init()
{
    setTitle(QString::fromUtf8("分享链接"));
    // A link label only reports clicks when it has a link; the text itself is unused.
    for (ZLinkLabel* label : {mForm.viewLinkLabel, mForm.removeShareLabel}) {
        label->setLink(QStringLiteral("link"));
        label->setStyleInfo(QStringLiteral("#408CDF"), QStringLiteral("14px"));
    }
    mForm.removeShareOkButton->setCursor(Qt::PointingHandCursor);
    mForm.removeShareCancelButton->setCursor(Qt::PointingHandCursor);
    mForm.expireTimeEdit->setPopupParent(this);
    // The copied notice appears only after a copy, and the confirmation only after a remove
    // request.
    mForm.linkCopiedIcon->hide();
    mForm.linkCopiedLabel->hide();
    mForm.removeShareContainer->hide();

    // Closing works whatever became of the link.
    connect(mForm.sysCloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(mForm.okButton, &QPushButton::clicked, this, &QDialog::accept);

    // A link already gone leaves only the two close buttons working, and none of the signals below
    // is connected.
    if (mLink.isNull()) {
        disableControls();
        return;
    }
    // The controls are filled before their signals are connected, so filling cannot send an
    // update.
    updateLinkInfo();
    updatePrivilegeInfo();
    updateExpireTimeInfo();

    connect(mForm.copyLinkButton, SIGNAL(clicked()), this, SLOT(slotCopyLink()));
    connect(mForm.viewLinkLabel, SIGNAL(linkActivated(const QString&)), this, SLOT(slotViewLink(const QString&)));
    connect(mForm.downloadCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotDownloadToggled(bool)));
    connect(mForm.transferCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotTransferToggled(bool)));
    connect(mForm.passwordCheckBox, SIGNAL(toggled(bool)), this, SLOT(slotPasswordToggled(bool)));
    connect(mForm.expireTimeEdit, SIGNAL(datePicked(const QDate&)), this, SLOT(slotDatePicked(const QDate&)));
    connect(mForm.removeShareLabel, SIGNAL(linkActivated(const QString&)), this,
            SLOT(slotRequestRemoveLink(const QString&)));
    connect(mForm.removeShareOkButton, SIGNAL(clicked()), this, SLOT(slotRemoveLink()));
    connect(mForm.removeShareCancelButton, SIGNAL(clicked()), this, SLOT(slotCancelRemoveLink()));
    // Without a cloud manager, edits are not sent and the controls are never reloaded or checked
    // again.
    TRVController::BZCloudManager* cloud = mWorld ? mWorld->getZCloudManager() : nullptr;
    if (cloud) {
        connect(cloud,
                SIGNAL(updateShareLinkFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink)),
                this,
                SLOT(slotUpdateShareLinkFinished(bool, const QString&, Brevik::Pav::TRVModel::MWeakFileShareLink)));
        // A refill or removal may drop the link object, so after either one the dialog checks
        // whether it still exists.
        connect(cloud, SIGNAL(queryShareLinksFinished(bool, const QString&)), this, SLOT(slotCheckLinkAlive()));
        connect(cloud,
                SIGNAL(removeShareLinksFinished(bool, const QString&,
                                                const QList<Brevik::Pav::TRVModel::MWeakFileShareLink>&)),
                this, SLOT(slotCheckLinkAlive()));
    }
}

void AShareSettingDialog::disableControls()
{
    // Everything but the two close buttons; the confirmation is also hidden so a pending removal
    // cannot be confirmed.
    for (QWidget* control : std::initializer_list<QWidget*>{
             mForm.linkLineEdit, mForm.copyLinkButton, mForm.viewLinkLabel, mForm.downloadCheckBox,
             mForm.transferCheckBox, mForm.passwordCheckBox, mForm.passwordLineEdit, mForm.expireTimeEdit,
             mForm.removeShareLabel, mForm.removeShareContainer})
        control->setEnabled(false);
    mForm.removeShareContainer->hide();
}

void AShareSettingDialog::slotCheckLinkAlive()
{
    // A live link leaves the controls as they are.
    if (mLink.isNull())
        disableControls();
}

void AShareSettingDialog::updateLinkInfo()
{
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    if (!link)
        return;
    // An encrypted link's address carries its password in parentheses after it, so copying the
    // field copies both.
    QString address = link->getUrl();
    if (link->getEncrypt())
        address += QString::fromUtf8(" (访问密码：%1)").arg(link->getPassword(), 0, QLatin1Char(' '));
    mForm.linkLineEdit->setText(address);
    // Show the start of a long address, not its end.
    mForm.linkLineEdit->setCursorPosition(0);
    // The button's text says whether the copied text includes the password.
    mForm.copyLinkButton->setText(link->getEncrypt() ? QString::fromUtf8("复制链接和密码")
                                                     : QString::fromUtf8("复制链接"));
    {
        // Only the user's clicks send an update.
        const QSignalBlocker blocker(mForm.passwordCheckBox);
        mForm.passwordCheckBox->setChecked(link->getEncrypt());
    }
    // The password field shows only for an encrypted link; while hidden it keeps its old text.
    mForm.passwordLineEdit->setVisible(link->getEncrypt());
    if (link->getEncrypt())
        mForm.passwordLineEdit->setText(link->getPassword());
}

void AShareSettingDialog::updatePrivilegeInfo()
{
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    if (!link)
        return;
    // Both blockers last to the end of the function, so setting the boxes sends no update.
    const QSignalBlocker downloadBlocker(mForm.downloadCheckBox);
    const QSignalBlocker transferBlocker(mForm.transferCheckBox);
    mForm.downloadCheckBox->setChecked(link->hasPrivilege(MFileShareLink::PrivilegeDownload));
    mForm.transferCheckBox->setChecked(link->hasPrivilege(MFileShareLink::PrivilegeTransfer));
}

void AShareSettingDialog::updateExpireTimeInfo()
{
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    if (!link)
        return;
    const qint64 expiry = link->getExpireTime();
    // An expiry of zero or less means none: the never-expires hint shows and the picker gets a
    // null date.
    mForm.expireTimeInfoLabel->setVisible(expiry <= 0);
    const QDate date = expiry > 0 ? QDateTime::fromMSecsSinceEpoch(expiry).date() : QDate();
    mForm.expireTimeEdit->setDate(date, QDate::currentDate(), QDate());
}

void AShareSettingDialog::sendUpdate(const MFileShareLink& changed)
{
    TRVController::BZCloudManager* cloud = mWorld ? mWorld->getZCloudManager() : nullptr;
    // Nothing is sent without a cloud manager or an active workspace.
    if (!cloud || !cloud->getActiveWorkspace())
        return;
    // The changed copy and the original weak link both go to the cloud manager; the dialog itself
    // changes nothing on the link.
    cloud->updateShareLink(cloud->getActiveWorkspace()->getId(), changed, mLink);
}

void AShareSettingDialog::slotDatePicked(const QDate& date)
{
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    // A link gone by now disables the dialog instead of sending.
    if (!link) {
        disableControls();
        return;
    }
    // The edit goes on a full copy, so the link object the list shows is not changed here.
    MFileShareLink copy;
    copy = *link;
    // The link works to the end of the chosen day.
    copy.setExpireTime(date.isValid() ? QDateTime(date, QTime(23, 59, 59, 0)).toMSecsSinceEpoch() : 0);
    // A cleared, invalid date gives 0, which updateExpireTimeInfo reads as never expiring; a
    // picked day becomes 23:59:59 of that day in local time, in milliseconds.
    sendUpdate(copy);
}

void AShareSettingDialog::slotDownloadToggled(bool checked)
{
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    if (!link) {
        disableControls();
        return;
    }
    MFileShareLink copy;
    copy = *link;
    // Only the download right changes; the transfer right and every other field stay as copied.
    if (checked)
        copy.addPrivilege(MFileShareLink::PrivilegeDownload);
    else
        copy.removePrivilege(MFileShareLink::PrivilegeDownload);
    sendUpdate(copy);
}

void AShareSettingDialog::slotTransferToggled(bool checked)
{
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    if (!link) {
        disableControls();
        return;
    }
    MFileShareLink copy;
    copy = *link;
    // As for download, with the transfer right.
    if (checked)
        copy.addPrivilege(MFileShareLink::PrivilegeTransfer);
    else
        copy.removePrivilege(MFileShareLink::PrivilegeTransfer);
    sendUpdate(copy);
}

void AShareSettingDialog::slotPasswordToggled(bool checked)
{
    // The copied text would no longer match the link.
    mForm.linkCopiedIcon->hide();
    mForm.linkCopiedLabel->hide();
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    if (!link) {
        disableControls();
        return;
    }
    MFileShareLink copy;
    copy = *link;
    // Only the encrypt flag changes; the dialog sets no password itself.
    copy.setEncrypt(checked);
    sendUpdate(copy);
}

void AShareSettingDialog::slotUpdateShareLinkFinished(bool, const QString&, MWeakFileShareLink)
{
    // Any finished update reloads all three sections, whatever its result or link, so the controls
    // show the link's current values.
    if (mLink.isNull()) {
        disableControls();
        return;
    }
    updateLinkInfo();
    updatePrivilegeInfo();
    updateExpireTimeInfo();
}

void AShareSettingDialog::slotCopyLink()
{
    // The field's text, which for an encrypted link includes the password suffix added by
    // updateLinkInfo.
    QGuiApplication::clipboard()->setText(mForm.linkLineEdit->text());
    // The notice stays until the password setting is toggled.
    mForm.linkCopiedIcon->show();
    mForm.linkCopiedLabel->show();
}

void AShareSettingDialog::slotViewLink(const QString&)
{
    const QSharedPointer<MFileShareLink> link = mLink.toStrongRef();
    if (!link) {
        disableControls();
        return;
    }
    // Opens the plain address, without the password suffix.
    Util::FileUtil::openWebPage(QUrl(link->getUrl()), this);
}

void AShareSettingDialog::slotRequestRemoveLink(const QString&)
{
    // Only shows the confirmation; nothing is sent until its confirm button is clicked.
    mForm.removeShareContainer->show();
}

void AShareSettingDialog::slotCancelRemoveLink()
{
    mForm.removeShareContainer->hide();
}

void AShareSettingDialog::slotRemoveLink()
{
    // The link is sent even if it is already gone.
    const QList<MWeakFileShareLink> links{mLink};
    TRVController::BZCloudManager* cloud = mWorld ? mWorld->getZCloudManager() : nullptr;
    if (cloud && cloud->getActiveWorkspace())
        cloud->removeShareLinks(cloud->getActiveWorkspace()->getId(), links);
    // The dialog closes without waiting for the result, and closes even when nothing could be
    // sent.
    accept();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
