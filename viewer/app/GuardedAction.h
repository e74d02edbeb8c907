#pragma once

// What a ribbon button, a menu item, a key or the mouse sets off runs guarded: a runtime
// error becomes a message box naming what failed, never an escape into Qt's event
// dispatch, which would end the program.

#include "OdEdExceptions.h"
#include "OdError.h"
#include "dialogs/MessageBox.h"

#include <QString>
#include <QWidget>

#include <exception>

namespace ViewerGuard {

inline QString failureText(const QString& reason)
{
    return QStringLiteral("此操作未能完成：%1").arg(reason);
}

// Runs work; false when it failed and the user was told.
template <class F>
bool run(QWidget* owner, F&& work)
{
    try {
        work();
        return true;
    } catch (const OdEdCancel&) {
        // The user ended a prompt: nothing failed.
    } catch (const OdError& error) {
        Frame::FrameMessageBox::show(owner, failureText(error.description().toQString()));
    } catch (const std::exception& error) {
        Frame::FrameMessageBox::show(owner, failureText(QString::fromLocal8Bit(error.what())));
    }
    return false;
}

} // namespace ViewerGuard
