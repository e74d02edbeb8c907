#include "ZFileDropWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZFileDropWidget::ZFileDropWidget(QWidget* parent, Qt::WindowFlags flags)
    : ZWidget(parent, flags)
{
    setAcceptDrops(true);
}

void ZFileDropWidget::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZFileDropWidget::dropEvent(QDropEvent* event)
{
    // Taken, so the file manager the files came from sees a finished copy.
    event->acceptProposedAction();
    emit filesDropped(event->mimeData());
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
