#include "FrameApplication.h"

#include "MainFrameBase.h"

#include <QDir>
#include <QFileInfo>

namespace Frame {

FrameApplication::FrameApplication(int& argc, char** argv) : QApplication(argc, argv) {}

FrameApplication::~FrameApplication()
{
    delete m_mainFrame.data();
}

FrameApplication* FrameApplication::instance()
{
    return qobject_cast<FrameApplication*>(QCoreApplication::instance());
}

int FrameApplication::run()
{
    if (initInstance())
        exec();
    delete m_mainFrame.data();
    return exitInstance();
}

void FrameApplication::setProfileKey(const QString& key, int recentFileCount)
{
    m_profile = std::make_unique<Profile>(key, applicationName(), recentFileCount);
}

Profile& FrameApplication::profile()
{
    if (!m_profile)
        m_profile = std::make_unique<Profile>(QString(), applicationName());
    return *m_profile;
}

QString FrameApplication::programFolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        return QString();
    return QDir::cleanPath(dir) + QLatin1Char('/');
}

void FrameApplication::setMainFrame(MainFrameBase* frame)
{
    m_mainFrame = frame;
}

MainFrameBase* FrameApplication::mainFrame() const
{
    return m_mainFrame.data();
}

} // namespace Frame
