/*
 * Draws the path from a fixed root label down to the current folder, and turns a click on an
 * ancestor crumb into navigation. setCurrentDocument builds mCrumbs by walking up the parents.
 * paintEvent draws the crumbs and, on the first paint after a change, records each crumb's hit
 * rectangle. Mouse moves map the pointer to a crumb through those rectangles. On release the bar
 * walks up from the stored folder by the clicked crumb's distance from the end. mRectsValid ties
 * these steps together: each change of path clears it, so the rectangles are rebuilt on the next
 * paint.
 */
#include "Widgets/ZNavigationBar.h"

#include "MWorkspace.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

using TRVModel::MFile;
using TRVModel::MWeakFile;
using TRVModel::MWorkspace;

namespace {

const int kMaxCrumbLength = 20;

// Names longer than 20 characters become their first 20 plus "...". Widths and hit areas are
// measured on this shortened text.
QString shownCrumb(const QString& crumb)
{
    if (crumb.size() <= kMaxCrumbLength)
        return crumb;
    return crumb.left(kMaxCrumbLength) + QStringLiteral("...");
}

} // namespace

ZNavigationBar::ZNavigationBar(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

ZNavigationBar::~ZNavigationBar() = default;

// Also drops the hover and the hand cursor, so no crumb stays highlighted over an empty bar.
void ZNavigationBar::forgetDocument()
{
    mWorkspace = nullptr;
    mFolder.clear();
    mCrumbs.clear();
    mRectsValid = false;
    mHoveredCrumb = -1;
    unsetCursor();
}

void ZNavigationBar::setCurrentDocument(MWorkspace* workspace, const MWeakFile& folder)
{
    QSharedPointer<MFile> current = folder.toStrongRef();
    if (!workspace || !current) {
        // Keeping the old workspace here would let a later click report a workspace that
        // may have been deleted in the meantime.
        forgetDocument();
        update();
        return;
    }

    mWorkspace = workspace;
    mFolder = folder;
    mCrumbs.clear();
    // Each step adds the current file's name in front and moves up one level. The topmost file,
    // which has no parent, never adds its own name; the root label below stands for it. Example:
    // root > A > B with folder B adds B, then A, stops at root and gives [label, A, B].
    for (QSharedPointer<MFile> parent = current->getParent(); parent; parent = parent->getParent()) {
        mCrumbs.prepend(current->getFileName());
        current = parent;
    }
    mCrumbs.prepend(QStringLiteral("全部文件"));
    mRectsValid = false;
    update();
}

void ZNavigationBar::paintEvent(QPaintEvent* /*event*/)
{
    // The rectangles are rebuilt only on the first paint after a change of path; later paints keep
    // the stored list.
    if (!mRectsValid)
        mCrumbRects.clear();

    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);

    const QFontMetrics metrics = fontMetrics();
    // Places the baseline so that the ascent is centred vertically in the bar.
    const int baseline = (metrics.ascent() + height()) / 2;
    const QString separator = QStringLiteral(" >  ");
    const int separatorWidth = metrics.horizontalAdvance(separator);
    const QPen defaultPen = painter.pen();
    const QFont defaultFont = painter.font();

    int x = 0;
    for (int k = 0; k < mCrumbs.size(); ++k) {
        if (k > 0) {
            painter.drawText(x, baseline, separator);
            x += separatorWidth;
        }
        const QString text = shownCrumb(mCrumbs.at(k));
        const int textWidth = metrics.horizontalAdvance(text);
        // The hovered crumb is underlined and drawn in mPressedColor while a button is down,
        // otherwise in mColor. The default font and pen are restored afterwards, so the separators
        // and later crumbs draw plain.
        if (k == mHoveredCrumb) {
            QFont underlined = font();
            underlined.setUnderline(true);
            painter.setFont(underlined);
            painter.setPen(QColor(mPressed ? mPressedColor : mColor));
            painter.drawText(x, baseline, text);
            painter.setFont(defaultFont);
            painter.setPen(defaultPen);
        } else {
            painter.drawText(x, baseline, text);
        }
        if (!mRectsValid)
            mCrumbRects.append(QRect(x, baseline - metrics.ascent(), textWidth, metrics.ascent()));
        x += textWidth;
    }
    mRectsValid = true;
}

int ZNavigationBar::crumbAt(const QPoint& pos) const
{
    for (int k = 0; k < mCrumbRects.size(); ++k) {
        const QRect& area = mCrumbRects.at(k);
        // All crumbs share one row, so a y outside the first rectangle rules out every crumb. The
        // +1 on the right and bottom accepts one pixel past QRect's inclusive edge (right() is
        // left + width - 1), so the whole text width counts.
        if (pos.y() < area.top() || pos.y() > area.bottom() + 1)
            return -1;
        if (pos.x() >= area.left() && pos.x() <= area.right() + 1)
            return k;
    }
    return -1;
}

void ZNavigationBar::setHoveredCrumb(int index)
{
    // Skips repeated moves within the same crumb, so the cursor is not reset and nothing repaints
    // on every move.
    if (index == mHoveredCrumb)
        return;
    mHoveredCrumb = index;
    if (index < 0)
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    update();
}

void ZNavigationBar::mouseMoveEvent(QMouseEvent* event)
{
    setHoveredCrumb(crumbAt(event->pos()));
    QWidget::mouseMoveEvent(event);
}

void ZNavigationBar::leaveEvent(QEvent* event)
{
    mHoveredCrumb = -1;
    // Otherwise the hand would stay when the pointer comes back between the crumbs.
    unsetCursor();
    update();
    QWidget::leaveEvent(event);
}

void ZNavigationBar::mousePressEvent(QMouseEvent* event)
{
    // Repaints only when a crumb is hovered, so that crumb switches to the pressed colour.
    mPressed = true;
    if (mHoveredCrumb >= 0)
        update();
    QWidget::mousePressEvent(event);
}

void ZNavigationBar::mouseReleaseEvent(QMouseEvent* event)
{
    // mPressed is cleared before any early return, so the pressed colour never stays after a
    // release.
    QWidget::mouseReleaseEvent(event);
    mPressed = false;
    QSharedPointer<MFile> ancestor = mFolder.toStrongRef();
    if (!ancestor || !mWorkspace)
        return;
    // Only a crumb that is on screen now counts: the hovered index may stem from a
    // longer path shown before.
    const int shownCount = mRectsValid ? qMin(mCrumbs.size(), mCrumbRects.size()) : 0;
    // The last shown crumb is the current folder, so shownCount - 1 leaves it out and a click on
    // it does nothing.
    if (mHoveredCrumb < 0 || mHoveredCrumb >= shownCount - 1)
        return;

    // The number of steps is the crumb's distance from the end. Example: with [root, A, B, C] and
    // A hovered (index 1), steps = 4 - 1 - 1 = 2, so the walk goes C to B to A. It stops early if
    // the parent chain ends first.
    for (int steps = mCrumbs.size() - 1 - mHoveredCrumb; steps > 0; --steps) {
        QSharedPointer<MFile> parent = ancestor->getParent();
        if (!parent)
            break;
        ancestor = parent;
    }
    // Copies are taken so the signal carries exactly the values passed to setCurrentDocument,
    // which rewrites the members.
    MWorkspace* workspace = mWorkspace;
    const MWeakFile target = ancestor.toWeakRef();
    setCurrentDocument(workspace, target);
    emit documentClicked(workspace, target);
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
