// The workspace switcher: the button with its drop-down open.

#include "Gallery.h"

#include "ACloudWorld.h"
#include "Workspace/AWorkspaceButton.h"

#include <BZCloudManager.h>
#include <MWorkspace.h>
#include <MWorkspaceQuota.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <memory>

using namespace Brevik::Pav::TRVStudio;
using Brevik::Pav::TRVModel::MWorkspace;
using Brevik::Pav::TRVModel::MWorkspaceQuota;

namespace {

// Draws a 60 by 45 image of one colour with a bold white letter at its centre, and returns it
// encoded as PNG bytes in memory.
QByteArray sampleLogo(const QColor& colour, const QString& letter)
{
    QImage image(60, 45, QImage::Format_ARGB32);
    image.fill(colour);
    {
        QPainter painter(&image);
        QFont font;
        font.setPixelSize(26);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, letter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A workspace as the cloud manager keeps it; the manager owns it once listed.
MWorkspace* sampleWorkspace(const QString& id, const QString& name, qint64 used, qint64 quota, const QByteArray& logo)
{
    auto* workspace = new MWorkspace();
    workspace->setId(id);
    workspace->setName(name);
    workspace->setLogoData(logo);
    auto* q = new MWorkspaceQuota();
    q->setStorageUsed(used);
    q->setStorageQuota(quota);
    workspace->setQuota(q);
    return workspace;
}

} // namespace

TRV_GALLERY_PAGE(workspaceButton)
{
    // One gibibyte as a long long, so that products such as 19 * gb do not overflow int.
    const qint64 gb = 1024LL * 1024 * 1024;
    ACloudWorld world;
    QList<MWorkspace*>* listed = world.getZCloudManager()->getWorkspaces();
    // Four workspaces cover the cases: 3 of 10 GB with a logo, 8.5 of 10 GB without one, a long
    // name at 19 of 20 GB, and 0 of 0.
    listed->append(sampleWorkspace(QStringLiteral("w1"), QStringLiteral("城市综合体项目"), 3 * gb, 10 * gb,
                                   sampleLogo(QColor(QStringLiteral("#408CDF")), QStringLiteral("城"))));
    listed->append(sampleWorkspace(QStringLiteral("w2"), QStringLiteral("Team Space"), 8 * gb + gb / 2, 10 * gb,
                                   QByteArray()));
    listed->append(sampleWorkspace(QStringLiteral("w3"), QStringLiteral("一个名字很长很长很长很长很长很长的项目空间"),
                                   19 * gb, 20 * gb, sampleLogo(QColor(QStringLiteral("#45D87C")), QStringLiteral("长"))));
    listed->append(sampleWorkspace(QStringLiteral("w4"), QStringLiteral("Empty Space"), 0, 0, QByteArray()));

    QWidget* top = session.parentWindow();
    auto button = std::make_unique<AWorkspaceButton>(top);
    button->setGeometry(0, 0, 300, 70);
    // The context is set before the two signals are emitted by hand, as the manager would emit
    // them after a query. The first listed workspace is reported as the active one.
    button->initContext(&world, top);
    emit world.getZCloudManager()->queryAllWorkspaceFinished(true);
    emit world.getZCloudManager()->activeWorkspaceChanged(listed->first());
    button->show();
    session.save(button.get());

    // Clicking opens the drop-down. The whole window is saved rather than the button, so the
    // opened list is in the picture.
    button->click();
    session.settle();
    session.save(top, QStringLiteral("open"));
}
