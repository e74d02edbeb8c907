#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The picture and hint an empty view shows in place of its rows, drawn centred on
// the widget from inside its paint event. A null widget draws nothing.
void paintTip(QWidget* widget, const QImage& image, const QString& title, const QString& subtitle);

void paintFileEmptyTip(QWidget* widget);
void paintFavoriteEmptyTip(QWidget* widget);
void paintShareEmptyTip(QWidget* widget);

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
