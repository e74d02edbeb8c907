#pragma once

#include "Widgets/ZWidget.h"

class QMimeData;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// A widget that takes files dragged onto it from the desktop and hands the dropped data
// to its owner, who reads the URLs.
class ZFileDropWidget : public ZWidget
{
    Q_OBJECT
public:
    explicit ZFileDropWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void filesDropped(const QMimeData* mimeData);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
