/*
 * Lays out the fixed-size comparison setup dialog with its two buttons, placing each by
 * dialog-unit rectangles converted to pixels; the first button is the default and accepts, the
 * second rejects.
 */
#include "CompareSetupDlg.h"

#include <QPushButton>

namespace {

// Dialog units of the 8-point dialog font: about 1.5 pixels across and 1.625 down.
QRect fromDialogUnits(int x, int y, int width, int height)
{
    // Scales the x values by 1.5 and the y values by 1.625 and rounds each: the dialog's 316 by
    // 182 units become 474 by 296 pixels (182 × 1.625 = 295.75).
    return QRect(qRound(x * 1.5), qRound(y * 1.625), qRound(width * 1.5), qRound(height * 1.625));
}

} // namespace

CCompareSetupDlg::CCompareSetupDlg(QWidget* parent) : Frame::FrameDialog(parent)
{
    setObjectName(QStringLiteral("CCompareSetupDlg"));
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(fromDialogUnits(0, 0, 316, 182).size());
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(fromDialogUnits(205, 161, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("IDCANCEL"));
    cancel->setGeometry(fromDialogUnits(259, 161, 50, 14));
    connect(ok, &QPushButton::clicked, this, &FrameDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &FrameDialog::reject);
}
