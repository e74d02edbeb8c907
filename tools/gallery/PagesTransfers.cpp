// The transfer panel: running, ended with failures, collapsed, and a row in each state.

#include "Gallery.h"

#include "Transfer/AFileTransferStatusBar.h"

#include <BFileTransferManager.h>
#include <MFileTransferItem.h>

#include <QPushButton>

#include <memory>
#include <vector>

using namespace Brevik::Pav::TRVStudio;
using Brevik::Pav::TRVModel::MFileTransferItem;

namespace {

// The queue's items, fed to a panel without a manager the way the manager reports them.
class SampleQueue
{
public:
    // Keeps a reference to the bar. The bar must outlive every call made through this queue.
    explicit SampleQueue(AFileTransferStatusBar& bar) : m_bar(bar) {}

    // Builds an item whose local and remote paths are fixed folders plus the name, and keeps it
    // alive in m_items. It then announces the item to the bar and only afterwards moves it to the
    // wanted status, so the bar sees the item added before any status change.
    MFileTransferItem* add(const QString& name, bool download, qint64 size, qint64 done, int status)
    {
        auto item = std::make_unique<MFileTransferItem>();
        item->setIsDownload(download);
        item->setLocalPath(QStringLiteral("/home/user/下载/") + name);
        item->setRemotePath(QStringLiteral("项目资料/图纸/") + name);
        item->setRemoteParentPath(QStringLiteral("项目资料/图纸"));
        item->setSize(size);
        item->setBytesCompleted(done);
        MFileTransferItem* raw = item.get();
        m_items.push_back(std::move(item));
        // Calls the slot by name through Qt's meta-object system, as the manager's signals would.
        // Since the bar lives on this thread, the call runs at once.
        QMetaObject::invokeMethod(&m_bar, "slotTransferItemAdded", Q_ARG(Brevik::Pav::TRVModel::MFileTransferItem*, raw));
        // If status equals the new item's starting status, setStatus sends no update at all.
        setStatus(raw, status);
        return raw;
    }

    void setStatus(MFileTransferItem* item, int status)
    {
        // An unchanged status is not reported, so the bar never gets an update whose old and new
        // values agree.
        const int old = item->getStatus();
        if (old == status)
            return;
        // The plain ints the pages pass (0 to 4) are taken as TransferStatus values.
        item->setStatus(static_cast<MFileTransferItem::TransferStatus>(status));
        QMetaObject::invokeMethod(&m_bar, "slotTransferItemStatusUpdated",
                                  Q_ARG(Brevik::Pav::TRVModel::MFileTransferItem*, item), Q_ARG(int, old),
                                  Q_ARG(int, status));
    }

private:
    AFileTransferStatusBar& m_bar;
    // Owns every item. The bar is handed only raw pointers to them.
    std::vector<std::unique_ptr<MFileTransferItem>> m_items;
};

} // namespace

TRV_GALLERY_PAGE(transferBar)
{
    {
        // Each block builds its own bar and queue, so the rows of one shot never carry into the
        // next.
        AFileTransferStatusBar bar(nullptr, nullptr);
        SampleQueue queue(bar);
        // Sizes are in bytes: 2 * 1024 * 1024 is 2 MiB, and this row has all of it done. The next
        // row has 1200 KiB of 3 MiB done, and the last none of its 512 KiB.
        queue.add(QStringLiteral("总平面图.dwg"), true, 2 * 1024 * 1024, 2 * 1024 * 1024, 2);
        queue.add(QStringLiteral("一层平面图.dwg"), false, 3 * 1024 * 1024, 1200 * 1024, 1);
        queue.add(QStringLiteral("结构说明.pdf"), false, 512 * 1024, 0, 0);
        // Only the width is fixed, at 700 pixels. The height stays what the bar chose for itself.
        bar.resize(700, bar.height());
        session.save(&bar, QStringLiteral("running"));
    }
    {
        AFileTransferStatusBar bar(nullptr, nullptr);
        SampleQueue queue(bar);
        queue.add(QStringLiteral("总平面图.dwg"), true, 2 * 1024 * 1024, 2 * 1024 * 1024, 2);
        queue.add(QStringLiteral("立面图.dwg"), true, 1536 * 1024, 1536 * 1024, 2);
        queue.add(QStringLiteral("剖面图.dwg"), false, 800 * 1024, 200 * 1024, 3);
        bar.resize(700, bar.height());
        session.save(&bar, QStringLiteral("ended_failures"));
        // Clicking the button found by its object name switches this same bar to its collapsed
        // look for the next shot.
        bar.findChild<QPushButton*>(QStringLiteral("modeButton"))->click();
        session.save(&bar, QStringLiteral("collapsed"));
    }
    {
        AFileTransferStatusBar bar(nullptr, nullptr);
        SampleQueue queue(bar);
        // One row for each status value from 0 to 4, in order.
        queue.add(QStringLiteral("排队中的图纸.dwg"), false, 4 * 1024 * 1024, 0, 0);
        queue.add(QStringLiteral("正在下载的图纸.dwg"), true, 2048, 512, 1);
        // A zero-byte item, to show the row when there is nothing to transfer.
        queue.add(QStringLiteral("已完成的图纸.dwg"), true, 0, 0, 2);
        queue.add(QStringLiteral("失败的图纸.dwg"), false, 3 * 1024 * 1024, 1024 * 1024, 3);
        // A name far wider than its column, to show how a row handles text that does not fit.
        queue.add(QStringLiteral("中断的一个名字非常非常非常非常非常非常非常非常非常长的图纸文件.dwg"), true,
                  10 * 1024 * 1024, 7 * 1024 * 1024, 4);
        bar.resize(700, bar.height());
        session.save(&bar, QStringLiteral("rows"));
    }
}
