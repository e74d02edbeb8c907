/*
 * Builds the client's message box and runs it modally through static helpers. The constructor lays
 * out a close row, an icon with the wrapped message, a separator and an OK/cancel row. run() then
 * sets cancel visibility, an optional copyable line and the OK text before executing the dialog
 * and mapping its outcome. information and informationWithCopy hide cancel, while warning keeps
 * it.
 */
#include "AWarningDialog.h"

#include "Widgets/ZButtons.h"
#include "Widgets/ZSysButtons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

AWarningDialog::AWarningDialog(const QString& title, const QString& text, QWidget* parent)
    : ZDialog(parent)
{
    setupForm();
    setTitle(title);
    mContentLabel->setText(text);
    // QDialog's close handling rejects, so the close button ends exec with Rejected, just like
    // cancel.
    connect(mSysCloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(mOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel starts out visible, and setInfoMode(true) hides it again.
    mCancelButton->setVisible(true);
}

AWarningDialog::~AWarningDialog() = default;

void AWarningDialog::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AWarningDialog"));
    resize(360, 240);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(20, 1, 1, 1);

    auto* closeRow = new QHBoxLayout();
    closeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    closeRow->setSpacing(0);
    closeRow->setContentsMargins(-1, -1, 10, -1);
    closeRow->addItem(new QSpacerItem(40, 30, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mSysCloseButton = new ZSysCloseButton(this);
    mSysCloseButton->setObjectName(QStringLiteral("sysCloseButton"));
    closeRow->addWidget(mSysCloseButton);
    verticalLayout->addLayout(closeRow);

    verticalLayout->addItem(new QSpacerItem(17, 36, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* messageRow = new QHBoxLayout();
    messageRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    messageRow->setSpacing(20);
    messageRow->setContentsMargins(15, -1, 20, -1);
    // The icon's fixed 55 px width is reused in setCopyableText to line up the copy line.
    mInfoIcon = new QWidget(this);
    mInfoIcon->setObjectName(QStringLiteral("infoIcon"));
    mInfoIcon->setFixedSize(55, 55);
    messageRow->addWidget(mInfoIcon);
    mContentLabel = new QLabel(this);
    mContentLabel->setObjectName(QStringLiteral("contentLabel"));
    mContentLabel->setWordWrap(true);
    mContentLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    messageRow->addWidget(mContentLabel);
    verticalLayout->addLayout(messageRow);

    verticalLayout->addItem(new QSpacerItem(20, 36, QSizePolicy::Minimum, QSizePolicy::Expanding));

    mSepLine = new QFrame(this);
    mSepLine->setObjectName(QStringLiteral("sepLine"));
    mSepLine->setFixedHeight(1);
    mSepLine->setFrameShape(QFrame::HLine);
    mSepLine->setFrameShadow(QFrame::Plain);
    verticalLayout->addWidget(mSepLine);

    mButtonRow = new QWidget(this);
    mButtonRow->setObjectName(QStringLiteral("widget"));
    mButtonRow->setFixedHeight(70);
    auto* buttonLayout = new QHBoxLayout(mButtonRow);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout"));
    buttonLayout->setSpacing(20);
    buttonLayout->setContentsMargins(0, 0, 20, 0);
    buttonLayout->addItem(new QSpacerItem(117, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mOkButton = new ZHighlightButton(mButtonRow);
    mOkButton->setObjectName(QStringLiteral("okButton"));
    mOkButton->setFixedSize(80, 30);
    buttonLayout->addWidget(mOkButton);
    mCancelButton = new ZButton(mButtonRow);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->setFixedSize(80, 30);
    buttonLayout->addWidget(mCancelButton);
    verticalLayout->addWidget(mButtonRow);

    // This is placeholder text: the constructor replaces it with its own text right after
    // setupForm. The "确定" OK text remains whenever run() gets an empty okText.
    mContentLabel->setText(QCoreApplication::translate("AWarningDialog", "确定退出当前账号，登录新账号？"));
    mOkButton->setText(QCoreApplication::translate("AWarningDialog", "确定"));
    mCancelButton->setText(QCoreApplication::translate("AWarningDialog", "取消"));
}

void AWarningDialog::setInfoMode(bool info)
{
    mCancelButton->setVisible(!info);
}

void AWarningDialog::setOKText(const QString& text)
{
    mOkButton->setText(text);
}

void AWarningDialog::setCopyableText(const QString& text)
{
    auto* line = new QLineEdit(text, this);
    line->setObjectName(QStringLiteral("copyLineEdit"));
    line->setReadOnly(true);
    // All selected for copying, from the end back to the start: the address's host shows.
    line->setSelection(text.size(), -text.size());
    // Beneath the message, lined up with its text.
    auto* row = new QHBoxLayout();
    // 15 + 55 + 20 is the message row's left margin, plus the icon width, plus the row spacing, so
    // the line starts exactly where the message text starts.
    row->setContentsMargins(15 + 55 + 20, 10, 20, 0);
    row->addWidget(line);
    // The cast relies on setupForm having given the dialog a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The items run close row, spacer, message row, spacer, separator. Inserting at the
    // separator's index minus one places the line right after the message row, with the spacer
    // still below it.
    column->insertLayout(column->indexOf(mSepLine) - 1, row);
    line->setFocus();
}

int AWarningDialog::run(const QString& title, const QString& text, QWidget* parent, const QString& okText,
                        bool infoMode, const QString& copyable)
{
    // On the heap: a parent destroyed while the dialog runs takes the dialog with it, and
    // a dialog on the stack would then be destroyed a second time.
    QPointer<AWarningDialog> dialog = new AWarningDialog(title, text, parent);
    dialog->setInfoMode(infoMode);
    if (!copyable.isEmpty())
        dialog->setCopyableText(copyable);
    if (!okText.isEmpty())
        dialog->setOKText(okText);
    const int result = dialog->exec();
    // A null pointer here means the dialog was destroyed together with its parent during exec, so
    // Rejected is returned.
    if (!dialog)
        return QDialog::Rejected;
    // The dialog has a parent, so without this delete it would live until the parent goes.
    delete dialog.data();
    return result;
}

int AWarningDialog::information(const QString& title, const QString& text, QWidget* parent, const QString& okText)
{
    return run(title, text, parent, okText, true);
}

int AWarningDialog::informationWithCopy(const QString& title, const QString& text, const QString& copyable,
                                        QWidget* parent)
{
    return run(title, text, parent, QString(), true, copyable);
}

int AWarningDialog::warning(const QString& title, const QString& text, QWidget* parent, const QString& okText)
{
    return run(title, text, parent, okText, false);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
