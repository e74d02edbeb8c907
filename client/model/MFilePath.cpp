/*
 * Builds a file's ancestor list from a reply array of id and name objects. Non-objects are skipped
 * and the whole list is replaced, so an empty array clears it.
 */
#include "MFilePath.h"

#include <QJsonObject>

namespace Brevik {
namespace Pav {
namespace TRVModel {

void MFilePath::fromJson(const QJsonArray& array, MFilePath& path)
{
    QList<PathItem> items;
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        items.append({object.value(QLatin1String("id")).toString(), object.value(QLatin1String("name")).toString()});
    }
    path.m_path = items;
}

} // namespace TRVModel
} // namespace Pav
} // namespace Brevik
