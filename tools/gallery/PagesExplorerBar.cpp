// The explorer's toolbar with a three-level path: a crumb hovered, the list mode with the
// tree hidden at the top folder, a long folder name shortened, and the bar too narrow for
// its path. The folders are made on the client; no login is needed.

#include "Gallery.h"

#include "MFile.h"
#include "MWorkspace.h"
#include "Widgets/ZFileViewBar.h"
#include "Widgets/ZNavigationBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Brevik::Pav;
using TRVModel::MFile;
using TRVStudio::ZFileViewBar;
using TRVStudio::ZNavigationBar;
using MFileShared = QSharedPointer<MFile>;

namespace {

MFileShared folderBelow(const MFileShared& parent, const QString& name)
{
    MFileShared folder(new MFile());
    folder->setFileName(name);
    folder->setIsFolder(true);
    if (parent)
        parent->addChild(folder, parent);
    return folder;
}

// The bar on a white strip, as the explorer shows it above its list.
struct Strip {
    QWidget window;
    ZFileViewBar* bar = nullptr;

    explicit Strip(int width)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 2, 10, 2);
        bar = new ZFileViewBar(&window);
        layout->addWidget(bar);
        window.resize(width, 30);
    }

    // Points at a crumb the way the pointer does.
    void hover(Gallery::Session& session, int crumb)
    {
        ZNavigationBar* crumbs = bar->navigationBar();
        session.settle();
        crumbs->grab();
        if (crumb >= crumbs->crumbRects().size())
            return;
        const QPoint at = crumbs->crumbRects().at(crumb).center();
        QMouseEvent move(QEvent::MouseMove, at, crumbs->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(crumbs, &move);
    }
};

} // namespace

TRV_GALLERY_PAGE(zFileViewBar)
{
    TRVModel::MWorkspace workspace;
    const MFileShared root = folderBelow({}, QStringLiteral("/"));
    const MFileShared documents = folderBelow(root, QStringLiteral("Documents"));
    const MFileShared reports = folderBelow(documents, QStringLiteral("Reports"));
    const MFileShared year = folderBelow(reports, QStringLiteral("2023"));
    const MFileShared longName = folderBelow(year, QStringLiteral("二〇二三年第一季度各项目图纸与合同汇总资料归档"));

    {
        Strip strip(800);
        strip.bar->navigationBar()->setCurrentDocument(&workspace, year.toWeakRef());
        session.save(&strip.window, QStringLiteral("path"));
        strip.hover(session, 2);
        session.save(&strip.window, QStringLiteral("hovered"));
    }
    {
        Strip strip(800);
        strip.bar->navigationBar()->setCurrentDocument(&workspace, root.toWeakRef());
        strip.bar->upwardButton()->setEnabled(false);
        strip.bar->slotDirectoryTreeButtonToggled(false);
        strip.bar->listModeButton()->setChecked(true);
        strip.bar->iconModeButton()->setChecked(false);
        session.save(&strip.window, QStringLiteral("top_list"));
    }
    {
        // Too narrow for the path: the crumbs run off the bar's right edge.
        Strip strip(480);
        strip.bar->navigationBar()->setCurrentDocument(&workspace, longName.toWeakRef());
        strip.hover(session, 4);
        session.save(&strip.window, QStringLiteral("long"));
    }
}
