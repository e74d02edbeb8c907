#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVController {

class BReplyHandlerBase;

// The names path ("plans/2026") of the folders that uploads are addressed to by id, for
// showing where an upload goes as the user knows it. Names come from the caller that
// knows the folder, else from the service, asked once per id.
class BUploadFolderNames : public QObject {
    Q_OBJECT
public:
    explicit BUploadFolderNames(QObject* parent = nullptr);

    void setAccessToken(const QString& accessToken) { mAccessToken = accessToken; }
    void remember(const QString& folderId, const QString& namesPath);
    // True with the names when they are known; otherwise the service is asked (once per
    // id, with a token) and namesFound follows its answer.
    bool namesOf(const QString& folderId, QString* namesPath);

    void onFolderPathFinished(BReplyHandlerBase* handler);

signals:
    void namesFound(const QString& folderId);

private:
    QString mAccessToken;
    QHash<QString, QString> mNames;
    QSet<QString> mAsked;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
