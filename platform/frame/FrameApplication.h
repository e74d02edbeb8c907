#pragma once

#include "CommandTarget.h"
#include "Profile.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace Frame {

class MainFrameBase;

// The program's application object. A subclass gives the start steps in initInstance()
// and the end steps in exitInstance(); run() calls them around the event loop. It is the
// last command target of the routing chain.
class FrameApplication : public QApplication, public CommandTarget
{
    Q_OBJECT
public:
    FrameApplication(int& argc, char** argv);
    ~FrameApplication() override;

    // The running application object, or null when the application is not ours.
    static FrameApplication* instance();

    // initInstance(); when it succeeds the event loop; then the main frame goes and
    // exitInstance() runs, whose result is returned (also after a failed start).
    int run();

    // Chooses the profile file: <XDG config>/<key>/<application name>.ini. Until this is
    // called the profile lives under the application name alone.
    void setProfileKey(const QString& key, int recentFileCount = 4);
    Profile& profile();

    // The folder of the program file with a trailing "/"; empty when it cannot be read.
    static QString programFolder();

    // The main frame; the application owns it from here on (it is deleted after the
    // event loop, before exitInstance()).
    void setMainFrame(MainFrameBase* frame);
    MainFrameBase* mainFrame() const;

protected:
    // The start steps; false ends the program.
    virtual bool initInstance() { return true; }
    // The end steps; the result becomes the program's exit code.
    virtual int exitInstance() { return 0; }

private:
    std::unique_ptr<Profile> m_profile;
    QPointer<MainFrameBase> m_mainFrame;
};

} // namespace Frame
