/*
 * A fixed-size dialog with one multi-line edit and OK/Cancel buttons for a markup description. OK
 * keeps the trimmed text and closes only when that text is not blank; otherwise it warns and puts
 * focus back in the edit.
 */
#include "NameDlg.h"

#include "dialogs/MessageBox.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>

CNameDlg::CNameDlg(QWidget* parent) : Frame::FrameDialog(parent)
{
    setWindowTitle(QStringLiteral("输入说明"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("edit1002"));
    m_edit->setGeometry(mapDialogRect(QRect(7, 7, 194, 33)));
    QDialogButtonBox* buttons = createOkCancelButtons();
    buttons->setGeometry(mapDialogRect(QRect(7, 46, 194, 16)));
    setFixedSize(mapDialogRect(QRect(0, 0, 208, 68)).size());
}

void CNameDlg::doDataExchange(Frame::DataExchange& exchange)
{
    exchange.text(m_edit, m_name);
}

void CNameDlg::onOk()
{
    // Text of only spaces or line breaks trims to empty, so it is refused just like no text.
    const QString name = m_edit->toPlainText().trimmed();
    if (name.isEmpty()) {
        Frame::FrameMessageBox::show(this, QStringLiteral("请输入批注说明"));
        m_edit->setFocus();
        return;
    }
    m_name = name;
    endDialog(ResultOk);
}
