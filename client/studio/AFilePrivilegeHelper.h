#pragma once

#include "MFile.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// Yes/no answers for the operations the file views offer, from the privilege words the
// service granted on each file. Every answer is false for a file that is gone.
class AFilePrivilegeHelper
{
public:
    AFilePrivilegeHelper() = default;
    // Managers derive from it and models hold it through this base.
    virtual ~AFilePrivilegeHelper();

    // Files only: a folder has no preview.
    virtual bool canPreview(const TRVModel::MWeakFile& file);
    virtual bool canDownload(const TRVModel::MWeakFile& file);
    virtual bool canDelete(const TRVModel::MWeakFile& file);
    // Whoever may download may share; the grant privilege is not consulted.
    virtual bool canShare(const TRVModel::MWeakFile& file);
    virtual bool canRename(const TRVModel::MWeakFile& file);
    // Asked of a folder: may new entries be created in it.
    virtual bool canCreate(const TRVModel::MWeakFile& file);

protected:
    AFilePrivilegeHelper(const AFilePrivilegeHelper&) = default;
    AFilePrivilegeHelper& operator=(const AFilePrivilegeHelper&) = default;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
