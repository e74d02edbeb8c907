#pragma once

#include "dialogs/FrameDialog.h"

// The comparison's setup dialog: OK and Cancel only. The document colours its result
// drawing by category again when it ends with OK.
class CCompareSetupDlg : public Frame::FrameDialog
{
    Q_OBJECT
public:
    explicit CCompareSetupDlg(QWidget* parent = nullptr);
};
