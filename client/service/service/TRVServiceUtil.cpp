#include "TRVServiceUtil.h"

#include "HttpsClient.h"

namespace Brevik {
namespace Pav {
namespace TRVService {

void TRVServiceUtil::CancelUnfinishedRequests()
{
    TRVCore::HttpsClient::cancel();
}

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
