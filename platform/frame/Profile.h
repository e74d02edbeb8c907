#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace Frame {

// The program's settings file in the user's XDG config folder
// (<config>/<key>/<program>.ini), with the list of recently used files.
class Profile
{
public:
    // The file of program `program` under folder `key` of the user's config folder.
    Profile(const QString& key, const QString& program, int recentFileCount = 4);
    ~Profile();

    QString fileName() const;

    int readInt(const QString& key, int defaultValue) const;
    void writeInt(const QString& key, int value);
    QString readString(const QString& key, const QString& defaultValue = QString()) const;
    void writeString(const QString& key, const QString& value);

    // Most recent first, at most recentFileCount() entries, no repeats.
    QStringList recentFiles() const { return m_recent; }
    int recentFileCount() const { return m_recentCount; }
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);

    // Writes pending changes to the file; false when it cannot be written.
    bool sync();

    QSettings& settings() { return *m_settings; }

private:
    void loadRecentFiles();
    void saveRecentFiles();

    std::unique_ptr<QSettings> m_settings;
    int m_recentCount;
    QStringList m_recent;
};

} // namespace Frame
