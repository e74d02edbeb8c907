#pragma once

#include "MFile.h"

#include <QList>

class QWidget;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

class ACloudWorld;

// The open, download, share and preview operations that the file lists share. Each asks
// the user where needed, hands the work to the world's cloud manager and returns; the
// results arrive later as the cloud manager's signals. A missing world, parent, cloud
// manager or file ends an operation silently. GUI thread only.
class AFileOperationHelper
{
public:
    AFileOperationHelper() = delete;

    // Asks for a share link on the live files of the list in the active workspace.
    static void createShareLink(ACloudWorld* world, const QList<TRVModel::MWeakFile>& files);

    // One live file: asks for a target file name; otherwise asks for a target folder.
    // The downloads go through the transfer queue.
    static void downloadFiles(ACloudWorld* world, QWidget* parent, const QList<TRVModel::MWeakFile>& files);

    // Drawings and files the desktop has a program for go to the open manager; for other
    // types the user is asked whether to download the file instead.
    static void openFile(ACloudWorld* world, QWidget* parent, TRVModel::MWeakFile file);

    // Opens the web client's preview of a file in the browser, signed in.
    static void previewFile(ACloudWorld* world, TRVModel::MWeakFile file);
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
