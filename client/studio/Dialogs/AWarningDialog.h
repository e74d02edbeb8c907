#pragma once

#include "Widgets/ZDialog.h"

class QFrame;
class QLabel;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ZButton;
class ZHighlightButton;
class ZSysCloseButton;

// The client's message box: a message with an OK button, or a question with OK and cancel.
class AWarningDialog : public ZDialog
{
    Q_OBJECT
public:
    AWarningDialog(const QString& title, const QString& text, QWidget* parent = nullptr);
    ~AWarningDialog() override;

    // Both run the dialog modally and return QDialog::Accepted (1) for OK, else 0, also
    // when the parent was destroyed while the dialog was open. An empty OK text keeps "确定".
    static int information(const QString& title, const QString& text, QWidget* parent,
                           const QString& okText = QString());
    static int warning(const QString& title, const QString& text, QWidget* parent,
                       const QString& okText = QString());
    // A message with a text to copy beneath it (an address the program could not open),
    // in a read-only line that holds the focus with the text selected.
    static int informationWithCopy(const QString& title, const QString& text, const QString& copyable,
                                   QWidget* parent);
    // Adds that line to a dialog built here (its text selected, holding the focus).
    void setCopyableText(const QString& text);
    // The dialog as a message with OK alone.
    void setInfoMode(bool info);

private:
    static int run(const QString& title, const QString& text, QWidget* parent, const QString& okText,
                   bool infoMode, const QString& copyable = QString());
    void setupForm();
    void setOKText(const QString& text);

    ZSysCloseButton* mSysCloseButton = nullptr;
    QWidget* mInfoIcon = nullptr;
    QLabel* mContentLabel = nullptr;
    QFrame* mSepLine = nullptr;
    QWidget* mButtonRow = nullptr;
    ZHighlightButton* mOkButton = nullptr;
    ZButton* mCancelButton = nullptr;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
