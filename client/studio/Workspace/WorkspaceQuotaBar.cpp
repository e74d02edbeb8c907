/*
 * Turns a workspace's used and total storage into the bar's filled width, band colour and label.
 */
#include "WorkspaceQuotaBar.h"

#include "MWorkspaceQuota.h"
#include "Util/StringUtil.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

WorkspaceQuotaBar WorkspaceQuotaBar::of(const TRVModel::MWorkspaceQuota& quota)
{
    const qint64 used = quota.getStorageUsed();
    const qint64 total = quota.getStorageQuota();
    // Held in single precision, so that exactly 9/10 and 7/10 fall into the lower band.
    const float ratio = total > 0 ? static_cast<float>(static_cast<double>(used) / static_cast<double>(total)) : 0.0f;
    const double wide = static_cast<double>(ratio);

    WorkspaceQuotaBar bar;
    bar.usedWidth = static_cast<int>(BAR_WIDTH * ratio);
    // Bands from full to empty: 90% and above, 70% and above, then the rest.
    if (wide >= 0.9)
        bar.color = QColor(QStringLiteral("#FF9999"));
    else if (wide >= 0.7)
        bar.color = QColor(QStringLiteral("#FFDC73"));
    else
        bar.color = QColor(QStringLiteral("#73DCFF"));
    // Negative figures are shown as zero. The two sides are formatted with different arguments, so
    // used and quota can differ in precision.
    bar.label = Util::StringUtil::formatFileSize(static_cast<quint64>(qMax<qint64>(0, used)), 2, QString())
        + QLatin1Char('/')
        + Util::StringUtil::formatFileSize(static_cast<quint64>(qMax<qint64>(0, total)), 0, QStringLiteral("-"));
    return bar;
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
