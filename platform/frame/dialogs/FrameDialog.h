#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>

class QAbstractButton;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;

namespace Frame {

// Moves values between a dialog's controls and its members, in one direction per pass:
// into the controls (showing) or out of them (saving, with validation).
class DataExchange
{
public:
    explicit DataExchange(bool saving) : m_saving(saving) {}

    bool isSaving() const { return m_saving; }
    bool failed() const { return m_failed; }

    void text(QLineEdit* edit, QString& value);
    void text(QPlainTextEdit* edit, QString& value);
    // A whole number within [minimum, maximum]; anything else fails the pass.
    void number(QLineEdit* edit, int& value, int minimum, int maximum);
    // 1 for a ticked box, 0 for a clear one.
    void check(QAbstractButton* box, int& value);
    void check(QAbstractButton* box, bool& value);
    // The selected row; -1 for none.
    void comboIndex(QComboBox* combo, int& value);

    // Ends the pass as failed and puts the focus on the control at fault.
    void fail(QWidget* control);

private:
    bool m_saving;
    bool m_failed = false;
};

// Base of the program's dialogs. runModal() returns ResultOk (1) when the dialog ended
// with OK, ResultCancel (2) on Cancel, Escape or closing, also when the dialog was
// destroyed while it ran, and n when a subclass ended it with endDialog(n).
// Subclasses move their data in doDataExchange(); OK saves and validates before closing.
class FrameDialog : public QDialog
{
    Q_OBJECT
public:
    enum Result : int { ResultOk = 1, ResultCancel = 2 };

    explicit FrameDialog(QWidget* parent = nullptr);

    int runModal();

    // saving: controls to members (with validation, false when it failed); otherwise
    // members to controls.
    bool updateData(bool saving = true);

    // The program's OK ("确定", the default button) and Cancel ("取消") buttons, wired to
    // accept() and reject(); the caller places the box.
    QDialogButtonBox* createOkCancelButtons();

    // Dialog units to pixels by the dialog's font: x and widths in quarters of the
    // average character width, y and heights in eighths of the line height.
    QRect mapDialogRect(const QRect& units) const;

public slots:
    void accept() override;
    void reject() override;

protected:
    virtual void doDataExchange(DataExchange& exchange);
    // Runs once, before the dialog is first shown; the default fills the controls.
    virtual void onInitDialog();
    virtual void onOk();
    virtual void onCancel();
    void endDialog(int result);

private:
    bool m_initialised = false;
};

} // namespace Frame
