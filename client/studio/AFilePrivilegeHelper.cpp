/*
 * Answers each per-file permission question by resolving the weak file and testing the privilege
 * the operation needs. The answer is false for a file that has gone.
 */
#include "AFilePrivilegeHelper.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFile;
using TRVModel::MWeakFile;

namespace {

// This is the shared test for the single-privilege answers: the file must still be alive and must
// hold the privilege.
bool aliveWith(const MWeakFile& file, MFile::Privilege privilege)
{
    const QSharedPointer<MFile> strong = file.toStrongRef();
    return strong && strong->hasPrivilege(privilege);
}

} // namespace

AFilePrivilegeHelper::~AFilePrivilegeHelper() = default;

bool AFilePrivilegeHelper::canPreview(const MWeakFile& file)
{
    const QSharedPointer<MFile> strong = file.toStrongRef();
    // Folders are ruled out before the view privilege is tested.
    return strong && !strong->getIsFolder() && strong->hasPrivilege(MFile::PrivilegeView);
}

bool AFilePrivilegeHelper::canDownload(const MWeakFile& file)
{
    return aliveWith(file, MFile::PrivilegeDownload);
}

bool AFilePrivilegeHelper::canDelete(const MWeakFile& file)
{
    return aliveWith(file, MFile::PrivilegeDelete);
}

bool AFilePrivilegeHelper::canShare(const MWeakFile& file)
{
    // This tests the same privilege as canDownload, so the two answers always agree.
    return aliveWith(file, MFile::PrivilegeDownload);
}

bool AFilePrivilegeHelper::canRename(const MWeakFile& file)
{
    return aliveWith(file, MFile::PrivilegeUpdate);
}

bool AFilePrivilegeHelper::canCreate(const MWeakFile& file)
{
    return aliveWith(file, MFile::PrivilegeCreate);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
