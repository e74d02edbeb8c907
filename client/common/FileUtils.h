#pragma once

#include <QString>
#include <QtGlobal>

namespace Brevik {
namespace Pav {
namespace TRVCommon {

// Local paths and files. Paths use "/" as separator; the functions that format their
// input also accept backslashes.
class FileUtils
{
public:
    FileUtils() = delete;

    // "/" separators and no trailing "/" (the file-system root itself stays "/").
    static QString formatPath(const QString& path);
    static QString concat(const QString& first, const QString& second);
    static QString getFileName(const QString& path);
    static QString getParentFolderPath(const QString& path);
    static QString getFileExtension(const QString& name, bool withDot);

    // The name itself when free in the folder, else the first free of name(1) ...
    // name(999) (the number goes before the last "."); empty when all are taken.
    static QString generateUniqueName(const QString& folder, const QString& name);

    // Copies a file into a folder (created when missing). Without overwrite a taken
    // name gives way to a unique one; with overwrite the target is replaced only once
    // the copy is complete. Returns the name used, or empty on failure.
    static QString copyFile(const QString& sourceFolder, const QString& sourceName, const QString& targetFolder,
                            const QString& targetName, bool overwrite);

    // Removes a file, a symbolic link (never what it points to) or a folder tree.
    static bool deleteFileOrDir(const QString& path);
    static void removeFilesInDir(const QString& folder);
    static qint64 getFileSizeInDir(const QString& folder);
    static QString removeContinuousSpacesInFileName(const QString& name);

    // fileType is an extension with its dot, e.g. ".pdf".
    static bool hasAssociatedApplication(const QString& fileType);
    static bool isOpenedByOtherApplication(const QString& path);
};

} // namespace TRVCommon
} // namespace Pav
} // namespace Brevik
