/*
 * Builds, in code, a dialog that asks for confirmation before exit, with an info icon, a message,
 * a tray checkbox, OK and Cancel. setupForm creates the widgets and stores pointers to them; the
 * constructor then wires the buttons. OK accepts, Cancel rejects and the small close button closes
 * the dialog. Once it ends, the caller reads isMinimizeToTray to learn the checkbox state.
 */
#include "AExitWarningDialog.h"

#include "Widgets/ZButtons.h"
#include "Widgets/ZSysButtons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

using TRVStudio::ZButton;
using TRVStudio::ZCheckBox;
using TRVStudio::ZHighlightButton;
using TRVStudio::ZSysCloseButton;

AExitWarningDialog::AExitWarningDialog(QWidget* parent)
    : ZDialog(parent)
{
    // setupForm must run first, because the connects below use the button pointers it assigns.
    setupForm();
    // Every visible text goes through translate with the context "AExitWarningDialog", so
    // translations are looked up under that name.
    setTitle(QCoreApplication::translate("AExitWarningDialog", "关闭窗口"));
    // The close button calls close() rather than reject(), so this path goes through the dialog's
    // close-event handling.
    connect(mSysCloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(mOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The default is enough here: every widget has the dialog or the button row as parent, and each
// layout is installed on a widget or nested in one that is. Qt therefore frees them all with the
// dialog.
AExitWarningDialog::~AExitWarningDialog() = default;

bool AExitWarningDialog::isMinimizeToTray() const
{
    // Reads the checkbox at call time. It starts checked, so a user who leaves it alone gets true.
    return mSystemTrayCheckBox->isChecked();
}

void AExitWarningDialog::setupForm()
{
    setObjectName(QStringLiteral("AExitWarningDialog"));
    resize(360, 240);

    auto* verticalLayout2 = new QVBoxLayout(this);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    // The left margin is 20 and the others are 1. The expanding spacers below, not the margins,
    // centre the message vertically.
    verticalLayout2->setContentsMargins(20, 1, 1, 1);

    auto* closeRow = new QHBoxLayout();
    closeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    closeRow->setSpacing(0);
    // A value of -1 keeps the style's default for that side. Only the right margin is set, to 10,
    // which keeps the close button off the edge.
    closeRow->setContentsMargins(-1, -1, 10, -1);
    closeRow->addItem(new QSpacerItem(40, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mSysCloseButton = new ZSysCloseButton(this);
    mSysCloseButton->setObjectName(QStringLiteral("sysCloseButton"));
    mSysCloseButton->setFixedSize(12, 12);
    closeRow->addWidget(mSysCloseButton);
    verticalLayout2->addLayout(closeRow);

    verticalLayout2->addItem(new QSpacerItem(20, 36, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* messageRow = new QHBoxLayout();
    messageRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    messageRow->setSpacing(0);
    messageRow->setContentsMargins(-1, -1, 20, -1);
    // Equal expanding spacers on both sides keep the icon and the text centred horizontally.
    messageRow->addItem(new QSpacerItem(13, 54, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* iconAndText = new QHBoxLayout();
    iconAndText->setObjectName(QStringLiteral("horizontalLayout_4"));
    iconAndText->setSpacing(25);
    mInfoIcon = new QWidget(this);
    mInfoIcon->setObjectName(QStringLiteral("infoIcon"));
    mInfoIcon->setFixedSize(55, 55);
    // border-image stretches the picture to the widget's fixed 55x55 size.
    mInfoIcon->setStyleSheet(
        QStringLiteral("border-image: url(:/TRVDesktop/Resources/Images/General/Widget/info.png);"));
    iconAndText->addWidget(mInfoIcon);
    auto* textColumn = new QVBoxLayout();
    textColumn->setObjectName(QStringLiteral("verticalLayout"));
    textColumn->setSpacing(6);
    mContentLabel = new QLabel(this);
    mContentLabel->setObjectName(QStringLiteral("contentLabel"));
    mContentLabel->setAlignment(Qt::AlignCenter);
    mContentLabel->setStyleSheet(QStringLiteral("QLabel {font-size: 14px; color: #666666}"));
    mContentLabel->setText(QCoreApplication::translate("AExitWarningDialog", "确定要退出Corvela吗？"));
    textColumn->addWidget(mContentLabel);
    mSystemTrayCheckBox = new ZCheckBox(this);
    mSystemTrayCheckBox->setObjectName(QStringLiteral("systemTrayCheckBox"));
    mSystemTrayCheckBox->setText(QCoreApplication::translate("AExitWarningDialog", "最小化到系统托盘"));
    mSystemTrayCheckBox->setChecked(true);
    textColumn->addWidget(mSystemTrayCheckBox);
    iconAndText->addLayout(textColumn);
    messageRow->addLayout(iconAndText);
    messageRow->addItem(new QSpacerItem(13, 54, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout2->addLayout(messageRow);

    verticalLayout2->addItem(new QSpacerItem(20, 35, QSizePolicy::Minimum, QSizePolicy::Expanding));

    mSepLine = new QFrame(this);
    mSepLine->setObjectName(QStringLiteral("sepLine"));
    mSepLine->setFixedHeight(1);
    mSepLine->setFrameShape(QFrame::HLine);
    mSepLine->setFrameShadow(QFrame::Plain);
    // For a plain HLine frame, the color property sets the colour of the drawn line.
    mSepLine->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
    verticalLayout2->addWidget(mSepLine);

    mButtonRow = new QWidget(this);
    mButtonRow->setObjectName(QStringLiteral("widget"));
    mButtonRow->setFixedHeight(70);
    auto* buttons = new QHBoxLayout(mButtonRow);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(20);
    buttons->setContentsMargins(0, 0, 20, 0);
    // The expanding spacer pushes both buttons to the right, inside the 20-pixel right margin.
    buttons->addItem(new QSpacerItem(117, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mOkButton = new ZHighlightButton(mButtonRow);
    mOkButton->setObjectName(QStringLiteral("okButton"));
    mOkButton->setFixedSize(80, 30);
    mOkButton->setText(QCoreApplication::translate("AExitWarningDialog", "确定"));
    buttons->addWidget(mOkButton);
    mCancelButton = new ZButton(mButtonRow);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->setFixedSize(80, 30);
    mCancelButton->setText(QCoreApplication::translate("AExitWarningDialog", "取消"));
    buttons->addWidget(mCancelButton);
    verticalLayout2->addWidget(mButtonRow);
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
