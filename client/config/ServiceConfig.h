#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QString>

namespace Brevik {
namespace Pav {
namespace ServiceConfig {

// Where the client finds the service. Each value comes from the environment first
// (TRV_*), then from section [Service] of "service.ini" beside the program (or in the
// fallback folder, see setIniFallbackFolder), then from
// the built-in default. Nothing is cached in this header: a test may change the
// environment before its first request and every library sees the change.
enum class Host { Account, Api, Collaboration, ModelView };

namespace detail {

inline QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// A second folder searched for "service.ini" after the program's own; a program that
// lives in a subfolder of another (the viewer) shares that one's configuration. The
// function-local static is one object for every library of the process.
inline QString& iniFallbackFolder()
{
    static QString folder;
    return folder;
}

inline QMutex& iniFallbackMutex()
{
    static QMutex mutex;
    return mutex;
}

inline QString iniValueIn(const QString& folder, const char* key)
{
    if (folder.isEmpty())
        return QString();
    const QString path = QDir(folder).filePath(QStringLiteral("service.ini"));
    if (!QFileInfo::exists(path))
        return QString();
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(QStringLiteral("Service/") + QLatin1String(key)).toString().trimmed();
}

inline QString iniValue(const char* key)
{
    const QString own = iniValueIn(programFolder(), key);
    if (!own.isEmpty())
        return own;
    QString fallback;
    {
        QMutexLocker lock(&iniFallbackMutex());
        fallback = iniFallbackFolder();
    }
    return iniValueIn(fallback, key);
}

inline QString lookup(const char* envName, const char* iniKey, const QString& fallback)
{
    const QByteArray env = qgetenv(envName);
    if (!env.isEmpty())
        return QString::fromUtf8(env).trimmed();
    const QString ini = iniValue(iniKey);
    return ini.isEmpty() ? fallback : ini;
}

struct HostKeys {
    const char* env;
    const char* ini;
    const char* fallback;
};

inline HostKeys keysOf(Host host)
{
    switch (host) {
    case Host::Account:
        return {"TRV_ACCOUNT_HOST", "AccountHost", "account.corvela.com"};
    case Host::Api:
        return {"TRV_API_HOST", "ApiHost", "api.corvela.com"};
    case Host::Collaboration:
        return {"TRV_COLLABORATION_HOST", "CollaborationHost", "www.corvela.com"};
    case Host::ModelView:
        break;
    }
    return {"TRV_MODELVIEW_HOST", "ModelViewHost", "model.corvela.com"};
}

} // namespace detail

// Where "service.ini" is looked for when the program's own folder has none or lacks a
// key; set once at start, before the first request. Empty: no second folder.
inline void setIniFallbackFolder(const QString& folder)
{
    QMutexLocker lock(&detail::iniFallbackMutex());
    detail::iniFallbackFolder() = folder;
}

// "host" or "host:port", never with a scheme.
inline QString hostName(Host host)
{
    const detail::HostKeys keys = detail::keysOf(host);
    QString value = detail::lookup(keys.env, keys.ini, QString::fromLatin1(keys.fallback));
    // A scheme or a trailing slash in the configuration would break every address
    // built from the host; the scheme is always https.
    if (value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        value.remove(0, 8);
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}

// "https://host[:port]", the prefix of every address of that host.
inline QString baseUrl(Host host)
{
    return QStringLiteral("https://") + hostName(host);
}

// Sets a host for this process, before its first request (tests, the demo).
inline void setHost(Host host, const QString& value)
{
    qputenv(detail::keysOf(host).env, value.toUtf8());
}

// A PEM file of certificates trusted besides the system's; empty when none.
inline QString caCertificatesFile()
{
    return detail::lookup("TRV_CA_CERTIFICATES", "CaCertificates", QString());
}

inline void setCaCertificatesFile(const QString& path)
{
    qputenv("TRV_CA_CERTIFICATES", path.toUtf8());
}

// The client credentials of the token request and the installation report.
// They are secrets of the deployment: never logged, never built in.
inline QByteArray clientKey()
{
    return detail::lookup("TRV_CLIENT_KEY", "ClientKey", QString()).toUtf8();
}

inline QByteArray clientSecret()
{
    return detail::lookup("TRV_CLIENT_SECRET", "ClientSecret", QString()).toUtf8();
}

inline void setClientCredentials(const QByteArray& key, const QByteArray& secret)
{
    qputenv("TRV_CLIENT_KEY", key);
    qputenv("TRV_CLIENT_SECRET", secret);
}

// The sales telephone number named in the renewal notice of an expired workspace;
// empty when the deployment gives none.
inline QString salesTelephone()
{
    return detail::lookup("TRV_SALES_TELEPHONE", "SalesTelephone", QString());
}

} // namespace ServiceConfig
} // namespace Pav
} // namespace Brevik
