/*
 * Shows a modal list of an MDI area's sub-windows, built by fill with each item holding its window
 * pointer. Activate, or a double click, makes the first selected window active and accepts the
 * dialog. Close asks every selected window to close and then rebuilds the list. The third button
 * closes the dialog through the rejected signal.
 */
#include "WindowListDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace Frame {

namespace {

QMdiSubWindow* windowOf(const QListWidgetItem* item)
{
    // The object fill stored under Qt::UserRole, cast back to the sub-window it was.
    return static_cast<QMdiSubWindow*>(item->data(Qt::UserRole).value<QObject*>());
}

} // namespace

WindowListDialog::WindowListDialog(QMdiArea* area, QWidget* parent)
    : QDialog(parent), m_area(area), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("窗口"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QDialogButtonBox(this);
    // The Activate button's accept role does not trigger accept, because the accepted signal is
    // not connected. The clicked handler below activates first, then accepts.
    QPushButton* activate = buttons->addButton(QStringLiteral("激活(&A)"), QDialogButtonBox::AcceptRole);
    // An action-role button leaves the dialog open, so the list can be refreshed after closing.
    QPushButton* close = buttons->addButton(QStringLiteral("关闭窗口(&C)"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    connect(activate, &QPushButton::clicked, this, [this] {
        activateSelected();
        accept();
    });
    connect(close, &QPushButton::clicked, this, &WindowListDialog::closeSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        activateSelected();
        accept();
    });
    fill();
}

void WindowListDialog::fill()
{
    // The list is rebuilt from scratch each time. With no area it stays empty.
    m_list->clear();
    if (!m_area)
        return;
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        auto* item = new QListWidgetItem(window->windowTitle(), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(window));
        // The active window's entry starts as current, so Activate without a new selection keeps
        // the active window.
        if (window == m_area->activeSubWindow())
            m_list->setCurrentItem(item);
    }
}

void WindowListDialog::activateSelected()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // With several items selected, only the first one selectedItems returns is activated.
    if (m_area && !selected.isEmpty())
        m_area->setActiveSubWindow(windowOf(selected.first()));
}

void WindowListDialog::closeSelected()
{
    QList<QPointer<QMdiSubWindow>> windows;
    for (const QListWidgetItem* item : m_list->selectedItems())
        windows.append(windowOf(item));
    // A window may refuse or take others with it; each is checked before it is asked.
    for (const QPointer<QMdiSubWindow>& window : windows) {
        if (window)
            window->close();
    }
    // The list is rebuilt so that windows that closed disappear and windows that refused stay.
    fill();
}

} // namespace Frame
