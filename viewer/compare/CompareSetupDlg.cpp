#include "CompareSetupDlg.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

CCompareSetupDlg::CCompareSetupDlg(QWidget* parent) : Frame::FrameDialog(parent)
{
    setObjectName(QStringLiteral("CCompareSetupDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    // 316 x 182 dialog units of the 8-point dialog font, about 1.5 x 1.625 pixels each.
    setFixedSize(474, 296);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(createOkCancelButtons());
}
