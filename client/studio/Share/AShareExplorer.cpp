/*
 * Widget with a toolbar holding a remove-share button above a share detail view. The constructor
 * builds the form before calling init, because init sets the icon on the button that setupForm
 * creates and connects it. Refreshing and deleting are forwarded to an AShareExplorerManager that
 * init creates and the destructor deletes. The button starts disabled and is switched through
 * setRemoveShareButtonEnabled.
 */
#include "Share/AShareExplorer.h"

#include "Share/AShareExplorerManager.h"
#include "Share/ZShareDetailView.h"
#include "Widgets/ZButtons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

AShareExplorer::AShareExplorer(ACloudWorld* world, QWidget* topWindow, QWidget* parent)
    : QWidget(parent), mWorld(world), mTopWindow(topWindow)
{
    setupForm();
    init();
}

AShareExplorer::~AShareExplorer()
{
    // Deletes the manager that init created; the constructor always runs init, so it is set by
    // now.
    delete mManager;
}

void AShareExplorer::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AShareExplorer"));
    resize(839, 648);
    setWindowTitle(QStringLiteral("AShareExplorer"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(10, 0, 10, 0);

    auto* toolBarContainer = new QWidget(this);
    toolBarContainer->setObjectName(QStringLiteral("toolBarContainer"));
    // Equal minimum and maximum fix the toolbar at 50 px high; 16777215 is Qt's widget size limit,
    // so the width stays free.
    toolBarContainer->setMinimumSize(0, 50);
    toolBarContainer->setMaximumSize(16777215, 50);
    auto* horizontalLayout_7 = new QHBoxLayout(toolBarContainer);
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(10);
    const QMargins margins = horizontalLayout_7->contentsMargins();
    // Keeps the default top and bottom margins but zeroes left and right, so the button lines up
    // with the outer 10 px margins.
    horizontalLayout_7->setContentsMargins(0, margins.top(), 0, margins.bottom());
    mDeleteShareButton = new ZButton(QString::fromUtf8("取消分享"), toolBarContainer);
    mDeleteShareButton->setObjectName(QStringLiteral("deleteShareButton"));
    mDeleteShareButton->setFixedSize(110, 30);
    mDeleteShareButton->setIconSize(QSize(22, 22));
    horizontalLayout_7->addWidget(mDeleteShareButton);
    // The expanding spacer pushes the button to the left end of the toolbar.
    horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(toolBarContainer);

    mShareDetailView = new ZShareDetailView(this);
    mShareDetailView->setObjectName(QStringLiteral("shareDetailView"));
    verticalLayout->addWidget(mShareDetailView);
}

void AShareExplorer::init()
{
    mManager = new AShareExplorerManager(this, nullptr);
    QIcon icon;
    icon.addFile(QStringLiteral(":/TRVStudio/Resources/Images/Main/Share/icon_shareRemove.png"), QSize(),
                 QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/TRVStudio/Resources/Images/Main/Share/icon_shareRemove_disable.png"), QSize(),
                 QIcon::Disabled, QIcon::Off);
    mDeleteShareButton->setIcon(icon);
    // Stays disabled, showing the disabled icon, until setRemoveShareButtonEnabled(true) is
    // called.
    mDeleteShareButton->setEnabled(false);
    // String-based connect is checked only at run time: slotDeleteSelections must stay declared as
    // a slot, or the connection fails with a warning and clicks do nothing.
    connect(mDeleteShareButton, SIGNAL(clicked()), this, SLOT(slotDeleteSelections()));
}

void AShareExplorer::refreshShareLinks()
{
    mManager->refreshShareLinks();
}

void AShareExplorer::setRemoveShareButtonEnabled(bool enabled)
{
    if (mDeleteShareButton->isEnabled() != enabled)
        mDeleteShareButton->setEnabled(enabled);
}

void AShareExplorer::slotDeleteSelections()
{
    mManager->deleteSelections();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
