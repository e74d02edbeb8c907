#pragma once

#include "MFile.h"

#include <QList>
#include <QMimeData>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The clipboard record of a copy or cut in the file list. It names the copied files and
// their folder by weak pointers and carries no serialised data: it lists no format, so
// other programs see an empty clipboard, and inside this process the clipboard hands the
// same object back, which the paste recognises by its class. Files gone by the time of
// the paste no longer take part.
class AFileListMimeData : public QMimeData
{
    Q_OBJECT
public:
    static const QString FormatName;

    AFileListMimeData(const QString& workspaceId, const TRVModel::MWeakFile& parentFolder,
                      const QList<TRVModel::MWeakFile>& files, bool move);
    ~AFileListMimeData() override;

    const QString& getWorkspaceId() const { return mWorkspaceId; }
    const TRVModel::MWeakFile& getParentFolder() const { return mParentFolder; }
    const QList<TRVModel::MWeakFile>& getFiles() const { return mFiles; }
    bool isMove() const { return mMove; }

    // True for the record's own format name only.
    bool hasFormat(const QString& mimeType) const override;

private:
    QString mWorkspaceId;
    TRVModel::MWeakFile mParentFolder;
    QList<TRVModel::MWeakFile> mFiles;
    bool mMove = false;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
