#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// What an empty file view says. Only a folder that was listed is known to be empty;
// after a listing that failed the view says so, and with no folder at all (signed out)
// it says nothing.
enum class ListState { Listed, ListingFailed, NoFolder };

// The picture and hint an empty view shows in place of its rows, drawn centred on
// the widget from inside its paint event. A null widget draws nothing.
void paintTip(QWidget* widget, const QImage& image, const QString& title, const QString& subtitle);

void paintFileEmptyTip(QWidget* widget);
void paintFavoriteEmptyTip(QWidget* widget);
void paintShareEmptyTip(QWidget* widget);
// In place of a file list whose listing failed: no picture of an empty folder.
void paintListingFailedTip(QWidget* widget);

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
