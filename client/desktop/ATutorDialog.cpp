/*
 * Shows a frameless, translucent modal dialog that covers its parent with a dark layer and centres
 * a 600 by 300 box offering the personal space and a project space. Hovering the project tile
 * swaps the create icon and label colour through setCreateHighlighted. Clicking the tile closes
 * the dialog and opens createWorkspaceUrl through the world's jumpLinkByToken. showTutorial is the
 * entry point: it sizes the dialog to the parent and runs it with exec.
 */
#include "ATutorDialog.h"

#include "ACloudWorld.h"
#include "ServiceConfig.h"
#include "Widgets/ZWidget.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Brevik {
namespace Pav {
namespace TRVDesktop {

namespace {

// Creates a QLabel parented to the content widget, gives it an object name that style sheets and
// findChild can match, and appends it to the layout.
QLabel* addLabel(QWidget* parent, QBoxLayout* layout, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    layout->addWidget(label);
    return label;
}

// Each spacer grows along one axis and keeps its minimum on the other; the width and height given
// serve only as its size hint.
QSpacerItem* horizontalSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem* verticalSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

ATutorDialog::ATutorDialog(TRVStudio::ACloudWorld* world, QWidget* parent)
    : QDialog(parent)
    , mWorld(world)
{
    setupForm();
    // Only the half-transparent layer and the box are seen.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Sets the unhovered look once, since setupForm gives the create icon and label no style sheet
    // of their own.
    setCreateHighlighted(false);
    // The close button is found by object name, so renaming sysCloseButton in setupForm breaks
    // this link; a null sender makes connect fail with only a run-time warning.
    connect(findChild<QPushButton*>(QStringLiteral("sysCloseButton")), SIGNAL(clicked()), this, SLOT(close()));
    // String-based connections are checked only at run time, so these names must match ZWidget's
    // signals exactly.
    connect(mWsProjectIcon, SIGNAL(entered()), this, SLOT(slotCreateWorkspaceEntered()));
    connect(mWsProjectIcon, SIGNAL(leaved()), this, SLOT(slotCreateWorkspaceLeaved()));
    connect(mWsProjectIcon, SIGNAL(clicked()), this, SLOT(slotCreateWorkspace()));
}

ATutorDialog::~ATutorDialog() = default;

void ATutorDialog::setupForm()
{
    setObjectName(QStringLiteral("ATutorDialog"));
    // The maximum equals the start size, so when showTutorial resizes to a larger parent the
    // dialog stays capped at 960 by 710.
    resize(960, 710);
    setMaximumSize(960, 710);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("bgContainer"));
    // Alpha 96 of 255 lays black at about 38 percent opacity over what is behind, seen only
    // because of WA_TranslucentBackground.
    background->setStyleSheet(QStringLiteral("QWidget#bgContainer {background: rgba(0, 0, 0, 96)}"));
    outer->addWidget(background);
    // A single grid cell with AlignCenter keeps the fixed-size box centred however large the
    // background grows.
    auto* centring = new QGridLayout(background);
    centring->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget(background);
    content->setObjectName(QStringLiteral("contentContainer"));
    content->setFixedSize(600, 300);
    content->setStyleSheet(QStringLiteral("QWidget#contentContainer {border: 1px solid #2272CA; background: white}\n"
                                          "QLabel {font-size: 14px}"));
    centring->addWidget(content, 0, 0, Qt::AlignCenter);

    auto* box = new QVBoxLayout(content);
    box->setObjectName(QStringLiteral("verticalLayout_7"));
    box->setSpacing(25);
    box->setContentsMargins(0, 0, 0, 0);

    // An expanding spacer pushes the close button right, and the margins inset it 10 pixels from
    // the top and right edges.
    auto* closeRow = new QHBoxLayout();
    closeRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    closeRow->setContentsMargins(0, 10, 10, 0);
    closeRow->addItem(horizontalSpacer(40, 14));
    auto* closeButton = new QPushButton(content);
    closeButton->setObjectName(QStringLiteral("sysCloseButton"));
    closeButton->setFixedSize(14, 14);
    closeButton->setToolTip(QStringLiteral("关闭"));
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet(QStringLiteral(
        "QPushButton {border: none; background: transparent; "
        "image: url(:/TRVDesktop/Resources/Images/General/SysButton/sys_close_big.png)}\n"
        "QPushButton:hover {image: url(:/TRVDesktop/Resources/Images/General/SysButton/sys_close_big_hover.png)}"));
    closeRow->addWidget(closeButton);
    box->addLayout(closeRow);

    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(50);
    row->addItem(horizontalSpacer(40, 20));

    auto* personal = new QVBoxLayout();
    personal->setObjectName(QStringLiteral("verticalLayout_5"));
    personal->setSpacing(10);
    auto* personalIcon = new QWidget(content);
    personalIcon->setObjectName(QStringLiteral("wsPersonalIcon"));
    personalIcon->setFixedSize(200, 150);
    personalIcon->setStyleSheet(QStringLiteral(
        "QWidget#wsPersonalIcon {border-image: url(:/TRVDesktop/Resources/Images/Main/Workspace/default-ws-personal.png)}"));
    personal->addWidget(personalIcon);
    auto* personalText = new QVBoxLayout();
    personalText->setSpacing(3);
    addLabel(content, personalText, "label", QStringLiteral("个人空间"));
    addLabel(content, personalText, "label_3", QStringLiteral("0/5GB"));
    personal->addLayout(personalText);
    personal->addItem(verticalSpacer(20, 40));
    row->addLayout(personal);

    auto* separator = new QVBoxLayout();
    separator->addItem(verticalSpacer(20, 10));
    auto* line = new QFrame(content);
    line->setObjectName(QStringLiteral("sepLine"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(1, 150);
    line->setStyleSheet(QStringLiteral("border: none; background: #EEEEEE"));
    separator->addWidget(line);
    separator->addItem(verticalSpacer(20, 10));
    row->addLayout(separator);

    auto* project = new QVBoxLayout();
    project->setObjectName(QStringLiteral("verticalLayout_3"));
    project->setSpacing(10);
    // Only the project tile is a ZWidget, because it needs the enter, leave and click signals
    // wired in the constructor; the personal tile is a plain QWidget with no interaction.
    mWsProjectIcon = new TRVStudio::ZWidget(content);
    mWsProjectIcon->setObjectName(QStringLiteral("wsProjectIcon"));
    mWsProjectIcon->setFixedSize(200, 150);
    mWsProjectIcon->setCursor(Qt::PointingHandCursor);
    mWsProjectIcon->setStyleSheet(
        QStringLiteral("QWidget#wsProjectIcon {border-image: "
                       "url(:/TRVDesktop/Resources/Images/Main/Workspace/default-ws-project-mask.png)}"));
    // The tile's own layout centres the create row between equal 44-pixel spacers inside its
    // 150-pixel height.
    auto* iconColumn = new QVBoxLayout(mWsProjectIcon);
    iconColumn->setObjectName(QStringLiteral("verticalLayout_9"));
    iconColumn->addItem(verticalSpacer(20, 44));
    auto* createRow = new QHBoxLayout();
    createRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    createRow->addItem(horizontalSpacer(20, 20));
    mWsCreateIcon = new QWidget(mWsProjectIcon);
    mWsCreateIcon->setObjectName(QStringLiteral("wsCreateIcon"));
    mWsCreateIcon->setFixedSize(24, 24);
    createRow->addWidget(mWsCreateIcon);
    mWsCreateLabel = new QLabel(QStringLiteral("新建项目空间"), mWsProjectIcon);
    mWsCreateLabel->setObjectName(QStringLiteral("wsCreateLabel"));
    mWsCreateLabel->setAlignment(Qt::AlignCenter);
    createRow->addWidget(mWsCreateLabel);
    createRow->addItem(horizontalSpacer(20, 20));
    iconColumn->addLayout(createRow);
    iconColumn->addItem(verticalSpacer(20, 44));
    project->addWidget(mWsProjectIcon);
    auto* projectText = new QVBoxLayout();
    projectText->setSpacing(3);
    addLabel(content, projectText, "label_4", QStringLiteral("你可以创建一个免费的项目空间"));
    addLabel(content, projectText, "label_5", QStringLiteral("容量：<span style=\"color:#ff0000\">20GB</span>"));
    addLabel(content, projectText, "label_6", QStringLiteral("成员：<span style=\"color:#ff0000\">5人</span>"));
    project->addLayout(projectText);
    project->addItem(verticalSpacer(20, 40));
    row->addLayout(project);

    row->addItem(horizontalSpacer(40, 20));
    box->addLayout(row);
    box->addItem(verticalSpacer(20, 10));
}

// Both style sheets are replaced on every call: true gives ws_create_hover.png and a #3F8CDF
// label, while false gives ws_create.png and a white label.
void ATutorDialog::setCreateHighlighted(bool highlighted)
{
    mWsCreateIcon->setStyleSheet(
        QStringLiteral("QWidget#wsCreateIcon {background: transparent; image: url(:/TRVDesktop/Resources/Images/Main/"
                       "Workspace/%1)}")
            .arg(highlighted ? QStringLiteral("ws_create_hover.png") : QStringLiteral("ws_create.png")));
    mWsCreateLabel->setStyleSheet(QStringLiteral("QLabel#wsCreateLabel {color: %1; font-size: 14px}")
                                      .arg(highlighted ? QStringLiteral("#3F8CDF") : QStringLiteral("white")));
}

void ATutorDialog::showTutorial(TRVStudio::ACloudWorld* world, QWidget* parent)
{
    // Created on the stack and run with exec, so the call blocks until the dialog closes, and the
    // dialog is destroyed on return.
    ATutorDialog dialog(world, parent);
    // With no parent the dialog keeps its 960 by 710 start size.
    if (parent)
        dialog.resize(parent->size());
    dialog.exec();
}

QString ATutorDialog::createWorkspaceUrl()
{
    // Built on each call, so a change to the configured collaboration host is picked up; the path
    // after the host never varies.
    return QStringLiteral("https://") + ServiceConfig::hostName(ServiceConfig::Host::Collaboration)
           + QStringLiteral("/workspace/process/process_type/buy/ws_type/10003");
}

void ATutorDialog::slotCreateWorkspace()
{
    // Closing first lets exec in showTutorial return; with a null world no link opens.
    close();
    if (mWorld)
        mWorld->jumpLinkByToken(createWorkspaceUrl());
}

void ATutorDialog::slotCreateWorkspaceEntered()
{
    setCreateHighlighted(true);
}

void ATutorDialog::slotCreateWorkspaceLeaved()
{
    setCreateHighlighted(false);
}

} // namespace TRVDesktop
} // namespace Pav
} // namespace Brevik
