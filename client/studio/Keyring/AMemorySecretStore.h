#pragma once

#include "Keyring/ASecretStore.h"

#include <QMap>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A keyring held in memory, for tests; it can play an unreachable one.
class AMemorySecretStore : public ASecretStore
{
public:
    bool write(const QString& key, const QString& secret) override;
    QString read(const QString& key, bool* ok = nullptr) override;

    void setAvailable(bool available) { mAvailable = available; }
    const QMap<QString, QString>& secrets() const { return mSecrets; }

private:
    QMap<QString, QString> mSecrets;
    bool mAvailable = true;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
