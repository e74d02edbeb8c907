/*
 * Shows the file transfer queue as a panel: a one-line bar (a count and speed while transfers run,
 * a success and failure total once all have ended) over an expandable list and a row of buttons.
 * The transfer manager's signals feed it. Added items become model rows kept in m_rowMap, status
 * changes move the total, finished and failed counts that setFilesInfo stores, and progress or
 * size changes repaint or rewrite single cells. setFilesInfo decides visibility, the half-second
 * speed timer and which buttons show. The list's own requests go on to the manager or out as
 * signals, and upload destinations hold a folder id until the manager finds that folder's names.
 */
#include "AFileTransferStatusBar.h"

#include "Dialogs/AWarningDialog.h"
#include "Transfer/ZFileTransferDetailView.h"
#include "Util/FileUtil.h"
#include "Util/StringUtil.h"
#include "Widgets/ZWidget.h"

#include <BFileTransferManager.h>
#include <BFileTransferWorker.h>
#include <MFileTransferItem.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVController::BFileTransferManager;
using TRVModel::MFileTransferItem;

namespace {

// Roles kept on the name cell: the display name, the direction and the transfer item pointer
// itself.
const int NameRole = Qt::UserRole + 1;
const int IsDownloadRole = Qt::UserRole + 2;
const int ItemRole = Qt::UserRole + 3;
// Kept on the destination cell, so sharing NameRole's number causes no clash.
const int DestinationRole = Qt::UserRole + 1;
// An upload's address whose folder names are awaited: the id it starts with, the rest.
const int AddressHeadRole = Qt::UserRole + 10;
const int AddressBelowRole = Qt::UserRole + 11;

// The panel's height when expanded; collapsed, it is the bar's height alone.
const int ExpandedHeight = 360;

// Translates under the panel's context so that free helpers such as formButton can use it too.
QString tr(const char* text)
{
    return QCoreApplication::translate("AFileTransferStatusBar", text);
}

QString sizeText(qint64 size)
{
    // Negative sizes are raised to 0 before formatting with two decimals.
    return Util::StringUtil::formatFileSize(static_cast<quint64>(qMax<qint64>(size, 0)), 2, QStringLiteral("-"));
}

QPushButton* formButton(const char* objectName, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(tr(text), parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(80, 30);
    return button;
}

bool isFailed(int status)
{
    return status == MFileTransferItem::StatusFailed;
}

bool hasEnded(int status)
{
    // Finished and failed both count as ended; every other status does not.
    return status == MFileTransferItem::StatusFinished || status == MFileTransferItem::StatusFailed;
}

} // namespace

AFileTransferStatusBar::AFileTransferStatusBar(QWidget* topWindow, BFileTransferManager* transferManager,
                                               QWidget* parent)
    : ZFileDropWidget(parent)
    , m_topWindow(topWindow)
    , m_transferManager(transferManager)
{
    // setupForm must come first: init connects and sizes the widgets it creates.
    setupForm();
    init();
}

AFileTransferStatusBar::~AFileTransferStatusBar()
{
    // The timer stops before anything else so its slot cannot run on a panel being torn down.
    m_speedTimer.stop();
    // The list lets go of the model before the model goes.
    m_fileTreeView->setModel(nullptr);
}

void AFileTransferStatusBar::setupForm()
{
    setObjectName(QStringLiteral("AFileTransferStatusBar"));
    // setExpandedMode later fixes the height either way.
    resize(700, ExpandedHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);

    m_barContainer = new ZWidget(this);
    m_barContainer->setObjectName(QStringLiteral("barContainer"));
    // This fixed 35 is also the collapsed panel's height, which setExpandedMode reads.
    m_barContainer->setFixedHeight(35);
    auto* barLayout = new QHBoxLayout(m_barContainer);
    barLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    barLayout->setSpacing(6);
    barLayout->setContentsMargins(0, 0, 15, 0);

    m_finishContainer = new QWidget(m_barContainer);
    m_finishContainer->setObjectName(QStringLiteral("finishContainer"));
    auto* finishLayout = new QHBoxLayout(m_finishContainer);
    finishLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    finishLayout->setSpacing(12);
    finishLayout->setContentsMargins(15, 0, 0, 0);
    m_statusIcon = new QWidget(m_finishContainer);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_statusIcon->setFixedSize(14, 14);
    // updateBar rewrites this text each time it runs while every transfer has ended.
    m_resultLabel = new QLabel(tr("累计5个文件传输成功"), m_finishContainer);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    finishLayout->addWidget(m_statusIcon);
    finishLayout->addWidget(m_resultLabel);

    m_ongoingContainer = new QWidget(m_barContainer);
    m_ongoingContainer->setObjectName(QStringLiteral("ongoingContainer"));
    auto* ongoingLayout = new QHBoxLayout(m_ongoingContainer);
    ongoingLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ongoingLayout->setSpacing(0);
    ongoingLayout->setContentsMargins(20, 0, 0, 0);
    // updateBar rewrites this and the speed label while any transfer has not ended.
    m_ongoingLabel = new QLabel(tr("已传输1/5"), m_ongoingContainer);
    m_ongoingLabel->setObjectName(QStringLiteral("ongoingLabel"));
    m_ongoingLabel->setMinimumWidth(165);
    m_speedLabel = new QLabel(tr("384.00KB"), m_ongoingContainer);
    m_speedLabel->setObjectName(QStringLiteral("speedLabel"));
    ongoingLayout->addWidget(m_ongoingLabel);
    ongoingLayout->addWidget(m_speedLabel);

    m_line = new QFrame(m_barContainer);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::VLine);
    m_line->setFrameShadow(QFrame::Sunken);
    m_line->setFixedHeight(22);

    m_modeButton = new QPushButton(m_barContainer);
    m_modeButton->setObjectName(QStringLiteral("modeButton"));
    m_modeButton->setFixedSize(14, 14);
    // Checkable so that its checked state can mirror m_expanded.
    m_modeButton->setCheckable(true);

    barLayout->addWidget(m_finishContainer);
    barLayout->addWidget(m_ongoingContainer);
    // The spacer pushes the divider and the mode button to the right edge.
    barLayout->addItem(new QSpacerItem(251, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    barLayout->addWidget(m_line);
    barLayout->addWidget(m_modeButton);

    m_contentContainer = new QWidget(this);
    m_contentContainer->setObjectName(QStringLiteral("contentContainer"));
    auto* contentLayout = new QVBoxLayout(m_contentContainer);
    contentLayout->setObjectName(QStringLiteral("verticalLayout"));
    contentLayout->setSpacing(6);
    contentLayout->setContentsMargins(1, 0, 1, 6);
    m_fileTreeView = new ZFileTransferDetailView(m_contentContainer);
    m_fileTreeView->setObjectName(QStringLiteral("fileTreeView"));
    contentLayout->addWidget(m_fileTreeView);

    auto* buttonLayout = new QHBoxLayout();
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
    buttonLayout->setSpacing(10);
    buttonLayout->setContentsMargins(0, 0, 10, 0);
    buttonLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_retryButton = formButton("retryButton", "重试失败项", m_contentContainer);
    m_ignoreCloseButton = formButton("ignoreCloseButton", "忽略并关闭", m_contentContainer);
    m_closeButton = formButton("closeButton", "关闭", m_contentContainer);
    m_cancelAllButton = formButton("cancelAllButton", "全部取消", m_contentContainer);
    // The order here is the order from left to right; updateButtons shows only the ones that fit
    // the current state.
    for (QPushButton* button : {m_retryButton, m_ignoreCloseButton, m_closeButton, m_cancelAllButton})
        buttonLayout->addWidget(button);
    contentLayout->addLayout(buttonLayout);

    outer->addWidget(m_barContainer);
    outer->addWidget(m_contentContainer);
}

void AFileTransferStatusBar::init()
{
    // Ticks every 500 ms; setFilesInfo starts and stops it.
    m_speedTimer.setInterval(500);
    m_speedTimer.setSingleShot(false);
    initModel();
    m_fileTreeView->setModel(m_model.get());
    setExpandedMode(true);
    // With a total of 0 the panel hides until a transfer arrives.
    setFilesInfo(0, 0, 0);

    connect(m_modeButton, &QPushButton::clicked, this, &AFileTransferStatusBar::slotModeButtonClicked);
    // Double-clicking the bar toggles expansion as the mode button does.
    connect(m_barContainer, &ZWidget::doubleClicked, this, &AFileTransferStatusBar::slotModeButtonClicked);
    // The three close buttons act alike: the panel clears and the manager drops every item.
    for (QPushButton* button : {m_closeButton, m_ignoreCloseButton, m_cancelAllButton})
        connect(button, &QPushButton::clicked, this, &AFileTransferStatusBar::slotCloseButtonClicked);
    connect(m_retryButton, &QPushButton::clicked, this, &AFileTransferStatusBar::slotRetryButtonClicked);

    // Without a manager the panel is still built but never receives items.
    if (m_transferManager) {
        // String-based connections: the signatures must spell the fully qualified pointer type, or
        // Qt finds no match.
        connect(m_transferManager, SIGNAL(transferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem*)), this,
                SLOT(slotTransferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem*)));
        connect(m_transferManager, SIGNAL(loadTransferItemsFromDBFinished(bool)), this,
                SLOT(slotLoadTransferItemsFromDBFinished(bool)));
        connect(m_transferManager, SIGNAL(transferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem*)),
                this, SLOT(slotTransferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem*)));
        connect(m_transferManager,
                SIGNAL(transferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem*, int, int)), this,
                SLOT(slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem*, int, int)));
        connect(m_transferManager, SIGNAL(transferItemSizeUpdated(Brevik::Pav::TRVModel::MFileTransferItem*)), this,
                SLOT(slotTransferItemSizeUpdated(Brevik::Pav::TRVModel::MFileTransferItem*)));
        // When a folder id's names arrive, the rows still waiting on that id are rewritten.
        connect(m_transferManager->getUploadFolderNames(), &TRVController::BUploadFolderNames::namesFound, this,
                [this](const QString& folderId) { showFolderNames(folderId); });
    }
    connect(&m_speedTimer, &QTimer::timeout, this, &AFileTransferStatusBar::slotSpeedCheckTimerTriggered);

    connect(m_fileTreeView, &ZFileTransferDetailView::requestRetryItem, this,
            &AFileTransferStatusBar::slotRequestRetryItem);
    connect(m_fileTreeView, &ZFileTransferDetailView::requestDeleteItem, this,
            &AFileTransferStatusBar::slotRequestDeleteItem);
    connect(m_fileTreeView, &ZFileTransferDetailView::requestShowDestination, this,
            &AFileTransferStatusBar::slotRequestShowDestination);
    connect(m_fileTreeView, &ZFileTransferDetailView::requestPasteClipboard, this,
            &AFileTransferStatusBar::slotRequestPasteClipboard);
}

void AFileTransferStatusBar::initModel()
{
    // Five columns: name, size, destination, status and operation, in the order createRow fills
    // them.
    m_model = std::make_unique<QStandardItemModel>(0, 5);
    // The leading spaces line the name's label up with the pictures of the rows.
    m_model->setHorizontalHeaderLabels({QStringLiteral("      名称"), QStringLiteral("大小"), QStringLiteral("目的地"),
                                        QStringLiteral("状态"), QStringLiteral("操作")});
}

namespace {

// An upload's folder is addressed by an id first, "<id>/<names below it>": the id of the
// folder the upload was dropped into or of its workspace (a stored or finished upload's
// address may hold names throughout). The user knows it by names alone.
struct FolderAddress {
    QString head;
    QString below;
};

FolderAddress addressOf(const QString& remoteParentPath)
{
    // Example: "//abc/x/y" loses its leading slashes to become "abc/x/y", giving head "abc" and
    // below "x/y"; "abc" alone gives head "abc" and an empty below.
    QString path = remoteParentPath;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const int slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {path, QString()};
    return {path.left(slash), path.mid(slash + 1)};
}

QString joinedPath(const QString& above, const QString& below)
{
    // Example: ("a", "b") gives "a/b", while ("a", "") gives "a" and ("", "b") gives "b", so no
    // stray slash appears.
    if (above.isEmpty() || below.isEmpty())
        return above + below;
    return above + QLatin1Char('/') + below;
}

} // namespace

void AFileTransferStatusBar::showUploadDestination(MFileTransferItem* item, QStandardItem* destinationItem) const
{
    // The address the row was first shown with: a finished upload's address turns into
    // names, and the folder's names may come after that.
    FolderAddress address{destinationItem->data(AddressHeadRole).toString(),
                          destinationItem->data(AddressBelowRole).toString()};
    // No stored head means the row is shown for the first time, so the address comes from the
    // item's remote parent path.
    if (!destinationItem->data(AddressHeadRole).isValid())
        address = addressOf(item->getRemoteParentPath());
    QString names;
    bool known = true;
    // A head equal to the item's workspace id needs no lookup: the part below it is the whole
    // path.
    if (!address.head.isEmpty() && address.head == item->getWorkspaceId())
        names = address.below;
    else if (m_transferManager && m_transferManager->getUploadFolderNames()->namesOf(address.head, &names))
        names = joinedPath(names, address.below);
    else
        known = false;
    // Once names are known the stored address is cleared, so showFolderNames stops matching this
    // row; otherwise the address is kept and the id path is shown meanwhile.
    if (known) {
        destinationItem->setData(QVariant(), AddressHeadRole);
        destinationItem->setData(QVariant(), AddressBelowRole);
    } else {
        names = joinedPath(address.head, address.below);
        destinationItem->setData(address.head, AddressHeadRole);
        destinationItem->setData(address.below, AddressBelowRole);
    }
    // Example: names "docs/2" give the destination "/docs/2" and a tooltip of "/docs/2/" plus the
    // file name and the click hint; empty names give "/" and no doubled slash.
    const QString destination = QLatin1Char('/') + names;
    QString hint = destination;
    if (!hint.endsWith(QLatin1Char('/')))
        hint += QLatin1Char('/');
    hint += item->getRemoteFileName() + QStringLiteral("\n点击显示");
    destinationItem->setData(destination, DestinationRole);
    destinationItem->setToolTip(hint);
}

void AFileTransferStatusBar::showFolderNames(const QString& folderId)
{
    // Every row is scanned, so each arrival of names costs one pass over the whole list.
    for (auto it = m_rowMap.constBegin(); it != m_rowMap.constEnd(); ++it) {
        // The row number is read anew each time, since removals shift rows; column 2 holds the
        // destination.
        QStandardItem* destinationItem = m_model->item(it.value()->row(), 2);
        if (destinationItem && destinationItem->data(AddressHeadRole).toString() == folderId)
            showUploadDestination(it.key(), destinationItem);
    }
}

// Downloads show the remote name and the local folder; uploads show the local name, and
// showUploadDestination works out their destination.
QList<QStandardItem*> AFileTransferStatusBar::createRow(MFileTransferItem* item) const
{
    const bool isDownload = item->getIsDownload();
    QString name;
    QString destination;
    QString destinationHint;
    if (isDownload) {
        name = item->getRemoteFileName();
        destination = QFileInfo(item->getLocalPath()).absolutePath();
        destinationHint = item->getLocalPath() + QStringLiteral("\n点击打开");
    } else {
        name = item->getLocalFileName();
    }

    auto* nameItem = new QStandardItem();
    nameItem->setData(name, NameRole);
    nameItem->setData(isDownload, IsDownloadRole);
    nameItem->setData(QVariant::fromValue(item), ItemRole);
    nameItem->setToolTip(name);

    auto* sizeItem = new QStandardItem(sizeText(item->getSize()));

    auto* destinationItem = new QStandardItem();
    if (isDownload) {
        destinationItem->setData(destination, DestinationRole);
        destinationItem->setToolTip(destinationHint);
    } else {
        showUploadDestination(item, destinationItem);
    }

    // The status and operation cells carry no data of their own here.
    return {nameItem, sizeItem, destinationItem, new QStandardItem(), new QStandardItem()};
}

void AFileTransferStatusBar::addItemToModel(MFileTransferItem* item)
{
    const QList<QStandardItem*> row = createRow(item);
    m_model->appendRow(row);
    // The map keeps each transfer's first cell, and the cell's row() is asked for each time, so
    // the map stays right as rows are removed.
    m_rowMap.insert(item, row.first());
}

void AFileTransferStatusBar::clear()
{
    // The counts drop to zero first, which hides the panel, before the rows and the map are
    // emptied.
    setFilesInfo(0, 0, 0);
    m_rowMap.clear();
    m_model->removeRows(0, m_model->rowCount());
}

void AFileTransferStatusBar::setFilesInfo(int total, int finished, int failed)
{
    // The button set is read before the counts change so that it can be compared afterwards.
    const ButtonState oldButtons = buttonState();
    m_total = total;
    m_finished = finished;
    m_failed = failed;

    if (allEnded())
        m_speedTimer.stop();
    else if (!m_speedTimer.isActive())
        m_speedTimer.start();

    // An empty queue hides the panel and skips the bar and button updates.
    if (m_total == 0) {
        hide();
        return;
    }
    // A panel that was hidden gets its buttons set even when the state matches the last one.
    const bool wasVisible = isVisible();
    show();
    updateBar();
    // Compared by the buttons they show, not only by whether all ended: deleting the last
    // failed transfer leaves the queue ended but takes the retry button away.
    if (!wasVisible || oldButtons != buttonState())
        updateButtons();
}

QString AFileTransferStatusBar::speedText(int bytesPerSecond)
{
    // Example: 0 or a negative speed shows as the formatted zero size with "/s" added.
    return sizeText(qMax(bytesPerSecond, 0)) + QStringLiteral("/s");
}

void AFileTransferStatusBar::updateBar()
{
    // Example: 3 finished and 1 failed show the failure icon and both counts; 0 finished and 2
    // failed use the wording for failures alone.
    if (allEnded()) {
        m_finishContainer->show();
        m_ongoingContainer->hide();
        m_statusIcon->setStyleSheet(
            m_failed <= 0 ? QStringLiteral("border-image: url(:/TRVStudio/Resources/Images/FileTransfer/success.png);")
                          : QStringLiteral("border-image: url(:/TRVStudio/Resources/Images/FileTransfer/fail.png);"));
        QString text = QStringLiteral("累计");
        if (m_finished > 0) {
            text += QString::number(m_finished) + QStringLiteral("个文件传输成功");
            if (m_failed > 0)
                text += QLatin1Char(',') + QString::number(m_failed) + QStringLiteral("个失败");
        } else {
            text += QString::number(m_failed) + QStringLiteral("个文件传输失败");
        }
        m_resultLabel->setText(text);
        return;
    }
    m_ongoingContainer->show();
    m_finishContainer->hide();
    m_ongoingLabel->setText(QStringLiteral("已传输") + QString::number(m_finished) + QLatin1Char('/')
                            + QString::number(m_total));
    // Without a manager the speed shows as zero.
    m_speedLabel->setText(speedText(m_transferManager ? m_transferManager->getTransferByteSpeed() : 0));
}

AFileTransferStatusBar::ButtonState AFileTransferStatusBar::buttonState() const
{
    if (!allEnded())
        return ButtonState::Running;
    // Ended with every transfer finished counts as all succeeded, and any shortfall as failures;
    // for example, a total of 5 with 4 finished gives SomeFailed.
    return m_finished == m_total ? ButtonState::AllSucceeded : ButtonState::SomeFailed;
}

void AFileTransferStatusBar::updateButtons()
{
    const ButtonState state = buttonState();
    // Exactly one group shows: cancel while running, retry and ignore when some failed, close when
    // all succeeded.
    m_cancelAllButton->setVisible(state == ButtonState::Running);
    m_retryButton->setVisible(state == ButtonState::SomeFailed);
    m_ignoreCloseButton->setVisible(state == ButtonState::SomeFailed);
    m_closeButton->setVisible(state == ButtonState::AllSucceeded);
}

void AFileTransferStatusBar::setExpandedMode(bool expanded)
{
    m_expanded = expanded;
    m_contentContainer->setVisible(expanded);
    // Collapsed, the panel is as tall as the bar's fixed height, so only the bar remains.
    setFixedHeight(expanded ? ExpandedHeight : m_barContainer->height());
    m_modeButton->setChecked(expanded);
    // Emitted so that the owner can lay the panel out again.
    emit resized();
}

void AFileTransferStatusBar::updateCells(QStandardItem* rowItem, std::initializer_list<int> columns)
{
    // A transfer without a row gives null here, and nothing is repainted.
    if (!rowItem)
        return;
    const int row = rowItem->row();
    for (int column : columns) {
        const QModelIndex index = m_model->index(row, column);
        if (index.isValid())
            m_fileTreeView->update(index);
    }
}

void AFileTransferStatusBar::slotModeButtonClicked()
{
    setExpandedMode(!m_expanded);
}

void AFileTransferStatusBar::slotCloseButtonClicked()
{
    // The manager destroys the items; the panel forgets them first.
    clear();
    if (m_transferManager)
        m_transferManager->removeAllItems();
}

void AFileTransferStatusBar::slotRetryButtonClicked()
{
    if (m_transferManager)
        m_transferManager->retryFailedItems();
}

void AFileTransferStatusBar::slotTransferItemAdded(MFileTransferItem* item)
{
    if (!item)
        return;
    addItemToModel(item);
    // A new transfer always opens the list.
    if (!m_expanded)
        setExpandedMode(true);
    setFilesInfo(m_total + 1, m_finished, m_failed);
}

void AFileTransferStatusBar::slotLoadTransferItemsFromDBFinished(bool success)
{
    // A failed load leaves the panel as it was.
    if (!success || !m_transferManager)
        return;
    // Rebuilt from scratch: unfinished items first, then finished ones, each counted as it is
    // added.
    clear();
    int count = 0;
    int finished = 0;
    int failed = 0;
    for (MFileTransferItem* item : m_transferManager->getUnfinishedItems()) {
        if (!item)
            continue;
        addItemToModel(item);
        ++count;
        // Unfinished items that failed count as failed; the rest count toward the total alone.
        if (isFailed(item->getStatus()))
            ++failed;
    }
    for (MFileTransferItem* item : m_transferManager->getFinishedItems()) {
        if (!item)
            continue;
        addItemToModel(item);
        ++count;
        ++finished;
    }
    setFilesInfo(count, finished, failed);
    // The list opens only when some item is not finished; for example, 4 loaded and 4 finished
    // keep it collapsed.
    setExpandedMode(count > finished);
}

void AFileTransferStatusBar::slotTransferItemProgressUpdated(MFileTransferItem* item)
{
    // Only the name and status cells repaint; the row's data is left unchanged.
    updateCells(m_rowMap.value(item), {ZFileTransferDetailView::NameColumn, ZFileTransferDetailView::StatusColumn});
}

void AFileTransferStatusBar::slotTransferItemStatusUpdated(MFileTransferItem* item, int oldStatus, int newStatus)
{
    QStandardItem* rowItem = m_rowMap.value(item);
    if (!rowItem)
        return;
    // Example: a failed item going back to waiting takes one from failed, a running item that
    // fails adds one to failed, and a running item that finishes adds one to finished.
    int finished = m_finished;
    int failed = m_failed;
    if (isFailed(oldStatus) && !isFailed(newStatus))
        --failed;
    else if (!hasEnded(oldStatus) && isFailed(newStatus))
        ++failed;
    else if (!hasEnded(oldStatus) && newStatus == MFileTransferItem::StatusFinished)
        ++finished;
    setFilesInfo(m_total, finished, failed);
    updateCells(rowItem, {ZFileTransferDetailView::NameColumn, ZFileTransferDetailView::StatusColumn,
                          ZFileTransferDetailView::OperationColumn});
}

void AFileTransferStatusBar::slotTransferItemSizeUpdated(MFileTransferItem* item)
{
    QStandardItem* rowItem = m_rowMap.value(item);
    if (!rowItem)
        return;
    // Only the size text of the item's current row changes.
    if (QStandardItem* sizeItem = m_model->item(rowItem->row(), ZFileTransferDetailView::SizeColumn))
        sizeItem->setText(sizeText(item->getSize()));
}

void AFileTransferStatusBar::slotSpeedCheckTimerTriggered()
{
    // Each tick refreshes the speed and the finished count on the bar.
    updateBar();
}

void AFileTransferStatusBar::slotRequestRetryItem(MFileTransferItem* item)
{
    // Only items the panel still lists are retried.
    if (item && m_rowMap.contains(item) && m_transferManager)
        m_transferManager->retryItem(item);
}

void AFileTransferStatusBar::slotRequestDeleteItem(MFileTransferItem* item)
{
    if (!item || !m_rowMap.contains(item))
        return;
    // The list offers no delete for a finished item; were one removed all the same, it
    // leaves the finished count with it.
    const int status = item->getStatus();
    // The counts change first, while the row still exists, so that setFilesInfo can compare button
    // states.
    setFilesInfo(m_total - 1, status == MFileTransferItem::StatusFinished ? m_finished - 1 : m_finished,
                 isFailed(status) ? m_failed - 1 : m_failed);
    // The manager destroys the item; the panel forgets it first.
    if (QStandardItem* rowItem = m_rowMap.take(item))
        m_model->removeRow(rowItem->row());
    if (m_transferManager)
        m_transferManager->removeItem(item);
}

void AFileTransferStatusBar::slotRequestShowDestination(MFileTransferItem* item)
{
    if (!item || !m_rowMap.contains(item))
        return;
    if (item->getIsDownload()) {
        QString path = item->getLocalPath();
        // An unfinished download exists only under its partial name, so that file is the one
        // shown.
        if (item->getStatus() != MFileTransferItem::StatusFinished)
            path += TRVController::BFileTransferWorker::PARTIAL_SUFFIX;
        // The notice runs its own loop, during which the panel may go; nothing of the panel
        // is used after it.
        const QPointer<QWidget> top(m_topWindow);
        // A missing file still gets the explorer call once the notice closes.
        if (!QFileInfo::exists(path))
            AWarningDialog::information(QString(), QStringLiteral("打开的文件不存在"), m_topWindow, QString());
        Util::FileUtil::showInExplorer(path, top.data());
        return;
    }
    // Uploads collapse the panel and ask the window to open the item's workspace and parent path
    // with its file id.
    setExpandedMode(false);
    emit requestGotoDocument(item->getWorkspaceId(), item->getRemoteParentPath(), true, item->getFileId());
}

void AFileTransferStatusBar::slotRequestPasteClipboard()
{
    // Hands over the clipboard's current data for upload; the receiver decides what it holds.
    emit requestUploadFiles(QApplication::clipboard()->mimeData(QClipboard::Clipboard));
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
