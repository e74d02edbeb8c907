#pragma once

#include "MFile.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace Brevik {
namespace Pav {
namespace TRVModel {
class MWorkspace;
}
namespace TRVStudio {

// The breadcrumb of the open folder: "全部文件 >  A >  B". A click on the crumb of an
// ancestor shows that ancestor and reports it. Holds the folder weakly only, so a deleted
// folder makes clicks do nothing until a new one is set. GUI thread only.
class ZNavigationBar : public QWidget
{
    Q_OBJECT
public:
    explicit ZNavigationBar(QWidget* parent = nullptr);
    ~ZNavigationBar() override;

    // With no workspace or a folder that is gone the crumbs are cleared and the stored
    // workspace and folder are forgotten.
    void setCurrentDocument(TRVModel::MWorkspace* workspace, const TRVModel::MWeakFile& folder);
    TRVModel::MWeakFile getCurrentDocument() const { return mFolder; }
    TRVModel::MWorkspace* getCurrentWorkspace() const { return mWorkspace; }

    // The names shown, root first, and the index under the pointer (-1 for none).
    const QStringList& crumbs() const { return mCrumbs; }
    int hoveredCrumb() const { return mHoveredCrumb; }
    // Hit areas of the crumbs; empty until the first paint after a change of path.
    const QList<QRect>& crumbRects() const { return mCrumbRects; }

signals:
    void documentClicked(Brevik::Pav::TRVModel::MWorkspace* workspace,
                         const Brevik::Pav::TRVModel::MWeakFile& folder);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int crumbAt(const QPoint& pos) const;
    void setHoveredCrumb(int index);
    void forgetDocument();

    TRVModel::MWorkspace* mWorkspace = nullptr;
    TRVModel::MWeakFile mFolder;
    QStringList mCrumbs;
    QList<QRect> mCrumbRects;
    bool mRectsValid = false;
    int mHoveredCrumb = -1;
    QString mColor = QStringLiteral("#408CDF");
    QString mPressedColor = QStringLiteral("#408CDF");
    bool mPressed = false;
};

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
