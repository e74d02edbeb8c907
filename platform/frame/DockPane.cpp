/*
 * A dock widget that carries a pane id and gets its object name from that id. It hides its caption
 * bar by swapping in an empty title widget.
 */
#include "DockPane.h"

namespace Frame {

DockPane::DockPane(int id, const QString& caption, QWidget* parent) : QDockWidget(caption, parent), m_id(id)
{
    // Id 3 gives the object name "pane3".
    setObjectName(QStringLiteral("pane%1").arg(id));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

void DockPane::setGripper(bool on)
{
    if (on == m_gripper)
        return;
    m_gripper = on;
    if (on) {
        // Turning the gripper on again deletes the empty title widget, which brings back the
        // default caption bar.
        QWidget* empty = titleBarWidget();
        setTitleBarWidget(nullptr);
        delete empty;
    } else {
        setTitleBarWidget(new QWidget(this));
    }
}

} // namespace Frame
