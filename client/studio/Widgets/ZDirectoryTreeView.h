#pragma once

#include <QTreeView>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The explorer's folder tree: a compact, read-only tree without a header.
class ZDirectoryTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ZDirectoryTreeView(QWidget* parent = nullptr);
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
