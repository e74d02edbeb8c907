#pragma once

#include <QMenu>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The base of the client's pop-up menus; the style sheet gives its look.
class ZMenu : public QMenu
{
    Q_OBJECT
public:
    explicit ZMenu(QWidget* parent = nullptr);
    explicit ZMenu(const QString& title, QWidget* parent = nullptr);
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
