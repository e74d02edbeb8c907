/*
 * Builds the About box: a label with the application name from the string table, a label with the
 * build's version, and the frame dialog's button row with its Cancel button hidden. The object
 * names let the two labels be found or styled by name.
 */
#include "AboutDlg.h"

#include "dialogs/StringTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef SKETVON_VERSION
// Builds that define no version show "0" in the version label.
#define SKETVON_VERSION "0"
#endif

CAboutDlg::CAboutDlg(QWidget* parent) : Frame::FrameDialog(parent)
{
    const QString name = Frame::StringTable::text(Frame::StringTable::ApplicationName);
    setWindowTitle(QStringLiteral("关于 ") + name);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("productLabel"));
    auto* version = new QLabel(QStringLiteral("版本 %1").arg(QStringLiteral(SKETVON_VERSION)), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    layout->addWidget(title);
    layout->addWidget(version);
    QDialogButtonBox* buttons = createOkCancelButtons();
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
        cancel->hide();
    layout->addWidget(buttons);
}
