#pragma once

#include <QStandardItemModel>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

// The folder tree's items: every node answers that it has children, so each one shows an
// expand arrow before its folder was ever read and after it turned out to hold none.
class ADirectoryTreeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    // The role under which a node carries its folder as an MWeakFile.
    static constexpr int FolderRole = Qt::UserRole + 1;

    explicit ADirectoryTreeModel(QObject* parent = nullptr);

    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
