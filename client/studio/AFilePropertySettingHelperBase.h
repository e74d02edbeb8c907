#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The id and name of the file or folder a property setter is asked about.
struct AFileRecord {
    QString id;
    QString name;
};

// A hook through which a host program decides how file attributes are shown, edited,
// set on uploads and whether a file may be deleted. The library holds at most one (in
// the world) and keeps its own behaviour when there is none; it ships no implementation.
class AFilePropertySettingHelperBase
{
public:
    AFilePropertySettingHelperBase() = default;
    AFilePropertySettingHelperBase(const AFilePropertySettingHelperBase&) = default;
    AFilePropertySettingHelperBase& operator=(const AFilePropertySettingHelperBase&) = default;
    // The world deletes the setter it holds through this interface.
    virtual ~AFilePropertySettingHelperBase();

    // Before files are uploaded into a folder whose attributes are shown: fills
    // attributesByPath (local path -> attributes) and answers true to have them set on the
    // uploaded files. attributeKeys are the folder's attribute keys in ascending order.
    virtual bool attributesForUploadedFiles(const AFileRecord& folder, const QStringList& attributeKeys,
                                            const QStringList& localPaths,
                                            QMap<QString, QMap<QString, QString>>& attributesByPath) = 0;

    // An attribute cell is about to be edited. True: the setter handled it, and a
    // non-empty output is stored on the file; false: the cell is edited in place.
    virtual bool editFileAttribute(const AFileRecord& file, const QMap<QString, QString>& attributes,
                                   const QString& key, QMap<QString, QString>& output) = 0;

    // Whether an attribute key met among a folder's children becomes a column.
    virtual bool isAttributeColumnShown(const AFileRecord& folder, const QString& key) = 0;

    // Reorders or trims the kept attribute keys in place.
    virtual void arrangeAttributeColumns(QStringList& keys) = 0;

    // Whether the file may be deleted; replaces the delete-privilege test. pathNames runs
    // from the top folder down to the file itself.
    virtual bool canDeleteFile(const AFileRecord& file, const QMap<QString, QString>& attributes,
                               const QStringList& pathNames) = 0;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
