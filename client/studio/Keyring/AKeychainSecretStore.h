#pragma once

#include "Keyring/ASecretStore.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The desktop's Secret Service through QtKeychain, under one service name. Never falls
// back to a file in the clear. Each call waits for its job in a nested event loop bounded
// by the controller's wait limit.
class AKeychainSecretStore : public ASecretStore
{
public:
    explicit AKeychainSecretStore(const QString& service = QStringLiteral("TRVDesktop"));

    bool write(const QString& key, const QString& secret) override;
    QString read(const QString& key, bool* ok = nullptr) override;

private:
    QString mService;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
