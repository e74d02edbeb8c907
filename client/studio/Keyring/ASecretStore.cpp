/*
 * Picks the store that instance returns. A pointer set through setInstance, held in a
 * function-local static, comes first; otherwise one AKeychainSecretStore is created on first use.
 */
#include "Keyring/ASecretStore.h"

#include "Keyring/AKeychainSecretStore.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

ASecretStore*& installedStore()
{
    static ASecretStore* store = nullptr;
    return store;
}

} // namespace

ASecretStore& ASecretStore::instance()
{
    if (installedStore())
        return *installedStore();
    static AKeychainSecretStore keychain;
    return keychain;
}

void ASecretStore::setInstance(ASecretStore* store)
{
    installedStore() = store;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
