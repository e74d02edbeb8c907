/*
 * Builds a frameless progress dialog and closes it in response to progress reports. Reports arrive
 * through setProgressWithId, which filters by the target id, or through setProgress directly. A
 * failed report, or one that reaches 100, accepts the dialog; the cancel label rejects it.
 */
#include "AProgressDialog.h"

#include "Widgets/ZLabels.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

AProgressDialog::AProgressDialog(const QString& targetId, QWidget* parent)
    : ZDialog(parent)
    , mTargetId(targetId)
{
    setupForm();
    setTitleBarHeight(0);
    mProgressBar->setRange(0, 100);
    mProgressBar->setValue(0);
    // Cancel ends the dialog as Rejected, which callers tell apart from the Accepted they get on
    // completion or failure.
    connect(mCancelButton, &ZLabel::clicked, this, &QDialog::reject);
}

AProgressDialog::~AProgressDialog() = default;

void AProgressDialog::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AProgressDialog"));
    resize(600, 100);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    // A margin of -1 leaves the bottom margin to the style.
    verticalLayout->setContentsMargins(50, 30, 50, -1);
    mInfoLabel = new QLabel(this);
    mInfoLabel->setObjectName(QStringLiteral("infoLabel"));
    verticalLayout->addWidget(mInfoLabel);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(20);
    mProgressBar = new QProgressBar(this);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    mProgressBar->setFixedHeight(5);
    mProgressBar->setTextVisible(false);
    horizontalLayout->addWidget(mProgressBar);
    mCancelButton = new ZLabel(this);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    horizontalLayout->addWidget(mCancelButton);
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    mInfoLabel->setText(QCoreApplication::translate("AProgressDialog", "文件正在打开中..."));
    mCancelButton->setText(QCoreApplication::translate("AProgressDialog", "取消"));
}

void AProgressDialog::setPromptInfo(const QString& info)
{
    mInfoLabel->setText(info);
}

void AProgressDialog::setProgressWithId(const QString& id, bool statusOk, int progress)
{
    // An empty target id accepts reports for any id.
    if (!mTargetId.isEmpty() && mTargetId != id)
        return;
    setProgress(statusOk, progress);
}

void AProgressDialog::setProgress(bool statusOk, int progress)
{
    mStatusOk = statusOk;
    // On failure the dialog is accepted, and the bar still takes the reported value. Callers read
    // the failure back through isStatusOk.
    if (!statusOk)
        accept();
    // Values outside the range are clamped: 130 shows 100 and closes the dialog, and -5 shows 0.
    const int value = std::clamp(progress, 0, 100);
    mProgressBar->setValue(value);
    if (value == 100)
        accept();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
