# The settings store, the keyring behind it and the login root (relative to client/studio).
set(TRV_STUDIO_SETTINGS_SOURCES
    AConfiguration.h AConfiguration.cpp
    Keyring/ASecretStore.h Keyring/ASecretStore.cpp
    Keyring/AKeychainSecretStore.h Keyring/AKeychainSecretStore.cpp
    Keyring/AMemorySecretStore.h Keyring/AMemorySecretStore.cpp
    ACloudWorld.h ACloudWorld.cpp
)
find_package(Qt5Keychain REQUIRED)
