#pragma once

#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// Where the client keeps a secret it must remember (the login password). The default
// store is the desktop's Secret Service; tests install an in-memory one.
class ASecretStore
{
public:
    virtual ~ASecretStore() = default;

    // Stores the secret under the key; an empty secret removes the key. False when the
    // store could not be reached or refused.
    virtual bool write(const QString& key, const QString& secret) = 0;

    // The secret under the key; empty when there is none or the store cannot be
    // reached (ok, when given, tells the two apart).
    virtual QString read(const QString& key, bool* ok = nullptr) = 0;

    // The store in use: the one installed, else the desktop keyring.
    static ASecretStore& instance();
    // Installs another store (not owned; it must outlive its use); nullptr restores the
    // desktop keyring.
    static void setInstance(ASecretStore* store);

protected:
    ASecretStore() = default;
    ASecretStore(const ASecretStore&) = default;
    ASecretStore& operator=(const ASecretStore&) = default;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
