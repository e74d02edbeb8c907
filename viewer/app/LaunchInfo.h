#pragma once

// The launch record: the eight arguments the client starts the viewer with, the
// constants of a new markup and what the service tells about the launch file.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

class CLaunchInfo {
public:
    CLaunchInfo() = default;
    CLaunchInfo(const CLaunchInfo&) = delete;
    CLaunchInfo& operator=(const CLaunchInfo&) = delete;

    // `arguments` as the program got them (index 0 the program); a missing argument
    // leaves its field empty. `token` is the access token main() settled on.
    void fill(const QStringList& arguments, const QString& token);

    // Argument 1 made absolute and cleaned ("/" separators); empty without one.
    static QString launchPath(const QString& argument);

    QString localPath;
    QString token;
    QString userId;
    QString userName;
    QString workspaceId;
    QString fileId;
    QString name;
    QString version;
    QString screenshotName;
    QString screenshotType;
    QString subjectType;
    QByteArray viewToken;
    QByteArray databagId;
    QHash<QString, QString> viewIdByName;
    QHash<QString, QString> nameByViewId;

    // The file revision; "-1" until the service told it. Request threads write it,
    // so it is read and written under a lock.
    QString rev() const;
    void setRev(const QString& rev);

private:
    mutable QMutex m_revLock;
    QString m_rev;
};
