#pragma once

// One answer of a route of the local service: a body in memory, or a byte range of a
// file on disk. Shared by the service's own routes and the viewer's.

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvela {
namespace localservice {

constexpr const char* kJsonContentType = "application/json;charset=UTF-8";

inline std::string jsonText(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

struct Reply {
    int status = 200;
    std::string contentType = kJsonContentType;
    std::string body;
    std::shared_ptr<QFile> file;       // streamed from disk when set (opened while the state was locked)
    qint64 offset = 0;
    qint64 length = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    static Reply none()
    {
        Reply r;
        r.status = 0;
        return r;
    }
    static Reply json(const QJsonObject& o, int status = 200)
    {
        Reply r;
        r.status = status;
        r.body = jsonText(o);
        return r;
    }
    static Reply error(int status, const QString& message)
    {
        return json(QJsonObject{{"code", status}, {"message", message}}, status);
    }
    static Reply bytes(const QByteArray& data, const std::string& type)
    {
        Reply r;
        r.contentType = type;
        r.body = data.toStdString();
        return r;
    }
};

} // namespace localservice
} // namespace corvela
