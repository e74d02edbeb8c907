#pragma once

#include "dialogs/FrameDialog.h"

// The About box: the program's name and version.
class CAboutDlg : public Frame::FrameDialog
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 100;
    explicit CAboutDlg(QWidget* parent = nullptr);
};
