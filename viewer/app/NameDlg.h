#pragma once

#include "dialogs/FrameDialog.h"

class QPlainTextEdit;

// "输入说明": the description of a markup. OK takes only a text that is not blank.
class CNameDlg : public Frame::FrameDialog
{
    Q_OBJECT
public:
    static constexpr int TemplateId = 323;
    explicit CNameDlg(QWidget* parent = nullptr);

    // The text after OK, trimmed at both ends.
    QString GetName() const { return m_name; }

protected:
    void doDataExchange(Frame::DataExchange& exchange) override;
    void onOk() override;

private:
    QPlainTextEdit* m_edit = nullptr;
    QString m_name;
};
