/*
 * Builds the drop-down's widgets in code: the list view above a bottom row holding the create
 * link, the refresh button, a stretch and the all-workspaces link. Both links point at pages on
 * the collaboration host, and the getters hand these widgets to whoever wires up their signals.
 */
#include "ZWorkspaceContainer.h"

#include "ZWorkspaceListView.h"
#include "Widgets/ZLabels.h"

#include "ServiceConfig.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// Translates under the class's own context, so the texts share catalogue entries with a tr() call
// made in this class.
QString tr_(const char* text)
{
    return QCoreApplication::translate("ZWorkspaceContainer", text);
}

} // namespace

ZWorkspaceContainer::ZWorkspaceContainer(QWidget* parent)
    : ZPopupWidget(parent)
{
    setObjectName(QStringLiteral("ZWorkspaceContainer"));
    resize(400, 300);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(3);
    // The wider bottom margin keeps the link row off the popup's edge.
    verticalLayout->setContentsMargins(1, 1, 1, 6);

    mListView = new ZWorkspaceListView(this);
    mListView->setObjectName(QStringLiteral("workspaceListView"));
    verticalLayout->addWidget(mListView);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(10);
    horizontalLayout->setContentsMargins(15, 0, 15, 0);

    mCreateWsLabel = new ZLinkLabel(this);
    mCreateWsLabel->setObjectName(QStringLiteral("createWsLabel"));
    mCreateWsLabel->setText(tr_("新建项目空间"));
    horizontalLayout->addWidget(mCreateWsLabel);

    mRefreshWsButton = new QPushButton(this);
    mRefreshWsButton->setObjectName(QStringLiteral("refreshWsButton"));
    // A fixed size, because the button has no text to size it by.
    mRefreshWsButton->setFixedSize(14, 14);
    mRefreshWsButton->setToolTip(tr_("刷新"));
    mRefreshWsButton->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(mRefreshWsButton);

    // The expanding spacer pushes the all-workspaces link to the right edge while the create link
    // and refresh button stay on the left.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    mAllWsLabel = new ZLinkLabel(this);
    mAllWsLabel->setObjectName(QStringLiteral("allWsLabel"));
    mAllWsLabel->setText(tr_("全部空间列表"));
    horizontalLayout->addWidget(mAllWsLabel);

    verticalLayout->addLayout(horizontalLayout);

    // The pages live on the collaboration host.
    const QString host = ServiceConfig::baseUrl(ServiceConfig::Host::Collaboration);
    // The host comes from the service configuration, so both links follow whichever environment it
    // names.
    mAllWsLabel->setLink(host + QStringLiteral("/workspace/list"));
    mCreateWsLabel->setLink(host + QStringLiteral("/workspace/process/process_type/buy/ws_type/10006"));
    mAllWsLabel->setStyleInfo(QStringLiteral("#3F8CDF"), QStringLiteral("12px"));
    mCreateWsLabel->setStyleInfo(QStringLiteral("#3F8CDF"), QStringLiteral("12px"));
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
