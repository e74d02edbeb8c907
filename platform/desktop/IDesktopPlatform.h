#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace Platform {

// What the client asks of the desktop it runs on. One implementation per platform;
// tests install a fake with setDesktopPlatform. Every operation may be called from any
// thread and must not depend on an event loop.
class IDesktopPlatform
{
public:
    // Whether some program other than the caller keeps a file open.
    enum class FileHold {
        Free,       // nobody else has the file open
        Held,       // another open descriptor exists
        Unreadable, // the file is missing or cannot be opened for reading
        Unknown     // the platform cannot tell (no permission for the test, unsupported file system)
    };

    virtual ~IDesktopPlatform() = default;

    // Whether the desktop names a program that opens files of this type.
    // fileType is an extension with its dot, e.g. ".txt".
    virtual bool hasAssociatedApplication(const QString& fileType) const = 0;

    virtual FileHold fileHold(const QString& path) const = 0;

protected:
    IDesktopPlatform() = default;
    IDesktopPlatform(const IDesktopPlatform&) = default;
    IDesktopPlatform& operator=(const IDesktopPlatform&) = default;
};

// The platform in use: the one installed by setDesktopPlatform, else the built-in one.
IDesktopPlatform& desktopPlatform();

// Installs another implementation (not owned; it must outlive its use). nullptr
// restores the built-in one.
void setDesktopPlatform(IDesktopPlatform* platform);

} // namespace Platform
} // namespace Pav
} // namespace Brevik
