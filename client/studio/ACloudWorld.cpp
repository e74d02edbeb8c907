#include "ACloudWorld.h"

#include "BZCloudManager.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

bool ACloudWorld::mDefaultStyleEnabled = true;

ACloudWorld::ACloudWorld(QObject* parent) : QObject(parent) { init(); }
ACloudWorld::~ACloudWorld() { delete mCloudManager; }
void ACloudWorld::init() { mCloudManager = new TRVController::BZCloudManager(); }
TRVController::BZCloudManager* ACloudWorld::getZCloudManager() const { return mCloudManager; }
void ACloudWorld::login(const QString&, const QString&) {}
void ACloudWorld::initLoginInfo(const QString&, const QString&) {}
void ACloudWorld::logout() {}
void ACloudWorld::jumpLinkByToken(const QString&) {}
void ACloudWorld::setDataLocation(const QString&) {}
void ACloudWorld::setFilePropertySettingHelper(AFilePropertySettingHelperBase* helper) { mFilePropertySettingHelper = helper; }
AFilePropertySettingHelperBase* ACloudWorld::getFilePropertySettingHelper() const { return mFilePropertySettingHelper; }
void ACloudWorld::setDefaultStyleEnabled(bool enabled) { mDefaultStyleEnabled = enabled; }
bool ACloudWorld::isDefaultStyleEnabled() { return mDefaultStyleEnabled; }
void ACloudWorld::slotLoginFinished(int) {}
void ACloudWorld::slotQueryAllWorkspacesFinished(bool) {}
void ACloudWorld::slotQueryTargetLoginTokenFinished(bool, QString, QString) {}
void ACloudWorld::slotQueryUserInfoFinished(bool) {}
void ACloudWorld::finishLogin(int) {}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
