#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BZCloudManager;

// Remembers the attributes to set on files that are about to be uploaded, keyed by the
// workspace and the file's future remote path, and sets them once the upload is reported.
class BFileAttributeUpdateHelper : public QObject {
    Q_OBJECT
public:
    explicit BFileAttributeUpdateHelper(BZCloudManager* manager);

    static QString generateUploadedFileKey(const QString& workspaceId, const QString& remotePath);

public slots:
    void slotFileUploaded(const QString& workspaceId, const QString& remotePath);

signals:
    void addAttributesByPathFinished(const QString& workspaceId, const QString& remotePath,
                                     const QMap<QString, QString>& attributes);

private:
    QPointer<BZCloudManager> mManager;
    QMap<QString, QMap<QString, QString>> mPendingAttributes;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
