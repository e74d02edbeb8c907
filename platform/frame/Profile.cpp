#include "Profile.h"

#include <QDir>
#include <QStandardPaths>

namespace Frame {

namespace {

const char* const settingsGroup = "Settings";
const char* const recentGroup = "Recent File List";

QString profilePath(const QString& key, const QString& program)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!key.isEmpty())
        folder += QLatin1Char('/') + key;
    return folder + QLatin1Char('/') + (program.isEmpty() ? QStringLiteral("program") : program)
        + QStringLiteral(".ini");
}

} // namespace

Profile::Profile(const QString& key, const QString& program, int recentFileCount)
    : m_settings(std::make_unique<QSettings>(profilePath(key, program), QSettings::IniFormat))
    , m_recentCount(qMax(0, recentFileCount))
{
    m_settings->setIniCodec("UTF-8");
    loadRecentFiles();
}

Profile::~Profile()
{
    m_settings->sync();
}

QString Profile::fileName() const
{
    return m_settings->fileName();
}

int Profile::readInt(const QString& key, int defaultValue) const
{
    bool ok = false;
    const int value = m_settings->value(QLatin1String(settingsGroup) + QLatin1Char('/') + key).toInt(&ok);
    return ok ? value : defaultValue;
}

void Profile::writeInt(const QString& key, int value)
{
    m_settings->setValue(QLatin1String(settingsGroup) + QLatin1Char('/') + key, value);
}

QString Profile::readString(const QString& key, const QString& defaultValue) const
{
    return m_settings->value(QLatin1String(settingsGroup) + QLatin1Char('/') + key, defaultValue).toString();
}

void Profile::writeString(const QString& key, const QString& value)
{
    m_settings->setValue(QLatin1String(settingsGroup) + QLatin1Char('/') + key, value);
}

void Profile::addRecentFile(const QString& path)
{
    if (path.isEmpty() || m_recentCount == 0)
        return;
    const QString clean = QDir::cleanPath(path);
    m_recent.removeAll(clean);
    m_recent.prepend(clean);
    while (m_recent.size() > m_recentCount)
        m_recent.removeLast();
    saveRecentFiles();
}

void Profile::removeRecentFile(const QString& path)
{
    if (m_recent.removeAll(QDir::cleanPath(path)) > 0)
        saveRecentFiles();
}

bool Profile::sync()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

void Profile::loadRecentFiles()
{
    m_recent.clear();
    m_settings->beginGroup(QLatin1String(recentGroup));
    for (int i = 1; i <= m_recentCount; ++i) {
        const QString path = m_settings->value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty() && !m_recent.contains(path))
            m_recent.append(path);
    }
    m_settings->endGroup();
}

void Profile::saveRecentFiles()
{
    m_settings->remove(QLatin1String(recentGroup));
    m_settings->beginGroup(QLatin1String(recentGroup));
    for (int i = 0; i < m_recent.size(); ++i)
        m_settings->setValue(QStringLiteral("File%1").arg(i + 1), m_recent.at(i));
    m_settings->endGroup();
}

} // namespace Frame
