#pragma once

#include "IDesktopPlatform.h"

#include <QStringList>

namespace Brevik {
namespace Pav {
namespace Platform {

// The freedesktop.org answers: file types through the shared MIME database and
// `xdg-mime`, held files through a write lease.
class LinuxDesktopPlatform : public IDesktopPlatform
{
public:
    LinuxDesktopPlatform() = default;

    bool hasAssociatedApplication(const QString& fileType) const override;
    FileHold fileHold(const QString& path) const override;

    // The MIME types whose default program would open a file of this type: the type
    // itself, then the types it derives from. Empty when the extension is unknown.
    static QStringList candidateMimeTypes(const QString& fileType);

private:
    static QString defaultApplicationFor(const QString& mimeType);
};

} // namespace Platform
} // namespace Pav
} // namespace Brevik
