#pragma once

#include <QColor>
#include <QString>

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspaceQuota;
}
namespace TRVStudio {

// The storage bar of a workspace as the switcher's button and rows draw it: the used
// part's width within the 170-pixel bar, its colour by how full the storage is, and the
// "used/quota" label.
struct WorkspaceQuotaBar {
    static const int BAR_WIDTH = 170;
    static const int BAR_HEIGHT = 5;

    int usedWidth = 0;
    QColor color;
    QString label;

    static WorkspaceQuotaBar of(const TRVModel::MWorkspaceQuota& quota);
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
