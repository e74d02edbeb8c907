#pragma once

#include <QString>

class QWidget;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// What the user sees while a file changed in another program goes back to the cloud.
class AModifiedFileNotices
{
public:
    AModifiedFileNotices() = delete;

    // A fading notice over the top window: the file is being uploaded back.
    static void showUploadStarted(const QString& fileName, QWidget* topWindow);

    // The upload back failed: asks whether to show the cached copy, and shows it in the
    // file manager when the user agrees. Runs a modal dialog.
    static void askShowFailedUpload(const QString& localPath, QWidget* topWindow);
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
