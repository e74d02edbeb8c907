#pragma once

#include "BQueryHandlers.h"

namespace Brevik {
namespace Pav {
namespace TRVController {

// The meta data of one file asked for together with its ancestors: besides the file, the
// reply's "path" list (root first, the file last) becomes the file's remote path.
class BQueryFileMetaWithPathHandler : public BQueryFileMetaHandler {
public:
    using BQueryFileMetaHandler::BQueryFileMetaHandler;

    // The names of the folders between the workspace root and the file, joined by "/";
    // empty for a file directly in the root. False when the file carries no remote path.
    static bool parentNamesPath(const MFile& file, QString* path);

protected:
    void parseReply() override;
};

} // namespace TRVController
} // namespace Pav
} // namespace Brevik
