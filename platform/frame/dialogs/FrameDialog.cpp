/*
 * Gives the program's dialogs a base that runs them modally and moves data between controls and
 * members through DataExchange passes. runModal() calls onInitDialog() once, whose default pass
 * fills the controls, and then runs QDialog::exec(). The OK and Cancel buttons reach accept() and
 * reject(), which forward to onOk() and onCancel(). onOk() runs a saving pass and closes the
 * dialog only when no call in that pass failed. A pass ignores every call after its first failure,
 * so the first invalid control keeps the focus.
 */
#include "dialogs/FrameDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Frame {

void DataExchange::text(QLineEdit* edit, QString& value)
{
    // After a failure the rest of the pass does nothing, so the later controls and their members
    // are left as they were.
    if (m_failed)
        return;
    if (m_saving)
        value = edit->text();
    else
        edit->setText(value);
}

void DataExchange::text(QPlainTextEdit* edit, QString& value)
{
    if (m_failed)
        return;
    if (m_saving)
        value = edit->toPlainText();
    else
        edit->setPlainText(value);
}

void DataExchange::number(QLineEdit* edit, int& value, int minimum, int maximum)
{
    if (m_failed)
        return;
    if (!m_saving) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    // Surrounding spaces are dropped first. For example, " 12 " with range 1..10 reads 12, which
    // is out of range, so the pass fails and value keeps its old number.
    const int read = edit->text().trimmed().toInt(&ok);
    if (!ok || read < minimum || read > maximum) {
        fail(edit);
        return;
    }
    value = read;
}

void DataExchange::check(QAbstractButton* box, int& value)
{
    if (m_failed)
        return;
    if (m_saving)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

void DataExchange::check(QAbstractButton* box, bool& value)
{
    if (m_failed)
        return;
    if (m_saving)
        value = box->isChecked();
    else
        box->setChecked(value);
}

void DataExchange::comboIndex(QComboBox* combo, int& value)
{
    if (m_failed)
        return;
    if (m_saving)
        value = combo->currentIndex();
    else
        combo->setCurrentIndex(value);
}

void DataExchange::fail(QWidget* control)
{
    m_failed = true;
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

FrameDialog::FrameDialog(QWidget* parent) : QDialog(parent) {}

int FrameDialog::runModal()
{
    // The flag limits onInitDialog() to the first run, so a dialog that is run again keeps the
    // control contents its last run left.
    if (!m_initialised) {
        m_initialised = true;
        onInitDialog();
    }
    // Something run inside exec() may delete the dialog; the guard keeps this from being touched
    // afterwards.
    QPointer<FrameDialog> self(this);
    const int result = exec();
    if (!self)
        return ResultCancel;
    // QDialog's own rejection (0) counts as Cancel; endDialog(n) hands n through.
    return result == QDialog::Rejected ? ResultCancel : result;
}

bool FrameDialog::updateData(bool saving)
{
    DataExchange exchange(saving);
    doDataExchange(exchange);
    return !exchange.failed();
}

QDialogButtonBox* FrameDialog::createOkCancelButtons()
{
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &FrameDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &FrameDialog::reject);
    return box;
}

void FrameDialog::accept()
{
    onOk();
}

void FrameDialog::reject()
{
    onCancel();
}

void FrameDialog::doDataExchange(DataExchange&) {}

void FrameDialog::onInitDialog()
{
    updateData(false);
}

void FrameDialog::onOk()
{
    if (updateData(true))
        endDialog(ResultOk);
}

void FrameDialog::onCancel()
{
    endDialog(ResultCancel);
}

void FrameDialog::endDialog(int result)
{
    done(result);
}

QRect FrameDialog::mapDialogRect(const QRect& units) const
{
    // For example, with an average width of 8 and a height of 16 pixels, units (4, 8, 40, 16) map
    // to (8, 16, 80, 32).
    const QFontMetrics metrics(font());
    const int baseX = metrics.averageCharWidth();
    const int baseY = metrics.height();
    return QRect(units.x() * baseX / 4, units.y() * baseY / 8, units.width() * baseX / 4,
                 units.height() * baseY / 8);
}

} // namespace Frame
