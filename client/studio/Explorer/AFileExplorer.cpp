/*
 * Builds the all-files page and passes its work to an AFileExplorerManager. The constructor first
 * lays out the toolbar and an empty splitter in setupForm. It then calls init, which fills the
 * splitter with the folder tree and a drop pane. The drop pane holds the view bar and the two
 * content views. init also creates the manager on those views and wires the buttons, the view bar
 * and the drop pane to the slots. Every action slot checks for the manager and forwards to it.
 * Only the tree-visibility and view-mode slots act on the widgets, and the mode slot only emits a
 * request: the switch itself happens when setContentViewMode is called.
 */
#include "Explorer/AFileExplorer.h"

#include "Explorer/AFileExplorerManager.h"
#include "MWorkspace.h"
#include "Widgets/ZButtons.h"
#include "Widgets/ZDirectoryTreeView.h"
#include "Widgets/ZFileDetailView.h"
#include "Widgets/ZFileDropWidget.h"
#include "Widgets/ZFileListView.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZNavigationBar.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

// Builds a two-state icon from the main image resource folder. The first image is used while the
// button is enabled and the second while it is disabled, so updateState's setEnabled also changes
// the picture.
QIcon buttonIcon(const char* normal, const char* disabled)
{
    const QString folder = QStringLiteral(":/TRVStudio/Resources/Images/Main/");
    QIcon icon;
    icon.addFile(folder + QLatin1String(normal), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(folder + QLatin1String(disabled), QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

// Looks texts up in the "AFileExplorer" translation context, the same context the window title
// uses.
QString translated(const char* text)
{
    return QCoreApplication::translate("AFileExplorer", text);
}

} // namespace

// The order matters: init sets icons on the buttons and fills the splitter that setupForm creates.
AFileExplorer::AFileExplorer(ACloudWorld* world, QWidget* topWindow, QWidget* parent)
    : QWidget(parent), mWorld(world), mTopWindow(topWindow)
{
    setupForm();
    init();
}

// The manager is created without a Qt parent, so it is deleted here by hand. This body runs before
// QWidget deletes the child views, so the manager goes while the views it was built on still
// exist.
AFileExplorer::~AFileExplorer()
{
    delete mManager;
    mManager = nullptr;
}

void AFileExplorer::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AFileExplorer"));
    resize(839, 468);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* toolBarContainer = new QWidget(this);
    toolBarContainer->setObjectName(QStringLiteral("toolBarContainer"));
    toolBarContainer->setMinimumSize(0, 50);
    // Equal minimum and maximum heights pin the toolbar at 50 pixels. 16777215 is Qt's largest
    // widget size, which leaves the width free.
    toolBarContainer->setMaximumSize(16777215, 50);
    auto* horizontalLayout7 = new QHBoxLayout(toolBarContainer);
    horizontalLayout7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout7->setSpacing(10);
    QStyle* st = toolBarContainer->style();
    // The left margin is fixed at 10, the same left margin init gives the file pane. The other
    // margins follow the style.
    horizontalLayout7->setContentsMargins(10, st->pixelMetric(QStyle::PM_LayoutTopMargin),
                                          st->pixelMetric(QStyle::PM_LayoutRightMargin),
                                          st->pixelMetric(QStyle::PM_LayoutBottomMargin));

    mUploadButton = new ZHighlightButton(toolBarContainer);
    mUploadButton->setObjectName(QStringLiteral("uploadButton"));
    mUploadButton->setFixedSize(110, 30);
    mUploadButton->setIconSize(QSize(22, 22));
    horizontalLayout7->addWidget(mUploadButton);

    mCreateFolderButton = new ZButton(toolBarContainer);
    mCreateFolderButton->setObjectName(QStringLiteral("createFolderButton"));
    mCreateFolderButton->setFixedSize(110, 30);
    mCreateFolderButton->setIconSize(QSize(22, 22));
    horizontalLayout7->addWidget(mCreateFolderButton);

    // The expanding spacer pushes the search box to the right edge and keeps the two buttons at
    // the left.
    horizontalLayout7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    mSearchContainer = new QWidget(toolBarContainer);
    mSearchContainer->setObjectName(QStringLiteral("searchContainer"));
    mSearchContainer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    mSearchContainer->setFixedSize(210, 30);
    auto* horizontalLayout5 = new QHBoxLayout(mSearchContainer);
    horizontalLayout5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout5->setSpacing(0);
    horizontalLayout5->setContentsMargins(0, 0, 0, 0);

    auto* searchEditContainer = new QWidget(mSearchContainer);
    searchEditContainer->setObjectName(QStringLiteral("searchEditContainer"));
    // The edit area is fixed at 150 wide. With the 60-wide search button beside it, it fills the
    // 210-wide container exactly.
    searchEditContainer->setMinimumSize(150, 0);
    searchEditContainer->setMaximumSize(150, 16777215);
    auto* horizontalLayout4 = new QHBoxLayout(searchEditContainer);
    horizontalLayout4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout4->setSpacing(6);
    horizontalLayout4->setContentsMargins(10, 0, 0, 0);
    auto* searchIcon = new QWidget(searchEditContainer);
    searchIcon->setObjectName(QStringLiteral("searchIcon"));
    searchIcon->setFixedSize(13, 13);
    horizontalLayout4->addWidget(searchIcon);
    auto* searchLineEdit = new QLineEdit(searchEditContainer);
    searchLineEdit->setObjectName(QStringLiteral("searchLineEdit"));
    searchLineEdit->setMinimumHeight(28);
    searchLineEdit->setMaximumHeight(28);
    horizontalLayout4->addWidget(searchLineEdit);
    horizontalLayout5->addWidget(searchEditContainer);

    auto* searchButton = new QPushButton(mSearchContainer);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setFixedSize(60, 30);
    horizontalLayout5->addWidget(searchButton);
    horizontalLayout7->addWidget(mSearchContainer);
    verticalLayout->addWidget(toolBarContainer);

    auto* fileContentWidget = new QWidget(this);
    fileContentWidget->setObjectName(QStringLiteral("fileContentWidget"));
    fileContentWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* verticalLayout3 = new QVBoxLayout(fileContentWidget);
    verticalLayout3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout3->setSpacing(0);
    verticalLayout3->setContentsMargins(0, 1, 0, 0);
    mFileContentSplitter = new QSplitter(fileContentWidget);
    mFileContentSplitter->setObjectName(QStringLiteral("fileContentSplitter"));
    mFileContentSplitter->setOrientation(Qt::Horizontal);
    mFileContentSplitter->setChildrenCollapsible(false);
    verticalLayout3->addWidget(mFileContentSplitter);
    verticalLayout->addWidget(fileContentWidget);

    // The texts.
    setWindowTitle(translated("AFileExplorer"));
    mUploadButton->setText(translated("上传"));
    mCreateFolderButton->setText(translated("新建文件夹"));
    searchLineEdit->setPlaceholderText(translated("输入文件名"));
    searchButton->setText(translated("搜 索"));

    // This only connects slots named on_<child>_<signal>. No slot in this class follows that
    // pattern, so the buttons are wired by hand in init.
    QMetaObject::connectSlotsByName(this);
}

void AFileExplorer::init()
{
    // Each button gets a normal image and a greyed image, switched by its enabled state.
    mUploadButton->setIcon(buttonIcon("icon_upload.png", "icon_upload_disable.png"));
    mCreateFolderButton->setIcon(buttonIcon("icon_newDir.png", "icon_newDir_disable.png"));

    // The search box is built but never shown; nothing listens to it.
    mSearchContainer->hide();

    // The three views are made without a parent. Adding them to the splitter, and to the pane's
    // layout through viewsLayout, reparents them, so Qt deletes them along with this widget.
    mDirectoryView = new ZDirectoryTreeView(nullptr);
    mFileListView = new ZFileListView(nullptr);
    mFileDetailView = new ZFileDetailView(nullptr);
    mFileContentSplitter->addWidget(mDirectoryView);

    // The pane around the bar and both content views receives drops anywhere on the right side.
    // Its filesDropped signal reaches slotFilesDropped.
    mDropWidget = new ZFileDropWidget(nullptr);
    mDropWidget->setMinimumWidth(600);
    auto* paneLayout = new QVBoxLayout(mDropWidget);
    paneLayout->setSpacing(6);
    paneLayout->setContentsMargins(10, 0, 10, 10);

    mFileViewBar = new ZFileViewBar(mDropWidget);
    mFileViewBar->setFixedHeight(40);
    // The upward button starts disabled. From then on the manager's navigation-bar update sets its
    // state.
    mFileViewBar->upwardButton()->setEnabled(false);
    paneLayout->addWidget(mFileViewBar);

    auto* viewsLayout = new QHBoxLayout();
    viewsLayout->setSpacing(0);
    viewsLayout->addWidget(mFileListView);
    viewsLayout->addWidget(mFileDetailView);
    paneLayout->addLayout(viewsLayout);

    mFileContentSplitter->addWidget(mDropWidget);
    // With stretch factors 2 and 5, extra width is split 2/7 to the tree and 5/7 to the file pane
    // when the splitter grows.
    mFileContentSplitter->setStretchFactor(0, 2);
    mFileContentSplitter->setStretchFactor(1, 5);

    // The manager must come after every view exists. Its constructor hands the views to the tree
    // and file managers and connects to the cloud manager straight away.
    mManager = new AFileExplorerManager(this, nullptr);

    slotSetDirectoryViewVisible(true);

    // These string-based connections are checked only at run time. A signature that does not match
    // gives a warning rather than a compile error, so the fully qualified type names must match
    // the declarations exactly.
    connect(mDropWidget, SIGNAL(filesDropped(const QMimeData*)), this, SLOT(slotFilesDropped(const QMimeData*)));
    connect(mCreateFolderButton, SIGNAL(clicked()), this, SLOT(slotCreateFolder()));
    connect(mUploadButton, SIGNAL(clicked()), this, SLOT(slotUploadFile()));
    connect(mFileViewBar->navigationBar(),
            SIGNAL(documentClicked(Brevik::Pav::TRVModel::MWorkspace*, const Brevik::Pav::TRVModel::MWeakFile&)), this,
            SLOT(slotNavigateDocument(Brevik::Pav::TRVModel::MWorkspace*, const Brevik::Pav::TRVModel::MWeakFile&)));
    connect(mFileViewBar->upwardButton(), SIGNAL(clicked()), this, SLOT(slotUpwardFolder()));
    connect(mFileViewBar->refreshButton(), SIGNAL(clicked()), this, SLOT(slotRefreshDocument()));
    // The tree button's toggled state drives the tree's visibility directly.
    connect(mFileViewBar->directoryTreeButton(), SIGNAL(toggled(bool)), this, SLOT(slotSetDirectoryViewVisible(bool)));
    // Both mode buttons call the same slot. It flips the current mode whichever button was
    // clicked.
    connect(mFileViewBar->listModeButton(), SIGNAL(clicked()), this, SLOT(slotSwitchContentViewMode()));
    connect(mFileViewBar->iconModeButton(), SIGNAL(clicked()), this, SLOT(slotSwitchContentViewMode()));
}

// The icon view (mFileListView) and the detail view are shown one at a time, and the checked
// states of the two buttons mirror which one is visible.
void AFileExplorer::setContentViewMode(bool iconMode)
{
    mFileViewBar->iconModeButton()->setChecked(iconMode);
    mFileViewBar->listModeButton()->setChecked(!iconMode);
    mFileListView->setVisible(iconMode);
    mFileDetailView->setVisible(!iconMode);
}

void AFileExplorer::showAttributesInDetailMode(bool shown)
{
    if (mManager)
        mManager->showAttributesInDetailMode(shown);
}

// Gives an empty list when no manager exists.
QList<TRVModel::MWeakFile> AFileExplorer::getSelectedFiles() const
{
    return mManager ? mManager->getSelectedFiles() : QList<TRVModel::MWeakFile>();
}

void AFileExplorer::updateState(bool canCreate)
{
    mUploadButton->setEnabled(canCreate);
    mCreateFolderButton->setEnabled(canCreate);
}

void AFileExplorer::slotNavigateDocument(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder)
{
    if (mManager)
        mManager->slotRequestNavigateDocument(workspace, folder);
}

// byPath decides whether folderIdOrPath is read as a path or as an id. fileIdToSelect is passed
// through to the manager's navigateByInfo.
void AFileExplorer::slotNavigateDocument(const QString& workspaceId, const QString& folderIdOrPath, bool byPath,
                                         const QString& fileIdToSelect)
{
    if (mManager)
        mManager->navigateByInfo(workspaceId, folderIdOrPath, byPath, fileIdToSelect);
}

void AFileExplorer::slotFilesDropped(const QMimeData* mimeData)
{
    if (mManager)
        mManager->handleFilesDropped(mimeData);
}

void AFileExplorer::slotCreateFolder()
{
    if (mManager)
        mManager->createFolder();
}

void AFileExplorer::slotUploadFile()
{
    if (mManager)
        mManager->selectAndUploadFiles();
}

void AFileExplorer::slotUpwardFolder()
{
    if (mManager)
        mManager->upwardFolder();
}

void AFileExplorer::slotRefreshDocument()
{
    if (mManager)
        mManager->refreshDocument();
}

// The check uses isVisibleTo(this) rather than isVisible, so it still gives the right answer while
// the explorer itself is hidden. setVisible runs only on a real change.
void AFileExplorer::slotSetDirectoryViewVisible(bool visible)
{
    if (mDirectoryView->isVisibleTo(this) != visible)
        mDirectoryView->setVisible(visible);
}

// Asks for the opposite of the current mode. For example, with the icon view visible the signal
// carries false, meaning detail mode; with the detail view visible it carries true.
void AFileExplorer::slotSwitchContentViewMode()
{
    emit requestChangeContentViewMode(!mFileListView->isVisibleTo(this));
}

// Each time the page is shown it re-emits the detail view's row count, or 0 when that view has no
// model. Listeners of fileNumberChanged therefore get this page's count whenever it becomes
// visible.
void AFileExplorer::showEvent(QShowEvent* event)
{
    if (mFileDetailView) {
        const QAbstractItemModel* model = mFileDetailView->model();
        emit fileNumberChanged(model ? model->rowCount() : 0);
    }
    QWidget::showEvent(event);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
