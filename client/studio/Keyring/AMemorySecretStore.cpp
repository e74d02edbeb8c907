/*
 * Keeps secrets in a QMap. While it is marked unavailable, writes return false and change nothing,
 * and reads return empty with ok false. An empty secret removes the key.
 */
#include "Keyring/AMemorySecretStore.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

bool AMemorySecretStore::write(const QString& key, const QString& secret)
{
    if (!mAvailable)
        return false;
    if (secret.isEmpty())
        mSecrets.remove(key);
    else
        mSecrets.insert(key, secret);
    return true;
}

QString AMemorySecretStore::read(const QString& key, bool* ok)
{
    if (ok)
        *ok = mAvailable;
    // An absent key gives an empty string with ok still true.
    return mAvailable ? mSecrets.value(key) : QString();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
