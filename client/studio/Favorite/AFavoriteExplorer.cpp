/*
 * Builds the favourites page by hand and then passes the work to an AFavoriteExplorerManager
 * created in init. The page is a tool bar with remove, download and share buttons, a refresh
 * button and two checkable view-mode buttons, above a row that holds the list view and the detail
 * view. The constructor must run setupForm before init, because init gives icons to the buttons
 * setupForm creates and connects them, and the manager's constructor reaches both views through
 * the getters. Button clicks go to this page's slots, which forward to the manager when there is
 * one. The manager calls back the enable, update and notify methods here to change button state
 * and to emit the page's signals.
 */
#include "Favorite/AFavoriteExplorer.h"

#include "Favorite/AFavoriteExplorerManager.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZFavoriteViews.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// Builds one icon from two images in the favourites image folder, the first for the normal state
// and the second for a disabled button, both for the Off state and at every size.
QIcon favoriteIcon(const char* normal, const char* disabled)
{
    const QString folder = QStringLiteral(":/TRVStudio/Resources/Images/Main/Favorite/");
    QIcon icon;
    icon.addFile(folder + QLatin1String(normal), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(folder + QLatin1String(disabled), QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

// Makes a fixed 22 by 22 button parented to the given widget, with the given object name and tool
// tip and no text.
QPushButton* smallButton(QWidget* parent, const char* name, const QString& toolTip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(22, 22);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

AFavoriteExplorer::AFavoriteExplorer(ACloudWorld* world, QWidget* topWindow, QWidget* parent)
    : QWidget(parent), mWorld(world), mTopWindow(topWindow)
{
    setupForm();
    init();
}

// The manager is created with no Qt parent, so the page deletes it itself; the buttons and views
// are children of the page and go with it.
AFavoriteExplorer::~AFavoriteExplorer()
{
    delete mManager;
}

void AFavoriteExplorer::setupForm()
{
    // Only an unnamed widget gets the default object name.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AFavoriteExplorer"));
    resize(668, 542);
    setWindowTitle(QStringLiteral("AFavoriteExplorer"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(10);
    // The left, top and right margins are fixed at 10; the bottom one follows the current style's
    // layout margin.
    const int bottom = style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
    verticalLayout->setContentsMargins(10, 10, 10, bottom);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);

    mDeleteButton = new ZButton(QString::fromUtf8("取消收藏"), this);
    mDeleteButton->setObjectName(QStringLiteral("deleteFavoriteButton"));
    mDeleteButton->setFixedSize(110, 30);
    mDownloadButton = new ZButton(QString::fromUtf8("下载"), this);
    mDownloadButton->setObjectName(QStringLiteral("downloadFavoriteButton"));
    mDownloadButton->setFixedSize(90, 30);
    mShareButton = new ZButton(QString::fromUtf8("分享"), this);
    mShareButton->setObjectName(QStringLiteral("shareFavoriteButton"));
    mShareButton->setFixedSize(90, 30);
    mRefreshButton = smallButton(this, "refreshButton", QString::fromUtf8("刷新"));
    mListModeButton = smallButton(this, "listModeButton", QString::fromUtf8("列表浏览"));
    // The two mode buttons start in the icon-mode state; setContentViewMode keeps them opposite to
    // each other afterwards.
    mListModeButton->setCheckable(true);
    mListModeButton->setChecked(false);
    mIconModeButton = smallButton(this, "iconModeButton", QString::fromUtf8("缩略图浏览"));
    mIconModeButton->setCheckable(true);
    mIconModeButton->setChecked(true);

    horizontalLayout->addWidget(mDeleteButton);
    // Fixed 10-pixel gaps separate the three action buttons; the expanding spacer pushes refresh
    // and the mode buttons to the right edge, with a 5-pixel gap before the mode pair.
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout->addWidget(mDownloadButton);
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout->addWidget(mShareButton);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(mRefreshButton);
    horizontalLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout->addWidget(mListModeButton);
    horizontalLayout->addWidget(mIconModeButton);
    verticalLayout->addLayout(horizontalLayout);

    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->setSpacing(0);
    mListView = new ZFavoriteListView(this);
    mListView->setObjectName(QStringLiteral("favoriteListView"));
    mDetailView = new ZFavoriteDetailView(this);
    mDetailView->setObjectName(QStringLiteral("favoriteDetailView"));
    // Both views sit in one row; setContentViewMode shows only one of them at a time.
    horizontalLayout2->addWidget(mListView);
    horizontalLayout2->addWidget(mDetailView);
    verticalLayout->addLayout(horizontalLayout2);
}

void AFavoriteExplorer::init()
{
    // Created after setupForm because the manager's constructor sets the model on both views and
    // connects their signals.
    mManager = new AFavoriteExplorerManager(this, nullptr);

    mDeleteButton->setIcon(favoriteIcon("icon_favoriteRemove.png", "icon_favoriteRemove_disable.png"));
    mDownloadButton->setIcon(favoriteIcon("icon_download.png", "icon_download_disable.png"));
    mShareButton->setIcon(favoriteIcon("icon_share.png", "icon_share_disable.png"));
    // Nothing is selected yet, so remove starts disabled and download and share start hidden; the
    // manager's selection handler changes them as the selection changes.
    mDeleteButton->setEnabled(false);
    mDownloadButton->setVisible(false);
    mShareButton->setVisible(false);

    // These are string-based connections: a slot name that matches no declared slot only produces
    // a run-time warning.
    connect(mRefreshButton, SIGNAL(clicked()), this, SLOT(slotRefreshFavorites()));
    connect(mListModeButton, SIGNAL(clicked()), this, SLOT(slotSwitchContentViewMode()));
    connect(mIconModeButton, SIGNAL(clicked()), this, SLOT(slotSwitchContentViewMode()));
    connect(mDeleteButton, SIGNAL(clicked()), this, SLOT(slotDeleteSelections()));
    connect(mDownloadButton, SIGNAL(clicked()), this, SLOT(slotDownloadSelections()));
    connect(mShareButton, SIGNAL(clicked()), this, SLOT(slotShareSelections()));
}

// The list view is the one shown in icon mode and the detail view in list mode. Both mode buttons
// get their check state set again, because a click on a checkable button flips its own state
// before this runs.
void AFavoriteExplorer::setContentViewMode(bool iconMode)
{
    mIconModeButton->setChecked(iconMode);
    mListModeButton->setChecked(!iconMode);
    mListView->setVisible(iconMode);
    mDetailView->setVisible(!iconMode);
}

void AFavoriteExplorer::refreshFavorites()
{
    if (mManager)
        mManager->refreshFavorites();
}

QList<TRVModel::MWeakFile> AFavoriteExplorer::getSelectedFiles() const
{
    // Only files whose object still exists are returned; weak references that no longer resolve
    // are dropped, and with no manager the list is empty.
    QList<TRVModel::MWeakFile> live;
    if (!mManager)
        return live;
    for (const TRVModel::MWeakFile& file : mManager->getSelectedFiles()) {
        if (file.toStrongRef())
            live.append(file);
    }
    return live;
}

void AFavoriteExplorer::enableRemoveFavoriteButton(bool enabled)
{
    if (mDeleteButton->isEnabled() != enabled)
        mDeleteButton->setEnabled(enabled);
}

void AFavoriteExplorer::updateButton(QPushButton* button, bool visible, bool enabled)
{
    if (button->isEnabled() != enabled)
        button->setEnabled(enabled);
    // isVisibleTo(parent) reads the button's own shown or hidden state even while the page is
    // hidden, whereas isVisible would report false for every button of a hidden page.
    if (button->isVisibleTo(button->parentWidget()) != visible)
        button->setVisible(visible);
}

void AFavoriteExplorer::updateDownloadFavoriteButton(bool visible, bool enabled)
{
    updateButton(mDownloadButton, visible, enabled);
}

void AFavoriteExplorer::updateShareFavoriteButton(bool visible, bool enabled)
{
    updateButton(mShareButton, visible, enabled);
}

void AFavoriteExplorer::notifyFileNumberChanged(int count)
{
    emit fileNumberChanged(count);
}

void AFavoriteExplorer::emitRequestGotoFolder(const QString& workspaceId, const QString& folderId, bool byPath,
                                              const QString& fileIdToSelect)
{
    emit requestGotoFolder(workspaceId, folderId, byPath, fileIdToSelect);
}

void AFavoriteExplorer::slotSwitchContentViewMode()
{
    // Asks for the opposite of the current mode instead of changing it: if the list view is shown
    // (icon mode) the request is for list mode, and the other way round, so either mode button
    // sends the same toggle.
    emit requestChangeContentViewMode(!mListView->isVisibleTo(this));
}

void AFavoriteExplorer::slotDeleteSelections()
{
    // Each action slot does nothing when there is no manager.
    if (mManager)
        mManager->slotDeleteSelections();
}

void AFavoriteExplorer::slotDownloadSelections()
{
    if (mManager)
        mManager->slotDownloadSelections();
}

void AFavoriteExplorer::slotShareSelections()
{
    if (mManager)
        mManager->slotShareSelections();
}

void AFavoriteExplorer::slotRefreshFavorites()
{
    refreshFavorites();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
