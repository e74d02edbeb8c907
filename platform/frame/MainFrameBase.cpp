#include "MainFrameBase.h"

#include "ChildFrameBase.h"
#include "CommandRouter.h"
#include "DockPane.h"
#include "DocumentBase.h"
#include "DocumentManager.h"
#include "FrameApplication.h"
#include "RibbonBar.h"
#include "ViewBase.h"
#include "WindowListDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace Frame {

MainFrameBase::MainFrameBase(QWidget* parent) : QMainWindow(parent)
{
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("documentTabs"));
    m_mdiArea->setViewMode(QMdiArea::TabbedView);
    m_mdiArea->setDocumentMode(true);
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setTabPosition(QTabWidget::North);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MainFrameBase::onSubWindowActivated);
    if (QTabBar* tabs = m_mdiArea->findChild<QTabBar*>()) {
        connect(tabs, &QTabBar::currentChanged, this, &MainFrameBase::updateTabButtons);
        tabs->installEventFilter(this);
    }

    m_documentList = new QToolButton(m_mdiArea);
    m_documentList->setObjectName(QStringLiteral("documentList"));
    m_documentList->setArrowType(Qt::DownArrow);
    m_documentList->setAutoRaise(true);
    m_documentList->setPopupMode(QToolButton::InstantPopup);
    auto* list = new QMenu(m_documentList);
    connect(list, &QMenu::aboutToShow, this, [this, list] {
        list->clear();
        for (ChildFrameBase* frame : childFrames()) {
            QAction* item = list->addAction(frame->windowTitle());
            item->setCheckable(true);
            item->setChecked(frame == activeChildFrame());
            QPointer<ChildFrameBase> target(frame);
            connect(item, &QAction::triggered, this, [this, target] {
                if (target)
                    activateChildFrame(target);
            });
        }
    });
    m_documentList->setMenu(list);
    m_documentList->hide();
    m_mdiArea->installEventFilter(this);

    statusBar()->setSizeGripEnabled(true);
}

MainFrameBase::~MainFrameBase()
{
    markClosing();
    // The children go after this part of the frame; their last signals must not reach it.
    QObject::disconnect(m_titleConnection);
    if (QTabBar* tabs = m_mdiArea->findChild<QTabBar*>())
        tabs->disconnect(this);
    m_mdiArea->disconnect(this);
    if (m_ribbon)
        m_ribbon->disconnect(this);
}

void MainFrameBase::markClosing()
{
    if (m_closing)
        return;
    m_closing = true;
    emit closing();
}

void MainFrameBase::addChildFrame(ChildFrameBase* frame)
{
    if (!frame)
        return;
    m_mdiArea->addSubWindow(frame);
    frame->showMaximized();
    activateChildFrame(frame);
    m_documentList->show();
    placeDocumentListButton();
    updateTabButtons();
}

void MainFrameBase::activateChildFrame(ChildFrameBase* frame)
{
    if (frame && frame->mdiArea() == m_mdiArea) {
        m_current = frame;
        m_mdiArea->setActiveSubWindow(frame);
        if (m_mdiArea->activeSubWindow() != frame) {
            // The tab area only reports activations while the frame is the active window.
            onSubWindowActivated(frame);
        }
    }
}

ChildFrameBase* MainFrameBase::activeChildFrame() const
{
    if (m_current && m_current->mdiArea() == m_mdiArea)
        return m_current.data();
    if (auto* current = qobject_cast<ChildFrameBase*>(m_mdiArea->currentSubWindow()))
        return current;
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (int i = windows.size() - 1; i >= 0; --i) {
        if (auto* frame = qobject_cast<ChildFrameBase*>(windows.at(i)))
            return frame;
    }
    return nullptr;
}

ViewBase* MainFrameBase::activeView() const
{
    ChildFrameBase* frame = activeChildFrame();
    return frame ? frame->view() : nullptr;
}

DocumentBase* MainFrameBase::activeDocument() const
{
    ViewBase* view = activeView();
    return view ? view->document() : nullptr;
}

QList<ChildFrameBase*> MainFrameBase::childFrames() const
{
    QList<ChildFrameBase*> frames;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (auto* frame = qobject_cast<ChildFrameBase*>(window))
            frames.append(frame);
    }
    return frames;
}

void MainFrameBase::setFrameTitle(const QString& title)
{
    m_frameTitle = title;
    updateTitle();
}

void MainFrameBase::updateTitle()
{
    DocumentBase* doc = activeDocument();
    if (doc && !doc->title().isEmpty())
        setWindowTitle(doc->title() + QStringLiteral(" - ") + m_frameTitle);
    else
        setWindowTitle(m_frameTitle);
}

void MainFrameBase::onSubWindowActivated(QMdiSubWindow* window)
{
    if (auto* frame = qobject_cast<ChildFrameBase*>(window)) {
        m_current = frame;
        // A tab's document fills the area: a frame that was laid aside while another
        // tab was active comes back at full size.
        if (!frame->isMaximized())
            frame->showMaximized();
    }
    QObject::disconnect(m_titleConnection);
    if (DocumentBase* doc = activeDocument()) {
        // The title follows renames of the active document.
        m_titleConnection = connect(doc, &DocumentBase::titleChanged, this, &MainFrameBase::updateTitle);
    }
    updateTitle();
    updateTabButtons();
    if (m_documentList)
        m_documentList->setVisible(!m_mdiArea->subWindowList().isEmpty());
    emit activeChildFrameChanged(activeChildFrame());
}

void MainFrameBase::updateTabButtons()
{
    // Only the active tab carries a close button.
    QTabBar* tabs = m_mdiArea->findChild<QTabBar*>();
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        if (QWidget* button = tabs->tabButton(i, QTabBar::RightSide))
            button->setVisible(i == tabs->currentIndex());
    }
}

void MainFrameBase::placeDocumentListButton()
{
    const QSize size = m_documentList->sizeHint();
    int height = size.height();
    if (QTabBar* tabs = m_mdiArea->findChild<QTabBar*>(); tabs && tabs->isVisible())
        height = tabs->height();
    m_documentList->setGeometry(m_mdiArea->width() - size.width(), 0, size.width(), height);
    m_documentList->raise();
}

bool MainFrameBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mdiArea && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeDocumentListButton();
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
        // The tab area leaves room at its right for the document list.
        auto* tabs = qobject_cast<QTabBar*>(watched);
        if (tabs && tabs->parentWidget() == m_mdiArea) {
            const int room = m_mdiArea->width() - m_documentList->sizeHint().width() - tabs->x();
            if (room > 0 && tabs->width() > room)
                tabs->resize(room, tabs->height());
            placeDocumentListButton();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrameBase::createStatusPanes(const QVector<int>& ids, const QString& sizingText)
{
    for (QLabel* pane : m_panes)
        delete pane;
    m_panes.clear();
    m_paneIds = ids;
    for (int id : ids) {
        auto* pane = new QLabel(sizingText, statusBar());
        pane->setObjectName(QStringLiteral("statusPane%1").arg(id));
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(sizingText));
        statusBar()->addWidget(pane);
        m_panes.append(pane);
    }
}

int MainFrameBase::statusPaneId(int index) const
{
    if (index < 0 || index >= m_paneIds.size())
        throw std::invalid_argument("status pane index out of range");
    return m_paneIds.at(index);
}

void MainFrameBase::setStatusPaneText(int index, const QString& text)
{
    if (index < 0 || index >= m_panes.size())
        throw std::invalid_argument("status pane index out of range");
    m_panes.at(index)->setText(text);
}

QString MainFrameBase::statusPaneText(int index) const
{
    if (index < 0 || index >= m_panes.size())
        throw std::invalid_argument("status pane index out of range");
    return m_panes.at(index)->text();
}

DockPane* MainFrameBase::createDockPane(int id, const QString& caption, QWidget* content, Qt::DockWidgetArea area,
                                        bool gripper)
{
    auto* pane = new DockPane(id, caption, this);
    if (content)
        pane->setContent(content);
    pane->setGripper(gripper);
    pane->setAllowedAreas(area);
    addDockWidget(area, pane);
    // Panes are made visible, also when the frame is already on screen.
    pane->show();
    m_dockPanes.append(pane);
    return pane;
}

DockPane* MainFrameBase::dockPaneById(int id) const
{
    for (const QPointer<DockPane>& pane : m_dockPanes) {
        if (pane && pane->paneId() == id)
            return pane.data();
    }
    return nullptr;
}

void MainFrameBase::enablePaneDocking(DockPane* pane, Qt::DockWidgetAreas areas)
{
    if (pane)
        pane->setAllowedAreas(areas);
}

void MainFrameBase::dockPane(DockPane* pane, Qt::DockWidgetArea area)
{
    if (!pane)
        return;
    Qt::DockWidgetArea target = Qt::NoDockWidgetArea;
    if (area != Qt::NoDockWidgetArea && pane->isAreaAllowed(area))
        target = area;
    else if (dockWidgetArea(pane) != Qt::NoDockWidgetArea && pane->isAreaAllowed(dockWidgetArea(pane)))
        target = dockWidgetArea(pane);
    else {
        for (Qt::DockWidgetArea candidate : {Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea, Qt::TopDockWidgetArea,
                                             Qt::BottomDockWidgetArea}) {
            if (pane->isAreaAllowed(candidate)) {
                target = candidate;
                break;
            }
        }
    }
    if (target == Qt::NoDockWidgetArea)
        return;
    pane->setFloating(false);
    addDockWidget(target, pane);
}

void MainFrameBase::showPane(DockPane* pane, bool show, bool activate)
{
    if (!pane)
        return;
    pane->setVisible(show);
    if (show && activate)
        activatePane(pane);
}

void MainFrameBase::activatePane(DockPane* pane)
{
    if (!pane)
        return;
    pane->show();
    pane->raise();
    if (QWidget* content = pane->widget())
        content->setFocus(Qt::OtherFocusReason);
}

RibbonBar* MainFrameBase::loadRibbon(const RibbonTable& table)
{
    FrameApplication* app = FrameApplication::instance();
    if (!app)
        return nullptr;
    delete m_ribbon.data();
    auto* ribbon = new RibbonBar(table, app->commandRouter(), this);
    connect(ribbon, &RibbonBar::activeCategoryChanged, this, [this](const QString& name) { onRibbonCategoryChanged(name); });
    setMenuWidget(ribbon);
    m_ribbon = ribbon;
    return ribbon;
}

RibbonBar* MainFrameBase::ribbon() const
{
    return m_ribbon.data();
}

void MainFrameBase::loadAccelerators(const QVector<Accelerator>& table)
{
    FrameApplication* app = FrameApplication::instance();
    if (!app)
        return;
    for (const Accelerator& accelerator : table) {
        QAction* action = app->commandRouter().createAction(accelerator.id, QString(), this);
        action->setShortcut(accelerator.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

void MainFrameBase::enableWindowList(int id)
{
    onCommand(id, [this] { showWindowList(); });
}

void MainFrameBase::showWindowList()
{
    // On the heap: the frame may go while the dialog runs, and takes its children with it.
    QPointer<WindowListDialog> dialog(new WindowListDialog(m_mdiArea, this));
    dialog->exec();
    delete dialog.data();
}

void MainFrameBase::openDroppedFile(const QString& path)
{
    if (FrameApplication* app = FrameApplication::instance())
        app->openDocumentFile(path);
}

void MainFrameBase::closeEvent(QCloseEvent* event)
{
    if (!canClose()) {
        event->ignore();
        return;
    }
    if (FrameApplication* app = FrameApplication::instance(); app && app->mainFrame() == this)
        app->documentManager().closeAllDocuments();
    markClosing();
    event->accept();
}

void MainFrameBase::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
        }
    }
    QMainWindow::dragEnterEvent(event);
}

void MainFrameBase::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    QPointer<MainFrameBase> self(this);
    for (const QUrl& url : data->urls()) {
        // Opening a file may show messages and run event loops; the frame may be gone after.
        if (!self)
            return;
        if (url.isLocalFile())
            openDroppedFile(url.toLocalFile());
    }
    if (self)
        activateWindow();
}

} // namespace Frame
