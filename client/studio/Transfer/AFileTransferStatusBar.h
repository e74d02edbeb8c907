#pragma once

#include "Widgets/ZFileDropWidget.h"

#include <QMap>
#include <QTimer>

#include <memory>

class QFrame;
class QLabel;
class QMimeData;
class QPushButton;
class QStandardItem;
class QStandardItemModel;

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MFileTransferItem;
}
namespace TRVController {
class BFileTransferManager;
}
namespace TRVStudio {

class ZWidget;
class ZFileTransferDetailView;

// The panel at the bottom of the document area while uploads and downloads exist: a bar
// that sums up the transfer queue and an expandable list of every transfer. It follows
// the queue through the transfer manager's signals and changes it only through the
// manager's calls; it is hidden whenever the queue is empty.
class AFileTransferStatusBar : public ZFileDropWidget
{
    Q_OBJECT
public:
    AFileTransferStatusBar(QWidget* topWindow, TRVController::BFileTransferManager* transferManager,
                           QWidget* parent = nullptr);
    ~AFileTransferStatusBar() override;

    // The bar's speed text for bytes per second: "-/s" for none, else "1.50K/s".
    static QString speedText(int bytesPerSecond);

signals:
    void resized();
    void requestUploadFiles(const QMimeData* mimeData);
    void requestGotoDocument(const QString& workspaceId, const QString& remoteParentPath, bool select,
                             const QString& fileId);

private slots:
    void slotModeButtonClicked();
    void slotCloseButtonClicked();
    void slotRetryButtonClicked();
    void slotTransferItemAdded(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void slotLoadTransferItemsFromDBFinished(bool success);
    void slotTransferItemProgressUpdated(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void slotTransferItemStatusUpdated(Brevik::Pav::TRVModel::MFileTransferItem* item, int oldStatus,
                                       int newStatus);
    void slotTransferItemSizeUpdated(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void slotSpeedCheckTimerTriggered();
    void slotRequestRetryItem(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void slotRequestDeleteItem(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void slotRequestShowDestination(Brevik::Pav::TRVModel::MFileTransferItem* item);
    void slotRequestPasteClipboard();

private:
    void setupForm();
    void init();
    void initModel();
    QList<QStandardItem*> createRow(TRVModel::MFileTransferItem* item) const;
    // Shows an upload's destination as the user knows it ("/plans/2026"), or as addressed
    // while the names of the folder are not known yet.
    void showUploadDestination(TRVModel::MFileTransferItem* item, QStandardItem* destinationItem) const;
    // The destinations of the uploads into the folder, once its names are known.
    void showFolderNames(const QString& folderId);
    void addItemToModel(TRVModel::MFileTransferItem* item);
    void clear();
    void setFilesInfo(int total, int finished, int failed);
    void updateBar();
    void updateButtons();
    void setExpandedMode(bool expanded);
    // Repaints the given columns of the item's row.
    void updateCells(QStandardItem* rowItem, std::initializer_list<int> columns);
    bool allEnded() const { return m_total == m_finished + m_failed; }
    enum class ButtonState { Running, AllSucceeded, SomeFailed };
    ButtonState buttonState() const;

    // The form.
    ZWidget* m_barContainer = nullptr;
    QWidget* m_finishContainer = nullptr;
    QWidget* m_statusIcon = nullptr;
    QLabel* m_resultLabel = nullptr;
    QWidget* m_ongoingContainer = nullptr;
    QLabel* m_ongoingLabel = nullptr;
    QLabel* m_speedLabel = nullptr;
    QFrame* m_line = nullptr;
    QPushButton* m_modeButton = nullptr;
    QWidget* m_contentContainer = nullptr;
    ZFileTransferDetailView* m_fileTreeView = nullptr;
    QPushButton* m_retryButton = nullptr;
    QPushButton* m_ignoreCloseButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_cancelAllButton = nullptr;

    QWidget* m_topWindow;
    TRVController::BFileTransferManager* m_transferManager;
    std::unique_ptr<QStandardItemModel> m_model;
    int m_total = 0;
    int m_finished = 0;
    int m_failed = 0;
    QTimer m_speedTimer;
    bool m_expanded = false;
    QMap<TRVModel::MFileTransferItem*, QStandardItem*> m_rowMap;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
