#pragma once

// What the program's tests put in place of the desktop: a platform that records the
// pages and files handed to it, and a driver for the modal dialogs the code under test
// runs.

#include <IDesktopPlatform.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace TrvTest {

class RecordingDesktop : public Brevik::Pav::Platform::IDesktopPlatform
{
public:
    bool hasAssociatedApplication(const QString&) const override { return false; }
    FileHold fileHold(const QString&) const override { return FileHold::Unknown; }
    bool openWebPage(const QUrl& url) const override
    {
        pages.append(url);
        return true;
    }
    bool openDownloadedFile(const QUrl& url) const override
    {
        files.append(url);
        return acceptFiles;
    }

    mutable QList<QUrl> pages;
    mutable QList<QUrl> files;
    bool acceptFiles = true;
};

// Polls for modal widgets while the code under test runs its nested loops: every modal
// widget that appears is handed to the handler (once each, in order). Stops when the
// driver is destroyed.
class ModalDriver : public QObject
{
public:
    using Handler = std::function<void(QWidget*)>;

    explicit ModalDriver(Handler handler)
        : mHandler(std::move(handler))
    {
        connect(&mPoll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == mLast)
                return;
            mLast = modal;
            ++mSeen;
            // Handled from a timer of its own: a handler that opens the next nested loop
            // (a click that runs a dialog) must not hold up the polling.
            const QPointer<QWidget> target(modal);
            QTimer::singleShot(0, this, [this, target] {
                if (target)
                    mHandler(target);
            });
        });
        mPoll.start(20);
    }

    int seen() const { return mSeen; }
    // Lets the same dialog be handed over again (it changed state).
    void forgetLast() { mLast = nullptr; }

private:
    Handler mHandler;
    QTimer mPoll;
    QPointer<QWidget> mLast;
    int mSeen = 0;
};

} // namespace TrvTest
