#include "ZMenu.h"

namespace Brevik {
namespace Pav {
namespace TRVStudio {

ZMenu::ZMenu(QWidget* parent)
    : QMenu(parent)
{
}

ZMenu::ZMenu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
