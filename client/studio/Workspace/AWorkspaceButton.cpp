/*
 * Shows the active workspace as a button with its logo, name, quota bar and arrow, and opens a
 * drop-down list of workspaces under it. The button keeps only the workspace id and looks the
 * workspace up through the cloud manager on each paint and selection. If the id is unknown, only
 * the background is painted. initContext must run first: it creates the manager, loads the pixmaps
 * and connects clicks. The list container is built on the first expansion, under the top window.
 * Picking a row closes the list and makes that workspace active unless its quota has expired.
 */
#include "AWorkspaceButton.h"

#include "ACloudWorld.h"
#include "AWorkspaceManager.h"
#include "WorkspaceQuotaBar.h"
#include "ZWorkspaceContainer.h"
#include "ZWorkspaceListView.h"
#include "Widgets/ZLabels.h"

#include "BZCloudManager.h"
#include "MWorkspace.h"
#include "ServiceConfig.h"

#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QStandardItemModel>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BZCloudManager;
using TRVModel::MWorkspace;

namespace {

// The model role holding each row's workspace id.
const int kWorkspaceIdRole = Qt::UserRole + 1;
// The list grows with the row count up to five rows, then stops growing.
const int kVisibleRows = 5;

} // namespace

AWorkspaceButton::AWorkspaceButton(QWidget* parent)
    : QPushButton(parent)
{
}

AWorkspaceButton::~AWorkspaceButton()
{
    // The container's parent is the top window, not this button, so it would otherwise outlive the
    // button.
    delete mContainer.data();
    delete mManager;
}

void AWorkspaceButton::initContext(ACloudWorld* world, QWidget* topWindow)
{
    // Expected to be called once: each call creates another manager and adds another clicked
    // connection.
    mWorld = world;
    mTopWindow = topWindow;
    mManager = new AWorkspaceManager(this);
    mDefaultLogo = QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/Main/Workspace/default-ws-project.png"));
    mLogoShadow = QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/Main/Workspace/ws-shadow.png"));
    mExpandArrow = QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/Main/Workspace/ws_expand.png"));
    mCollapseArrow = QPixmap(QStringLiteral(":/TRVStudio/Resources/Images/Main/Workspace/ws_collapse.png"));
    connect(this, SIGNAL(clicked()), this, SLOT(slotClicked()));
}

void AWorkspaceButton::setSwitchWorkspaceEnabled(bool enabled)
{
    if (mSwitchEnabled == enabled)
        return;
    mSwitchEnabled = enabled;
    update();
}

void AWorkspaceButton::setWorkspace(MWorkspace* workspace)
{
    const QString id = workspace ? workspace->getId() : QString();
    // Comparing ids means setting the same workspace again, or null twice, does not repaint.
    if (id == mWorkspaceId)
        return;
    mWorkspaceId = id;
    update();
}

MWorkspace* AWorkspaceButton::getWorkspace() const
{
    BZCloudManager* manager = mWorld ? mWorld->getZCloudManager() : nullptr;
    // Returns null when there is no world, no cloud manager, or the id is unknown there.
    return manager ? manager->getWorkspaceById(mWorkspaceId) : nullptr;
}

ZWorkspaceContainer* AWorkspaceButton::getContainer() const
{
    return mContainer.data();
}

void AWorkspaceButton::setExpandState(bool expanded)
{
    if (mExpanded == expanded)
        return;
    mExpanded = expanded;
    update();
}

void AWorkspaceButton::createContainer()
{
    mContainer = new ZWorkspaceContainer(mTopWindow);
    ZWorkspaceListView* list = mContainer->getListView();
    // The list shows the manager's own model, so a refresh through the manager updates the rows.
    list->setModel(mManager->getModel());
    list->setCloudManager(mWorld ? mWorld->getZCloudManager() : nullptr);
    connect(list, SIGNAL(clicked(const QModelIndex&)), this, SLOT(slotWorkspaceItemClicked(const QModelIndex&)));
    connect(mContainer.data(), SIGNAL(aboutToHideOutside()), this, SLOT(slotViewAboutToHideOutside()));
    connect(mContainer->getAllWsLabel(), SIGNAL(linkActivated(const QString&)), this,
            SLOT(slotViewAllWorkspace(const QString&)));
    connect(mContainer->getCreateWsLabel(), SIGNAL(linkActivated(const QString&)), this,
            SLOT(slotCreateWorkspace(const QString&)));
    connect(mContainer->getRefreshWsButton(), SIGNAL(clicked()), this, SLOT(slotRefreshWorkspaces()));
}

void AWorkspaceButton::slotClicked()
{
    if (!mSwitchEnabled)
        return;
    // The state is toggled first; when it turns to collapsed, only the arrow changes here.
    setExpandState(!mExpanded);
    if (!mTopWindow || !mExpanded || !mManager)
        return;
    if (!mContainer)
        createContainer();

    const int rows = mManager->getModel()->rowCount();
    ZWorkspaceListView* list = mContainer->getListView();
    list->setFixedWidth(width() - 2);
    // Each row takes 62 px plus 3 px in all. Example: 3 rows give 189 px, while 8 rows are capped
    // at 5 × 62 + 3 = 313 px.
    list->setFixedHeight(qMin(rows, kVisibleRows) * 62 + 3);
    mContainer->adjustSize();

    // Right under the button, in the top window's frame (the button need not lie inside it).
    mContainer->move(mTopWindow->mapFromGlobal(mapToGlobal(QPoint(0, height()))));
    // Raising keeps the list above the top window's other children.
    mContainer->show();
    mContainer->raise();
}

void AWorkspaceButton::slotViewAboutToHideOutside()
{
    setExpandState(false);
}

void AWorkspaceButton::slotWorkspaceItemClicked(const QModelIndex& index)
{
    // A direct hide() does not emit aboutToHideOutside, so the expand state is cleared here
    // instead.
    if (mContainer)
        mContainer->hide();
    setExpandState(false);

    BZCloudManager* manager = mWorld ? mWorld->getZCloudManager() : nullptr;
    // A workspace that has left the list since the row was made counts as none.
    MWorkspace* workspace = manager ? manager->getWorkspaceById(index.data(kWorkspaceIdRole).toString()) : nullptr;
    if (!workspace)
        return;
    // An expired quota shows the notice and leaves the active workspace unchanged.
    if (workspace->getQuota() && workspace->getQuota()->isExpiredTime()) {
        showExpiredNotice();
        return;
    }
    manager->setActiveWorkspace(workspace);
}

void AWorkspaceButton::showExpiredNotice()
{
    // A modal box with no parent; the sales number is appended to the message text.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"),
                    QStringLiteral("项目已到期，请立即续费") + QStringLiteral("续费请电话咨询")
                        + ServiceConfig::salesTelephone(),
                    QMessageBox::Ok, nullptr);
    box.setButtonText(QMessageBox::Ok, QStringLiteral("确 定"));
    box.exec();
}

void AWorkspaceButton::slotViewAllWorkspace(const QString& link)
{
    // Passes the label's link text to the world to be opened.
    if (mWorld)
        mWorld->jumpLinkByToken(link);
}

void AWorkspaceButton::slotCreateWorkspace(const QString& link)
{
    // Handled the same way as the all-workspaces link.
    if (mWorld)
        mWorld->jumpLinkByToken(link);
}

void AWorkspaceButton::slotRefreshWorkspaces()
{
    if (mManager)
        mManager->refreshWorkspaces();
}

void AWorkspaceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is filled even when no workspace is found, so the button never shows stale
    // pixels.
    painter.fillRect(rect(), QColor(QStringLiteral("#1B5BA2")));
    const MWorkspace* workspace = getWorkspace();
    if (!workspace)
        return;

    painter.drawPixmap(QRect(0, 0, 96, 70), mLogoShadow);
    QImage logo;
    // The logo is decoded on each paint. Empty or undecodable data falls back to the default logo.
    const QByteArray bytes = workspace->getLogoData();
    if (!bytes.isEmpty())
        logo.loadFromData(bytes);
    if (logo.isNull())
        painter.drawPixmap(QRect(18, 13, 60, 45), mDefaultLogo);
    else
        painter.drawImage(QRect(18, 13, 60, 45), logo);

    QFont nameFont = font();
    nameFont.setPixelSize(16);
    painter.setFont(nameFont);
    painter.setPen(QColor(QStringLiteral("white")));
    const QFontMetrics metrics(nameFont);
    // The name is elided to the quota bar's width, so both end at the same x.
    const QString name = metrics.elidedText(workspace->getName(), Qt::ElideRight, WorkspaceQuotaBar::BAR_WIDTH);
    painter.drawText(90, 10 + metrics.ascent(), name);

    // A white track is drawn at full bar width; the used part is painted over it with the bar's
    // width and colour.
    painter.fillRect(90, 55, WorkspaceQuotaBar::BAR_WIDTH, WorkspaceQuotaBar::BAR_HEIGHT,
                     QColor(QStringLiteral("white")));
    if (workspace->getQuota()) {
        const WorkspaceQuotaBar bar = WorkspaceQuotaBar::of(*workspace->getQuota());
        painter.fillRect(90, 55, bar.usedWidth, WorkspaceQuotaBar::BAR_HEIGHT, bar.color);
        QFont small = font();
        small.setPixelSize(10);
        painter.setFont(small);
        painter.setPen(QColor(QStringLiteral("#99E5FF")));
        painter.drawText(90, 52, bar.label);
    }

    if (mSwitchEnabled)
        painter.drawPixmap(width() - 31, (height() - 16) / 2, mExpanded ? mCollapseArrow : mExpandArrow);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
