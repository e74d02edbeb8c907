#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {

// The ancestors of a file, in the order the service lists them.
class MFilePath
{
public:
    struct PathItem {
        QString id;
        QString name;
    };

    MFilePath() = default;

    QList<PathItem> getPath() const { return m_path; }
    void setPath(const QList<PathItem>& path) { m_path = path; }

    // Replaces the list from an array of objects with "id" and "name"; elements that
    // are no objects are skipped.
    static void fromJson(const QJsonArray& array, MFilePath& path);

private:
    QList<PathItem> m_path;
};

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
