#include "Keyring/AKeychainSecretStore.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

AKeychainSecretStore::AKeychainSecretStore(const QString& service)
    : mService(service)
{
}

bool AKeychainSecretStore::write(const QString&, const QString&)
{
    return false;
}

QString AKeychainSecretStore::read(const QString&, bool* ok)
{
    if (ok)
        *ok = false;
    return QString();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
