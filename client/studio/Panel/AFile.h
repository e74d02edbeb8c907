#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A file as host programs see it: a copy of the values, detached from the file tree.
// Times are milliseconds since the epoch.
struct AFile
{
    QString id;
    QString name;
    qint64 size = 0;
    qint64 createTime = 0;
    qint64 updateTime = 0;
    bool isFolder = false;
};

using AFileList = QList<AFile>;

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik

Q_DECLARE_METATYPE(Brevik::Pav::TRVStudio::AFile)
