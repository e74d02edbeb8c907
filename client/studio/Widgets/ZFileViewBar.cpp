/*
 * Builds the toolbar by hand in nested row layouts: the up button, a breadcrumb taking the spare
 * width, then refresh, the tree toggle and the two mode buttons side by side. Every button is a
 * fixed 22 x 22 push button that createButton names for the style sheet.
 */
#include "Widgets/ZFileViewBar.h"

#include "Widgets/ZNavigationBar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace Brevik {
namespace Pav {
namespace TRVStudio {

namespace {

const QSize kButtonSize(22, 22);

} // namespace

ZFileViewBar::ZFileViewBar(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZFileViewBar"));
    resize(790, 26);
    setWindowTitle(QStringLiteral("ZFileViewBar"));

    auto* barLayout = new QHBoxLayout(this);
    barLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    barLayout->setSpacing(10);
    barLayout->setContentsMargins(10, 0, 0, 0);

    mUpwardButton = createButton("upwardButton", QStringLiteral("返回上级"));
    barLayout->addWidget(mUpwardButton);

    mNavigationBar = new ZNavigationBar(this);
    mNavigationBar->setObjectName(QStringLiteral("navigationBar"));
    // Expanding with minimum 0 gives the breadcrumb all spare width and lets it shrink first, so
    // the fixed buttons keep their size.
    mNavigationBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    mNavigationBar->setMinimumWidth(0);
    mNavigationBar->setMaximumWidth(QWIDGETSIZE_MAX);
    mNavigationBar->setFixedHeight(22);
    barLayout->addWidget(mNavigationBar);

    auto* toolLayout = new QHBoxLayout();
    toolLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    toolLayout->setSpacing(5);
    mRefreshButton = createButton("refreshButton", QStringLiteral("刷新"));
    toolLayout->addWidget(mRefreshButton);
    mDirectoryTreeButton = createButton("directoryTreeButton", QString());
    mDirectoryTreeButton->setCheckable(true);
    mDirectoryTreeButton->setChecked(true);
    toolLayout->addWidget(mDirectoryTreeButton);

    auto* modeLayout = new QHBoxLayout();
    modeLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // No spacing, so the two mode buttons touch as one pair.
    modeLayout->setSpacing(0);
    mListModeButton = createButton("listModeButton", QStringLiteral("列表浏览"));
    mListModeButton->setCheckable(true);
    mListModeButton->setChecked(false);
    modeLayout->addWidget(mListModeButton);
    mIconModeButton = createButton("iconModeButton", QStringLiteral("缩略图浏览"));
    mIconModeButton->setCheckable(true);
    // Icon mode starts checked and list mode not; nothing here makes the pair exclusive.
    mIconModeButton->setChecked(true);
    modeLayout->addWidget(mIconModeButton);
    toolLayout->addLayout(modeLayout);
    barLayout->addLayout(toolLayout);

    // Called by hand before connecting: setChecked(true) above emitted toggled while nothing was
    // connected, and the tree button's tool tip would otherwise stay empty.
    slotDirectoryTreeButtonToggled(mDirectoryTreeButton->isChecked());
    connect(mDirectoryTreeButton, &QPushButton::toggled, this, &ZFileViewBar::slotDirectoryTreeButtonToggled);
}

ZFileViewBar::~ZFileViewBar() = default;

QPushButton* ZFileViewBar::createButton(const char* objectName, const QString& toolTip)
{
    auto* button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(kButtonSize);
    button->setToolTip(toolTip);
    return button;
}

void ZFileViewBar::slotDirectoryTreeButtonToggled(bool checked)
{
    // From toggled the state already matches and is left alone; an outside call sets the button to
    // the requested state first.
    if (mDirectoryTreeButton->isChecked() != checked)
        mDirectoryTreeButton->setChecked(checked);
    mDirectoryTreeButton->setToolTip(checked ? QStringLiteral("隐藏目录树") : QStringLiteral("查看目录树"));
}

} // namespace TRVStudio
} // namespace Pav
} // namespace Brevik
