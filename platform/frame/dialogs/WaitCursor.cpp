/*
 * Sets the busy override cursor while an object lives, but only under a GUI application.
 */
#include "dialogs/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace Frame {

WaitCursor::WaitCursor() : m_set(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (m_set)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor()
{
    // The cursor is restored only when it was set and an application still exists.
    if (m_set && QCoreApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace Frame
