/*
 * Builds the document panel in two steps. setupForm makes the tab column and an empty stack.
 * initContext, once it has a world, creates the three explorers in page order, the floating
 * transfer bar and all signal wiring. showPage keeps the checked tab and the stack index in step.
 * Login results enable the panel and logout disables it. The explorers' file counts and warnings
 * are forwarded as the panel's own signals.
 */
#include "Panel/ADocumentPanel.h"

#include "ACloudWorld.h"
#include "AConfiguration.h"
#include "BZCloudManager.h"
#include "Explorer/AFileExplorer.h"
#include "Favorite/AFavoriteExplorer.h"
#include "Share/AShareExplorer.h"
#include "Transfer/AFileTransferStatusBar.h"
#include "Widgets/ZMainTabButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// These values are used directly as stack indexes, which holds only because initContext adds the
// file, share and favourite explorers in this order.
enum Page { AllFilesPage = 0, SharePage = 1, FavoritePage = 2 };

// The plain image serves the Normal mode and the "_hover" image the Active (hovered) mode; both
// come from the same resource folder.
QIcon tabIcon(const char* name)
{
    const QString folder = QStringLiteral(":/TRVStudio/Resources/Images/Main/");
    QIcon icon;
    icon.addFile(folder + QLatin1String(name) + QStringLiteral(".png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(folder + QLatin1String(name) + QStringLiteral("_hover.png"), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

// All panel texts share the "ADocumentPanel" translation context; the source text is returned when
// there is no translation.
QString translated(const char* text)
{
    return QCoreApplication::translate("ADocumentPanel", text);
}

ZMainTabButton* makeTabButton(QWidget* parent, const char* name, const char* text)
{
    // The container becomes the button's parent and deletes it.
    auto* button = new ZMainTabButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedHeight(50);
    button->setCheckable(true);
    button->setText(translated(text));
    return button;
}

} // namespace

ADocumentPanel::ADocumentPanel(QWidget* parent)
    : QWidget(parent)
{
    // Without a world the explorer and bar pointers stay null, which is why the public methods
    // check them before use.
    setupForm();
}

ADocumentPanel::ADocumentPanel(ACloudWorld* world, QWidget* topWindow, QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    initContext(world, topWindow);
}

ADocumentPanel::~ADocumentPanel() = default;

void ADocumentPanel::setupForm()
{
    // A name set before construction is kept; connectSlotsByName matches slots against the object
    // names given here.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ADocumentPanel"));
    resize(908, 656);
    setWindowTitle(translated("ADocumentPanel"));

    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    mContentTabContainer = new QWidget(this);
    mContentTabContainer->setObjectName(QStringLiteral("contentTabContainer"));
    mContentTabContainer->setFixedWidth(120);
    auto* verticalLayout2 = new QVBoxLayout(mContentTabContainer);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);

    mAllTabButton = makeTabButton(mContentTabContainer, "allTabButton", "全部");
    mAllTabButton->setChecked(true);
    verticalLayout2->addWidget(mAllTabButton);
    mShareTabButton = makeTabButton(mContentTabContainer, "shareTabButton", "我的分享");
    verticalLayout2->addWidget(mShareTabButton);
    mFavoriteTabButton = makeTabButton(mContentTabContainer, "favoriteTabButton", "我的收藏");
    verticalLayout2->addWidget(mFavoriteTabButton);
    verticalLayout2->addItem(new QSpacerItem(20, 252, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addWidget(mContentTabContainer);

    mContentStackedWidget = new QStackedWidget(this);
    mContentStackedWidget->setObjectName(QStringLiteral("contentStackedWidget"));
    horizontalLayout->addWidget(mContentStackedWidget);

    // Connects any slot named on_<objectName>_<signal> to the child with that object name.
    QMetaObject::connectSlotsByName(this);
}

void ADocumentPanel::initContext(ACloudWorld* world, QWidget* topWindow)
{
    // The content is made once; a panel without a world stays an empty form.
    if (!world || mWorld)
        return;
    mWorld = world;
    mTopWindow = topWindow;

    // The panel is the parent of each explorer and deletes it.
    mFileExplorer = new AFileExplorer(mWorld, mTopWindow, this);
    mShareExplorer = new AShareExplorer(mWorld, mTopWindow, this);
    mFavoriteExplorer = new AFavoriteExplorer(mWorld, mTopWindow, this);
    mContentStackedWidget->addWidget(mFileExplorer);
    mContentStackedWidget->addWidget(mShareExplorer);
    mContentStackedWidget->addWidget(mFavoriteExplorer);

    // Only the file and favourite explorers start in icon mode; setContentViewMode never switches
    // the share explorer.
    mFileExplorer->setContentViewMode(true);
    mFavoriteExplorer->setContentViewMode(true);

    // The order matters: showPage inside initTabs needs the stack pages to exist, and
    // initTransferBar connects to mFileExplorer, which must already be created.
    initTabs();
    initTransferBar();
    connectExplorers();
}

void ADocumentPanel::initTabs()
{
    mAllTabButton->setIcon(tabIcon("icon_tabAll"));
    mShareTabButton->setIcon(tabIcon("icon_tabShare"));
    mFavoriteTabButton->setIcon(tabIcon("icon_tabFavorite"));
    connect(mAllTabButton, SIGNAL(clicked()), this, SLOT(slotAllFilesTabClicked()));
    connect(mShareTabButton, SIGNAL(clicked()), this, SLOT(slotShareTabClicked()));
    connect(mFavoriteTabButton, SIGNAL(clicked()), this, SLOT(slotFavoriteTabClicked()));
    showPage(AllFilesPage);
}

void ADocumentPanel::initTransferBar()
{
    TRVController::BZCloudManager* cloudManager = mWorld->getZCloudManager();
    // Without a cloud manager the bar gets a null transfer manager.
    mFileTransferStatusBar = new AFileTransferStatusBar(
        mTopWindow, cloudManager ? cloudManager->getFileTransferManager() : nullptr, this);
    // Over the stack, outside the layout: the panel places it.
    mFileTransferStatusBar->raise();
    // The first placement happens here; later placements follow the bar's resized signal and the
    // panel's resizeEvent.
    updateFileTransferBarPosition();

    connect(mFileTransferStatusBar, SIGNAL(resized()), this, SLOT(updateFileTransferBarPosition()));
    // Files dropped on the bar and upload requests from it both reach the same file-explorer slot.
    connect(mFileTransferStatusBar, SIGNAL(filesDropped(const QMimeData*)), mFileExplorer,
            SLOT(slotFilesDropped(const QMimeData*)));
    connect(mFileTransferStatusBar, SIGNAL(requestUploadFiles(const QMimeData*)), mFileExplorer,
            SLOT(slotFilesDropped(const QMimeData*)));
    // Through the panel, so that the folder shows also when another tab is in front.
    connect(mFileTransferStatusBar, SIGNAL(requestGotoDocument(const QString&, const QString&, bool, const QString&)),
            this, SLOT(showFolderInFileExplorer(const QString&, const QString&, bool, const QString&)));
}

void ADocumentPanel::connectExplorers()
{
    connect(mFileExplorer, SIGNAL(requestChangeContentViewMode(bool)), this, SLOT(setContentViewMode(bool)));
    connect(mFileExplorer, SIGNAL(fileNumberChanged(int)), this, SIGNAL(fileNumberChanged(int)));
    connect(mFileExplorer, SIGNAL(warningTriggered(const QString&, int)), this,
            SIGNAL(warningTriggered(const QString&, int)));

    connect(mFavoriteExplorer, SIGNAL(requestGotoFolder(const QString&, const QString&, bool, const QString&)), this,
            SLOT(showFolderInFileExplorer(const QString&, const QString&, bool, const QString&)));
    connect(mFavoriteExplorer, SIGNAL(requestChangeContentViewMode(bool)), this, SLOT(setContentViewMode(bool)));
    connect(mFavoriteExplorer, SIGNAL(fileNumberChanged(int)), this, SIGNAL(fileNumberChanged(int)));

    connect(mShareExplorer, SIGNAL(fileNumberChanged(int)), this, SIGNAL(fileNumberChanged(int)));
    connect(mShareExplorer, SIGNAL(warningTriggered(const QString&, int)), this,
            SIGNAL(warningTriggered(const QString&, int)));

    connect(mWorld, SIGNAL(loginByToken()), this, SLOT(slotLoginByToken()));
    // Without a cloud manager, login results and logout never reach the panel, so only token login
    // enables it.
    if (TRVController::BZCloudManager* cloudManager = mWorld->getZCloudManager()) {
        connect(cloudManager, SIGNAL(loginFinished(int)), this, SLOT(slotLogin(int)));
        connect(cloudManager, SIGNAL(logoutFinished()), this, SLOT(slotLogout()));
    }
}

void ADocumentPanel::showAttributesInFileExplorer(bool shown)
{
    if (mFileExplorer)
        mFileExplorer->showAttributesInDetailMode(shown);
}

QList<AFile> ADocumentPanel::getSelectedFiles() const
{
    // Selections are read only from the all-files or favourites tab; on the shares tab the list
    // stays empty.
    QList<TRVModel::MWeakFile> selected;
    if (mAllTabButton->isChecked() && mFileExplorer)
        selected = mFileExplorer->getSelectedFiles();
    else if (mFavoriteTabButton->isChecked() && mFavoriteExplorer)
        selected = mFavoriteExplorer->getSelectedFiles();

    QList<AFile> files;
    for (const TRVModel::MWeakFile& weak : qAsConst(selected)) {
        const QSharedPointer<TRVModel::MFile> file = weak.toStrongRef();
        // A file already gone from the tree is skipped, so the result can be shorter than the
        // selection.
        if (!file)
            continue;
        AFile record;
        record.id = file->getId();
        record.name = file->getFileName();
        record.size = file->getSize();
        record.isFolder = file->getIsFolder();
        record.createTime = file->getCreateTime();
        record.updateTime = file->getUpdateTime();
        files.append(record);
    }
    return files;
}

void ADocumentPanel::setDefaultColumnWidth(const QString& columnName, int width)
{
    // An empty name, or a width below 1, is ignored; otherwise the key is the prefix plus the
    // column name, e.g. "Size" gives "ColWidth_File_WithA_Size".
    if (columnName.isEmpty() || width < 1)
        return;
    AConfiguration::setValue(QStringLiteral("ColWidth_File_WithA_%1").arg(columnName), width);
}

void ADocumentPanel::setDefaultPropertyWidth(int width)
{
    // A width of 0 or less is ignored.
    if (width <= 0)
        return;
    AConfiguration::setValue(QStringLiteral("ColWidth_File_WithA_AttributeDefault"), width);
}

void ADocumentPanel::setContentViewMode(bool iconMode)
{
    if (mFileExplorer)
        mFileExplorer->setContentViewMode(iconMode);
    if (mFavoriteExplorer)
        mFavoriteExplorer->setContentViewMode(iconMode);
}

void ADocumentPanel::slotLogin(int)
{
    // The status is not read: any login result enables the panel.
    if (!isEnabled())
        setEnabled(true);
}

void ADocumentPanel::slotLoginByToken()
{
    if (!isEnabled())
        setEnabled(true);
    // A token login also returns the panel to the all-files tab.
    slotAllFilesTabClicked();
}

void ADocumentPanel::slotLogout()
{
    // A disabled panel and all its children refuse input until the next login.
    setEnabled(false);
}

void ADocumentPanel::slotAllFilesTabClicked()
{
    showPage(AllFilesPage);
}

void ADocumentPanel::slotShareTabClicked()
{
    showPage(SharePage);
    // The share links are reloaded on every click, even when the tab is already in front.
    if (mShareExplorer)
        mShareExplorer->refreshShareLinks();
}

void ADocumentPanel::slotFavoriteTabClicked()
{
    showPage(FavoritePage);
    if (mFavoriteExplorer)
        mFavoriteExplorer->refreshFavorites();
}

void ADocumentPanel::showPage(int page)
{
    mAllTabButton->setChecked(page == AllFilesPage);
    mShareTabButton->setChecked(page == SharePage);
    mFavoriteTabButton->setChecked(page == FavoritePage);
    // Before initContext the stack is empty, so only the tab check states change; the index is set
    // only when it differs from the current one.
    if (page < mContentStackedWidget->count() && mContentStackedWidget->currentIndex() != page)
        mContentStackedWidget->setCurrentIndex(page);
}

void ADocumentPanel::showFolderInFileExplorer(const QString& workspaceId, const QString& folderInfo, bool byPath,
                                              const QString& fileToSelect)
{
    if (!mFileExplorer)
        return;
    // Navigation happens first; the tab switches only when the all-files tab is not already in
    // front.
    mFileExplorer->slotNavigateDocument(workspaceId, folderInfo, byPath, fileToSelect);
    if (!mAllTabButton->isChecked())
        slotAllFilesTabClicked();
}

void ADocumentPanel::updateFileTransferBarPosition()
{
    if (!mFileTransferStatusBar)
        return;
    // This keeps a 1 px gap at the right and bottom edges: a 908×656 panel and a 300×40 bar put
    // the bar at (607, 615).
    mFileTransferStatusBar->move(width() - mFileTransferStatusBar->width() - 1,
                                 height() - mFileTransferStatusBar->height() - 1);
}

void ADocumentPanel::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, so the new size is in place before the bar is moved.
    QWidget::resizeEvent(event);
    updateFileTransferBarPosition();
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
