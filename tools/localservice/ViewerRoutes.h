#pragma once

// The viewer's requests to the local service: the markups of a file (list, screenshot,
// new, delete), the file's revision in its meta data, and the launch file's view chain
// (view token, data bag, manifest). Their state lives in ServiceState; the service's
// lock is held around every call.

#include "HttpText.h"
#include "LocalService.h"
#include "Reply.h"

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvela {
namespace localservice {

class ServiceState;
struct UserRecord;

namespace viewer {

struct Request {
    std::string method;
    std::string path;                          // decoded path as sent, a final "/" kept
    const std::vector<std::string>* segments = nullptr;   // decoded path segments
    const http::Items* query = nullptr;
    const std::string* body = nullptr;
    UserRecord* user = nullptr;                // the bearer's user; null without a valid token
    std::string uploadFileName;                // an upload: the name it stores the content under
};

// The view-token, markup, data-bag and manifest addresses.
bool isViewerAddress(const std::vector<std::string>& segments);
Reply route(ServiceState& state, const Request& request, const std::function<void()>& persist);

// Around the file-by-id routes: an upload's new content counts as the file's next
// revision, and a file's "?meta" answer gains "meta": {"revisionNumber": N}.
Reply aroundFileRoute(ServiceState& state, const Request& request, const std::function<Reply()>& fileRoute,
                      const std::function<void()>& persist);

// The tests' view.
std::string addMarkup(ServiceState& state, const MarkupInfo& markup);
std::vector<MarkupInfo> markupsOf(ServiceState& state, const std::string& fileId);
bool setFileViews(ServiceState& state, const std::string& fileId,
                  const std::vector<std::pair<std::string, std::string>>& views);

// The sample markups and views of a seeded state.
bool seedViewerSample(ServiceState& state, QString* error);

} // namespace viewer
} // namespace localservice
} // namespace corvela
