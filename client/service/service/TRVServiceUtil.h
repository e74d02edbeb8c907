#pragma once

namespace Brevik {
namespace Pav {
namespace TRVService {

class TRVServiceUtil
{
public:
    // Ends every request in flight on every thread. Each handler still receives its
    // finished call, as an aborted reply (error OperationCanceledError).
    static void CancelUnfinishedRequests();
};

} // namespace TRVService
} // namespace Pav
} // namespace Brevik
