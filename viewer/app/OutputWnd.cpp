/*
 * Builds the command output pane. COutputWnd stacks its own list over a tab control whose pages
 * are per-layout lists; the own list shows until at least one layout tab exists, and the tabs show
 * after that. AddLine writes each line to the own list and to every page, and a new page starts as
 * a copy of the own list, so all pages hold the same history. CMyMFCTabCtrl keeps a layout id for
 * each tab and turns clicks into layout switches in the active document, then selects the tab of
 * the layout that the database reports as current. m_setting marks selections the code makes
 * itself, so currentChanged does not treat them as activations.
 */
#include "OutputWnd.h"

#include "ContextMenus.h"
#include "DockPane.h"
#include "FrameApplication.h"
#include "MainFrameBase.h"
#include "OdDbLayout.h"
#include "OdError.h"
#include "SketvonDoc.h"
#include "dialogs/MessageBox.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>
#include <QTabBar>

#include <utility>

COutputList::COutputList(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    onCommand(CopyCommand, [this] { OnEditCopy(); });
    onCommand(ClearCommand, [this] { OnEditClear(); });
    onCommand(HideCommand, [this] { OnViewOutput(); });
}

void COutputList::OnEditCopy()
{
    Frame::FrameMessageBox::show(this, QStringLiteral("复制输出"));
}

void COutputList::OnEditClear()
{
    Frame::FrameMessageBox::show(this, QStringLiteral("清除输出"));
}

void COutputList::OnViewOutput()
{
    // Walks up the parents to the nearest DockPane and hides it through the frame that is its
    // direct parent; without such a pane or frame nothing happens.
    Frame::DockPane* pane = nullptr;
    for (QWidget* w = parentWidget(); w && !pane; w = w->parentWidget())
        pane = qobject_cast<Frame::DockPane*>(w);
    auto* frame = pane ? qobject_cast<Frame::MainFrameBase*>(pane->parentWidget()) : nullptr;
    if (!frame)
        return;
    frame->setFocus();
    frame->showPane(pane, false);
}

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    auto* app = Frame::FrameApplication::instance();
    // The menu shows only when the application's main frame is a MainFrameBase; the list takes
    // focus either way.
    if (app && qobject_cast<Frame::MainFrameBase*>(app->mainFrame()))
        app->contextMenus().showPopupMenu(MenuId, event->globalPos(), this, this);
    setFocus();
}

CMyMFCTabCtrl::CMyMFCTabCtrl(QWidget* parent) : QTabWidget(parent)
{
    setTabPosition(QTabWidget::South);
    setTabsClosable(false);
    setDocumentMode(true);
    // A click on any tab, the active one too, is an activation. The bar would select
    // a tab at a left press itself, before its layout is shown or when it never is: the
    // filter takes those presses, and the tab follows what the document shows.
    tabBar()->installEventFilter(this);
    connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0)
            SetActiveTab(index);
    });
    // A change of current tab made through the bar, for example by keys, becomes an activation;
    // changes made inside addLayoutTab, removeLayoutTabs or selectTab carry m_setting and are
    // ignored.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_setting && index >= 0)
            SetActiveTab(index);
    });
}

int CMyMFCTabCtrl::addLayoutTab(QWidget* page, const QString& label, const OdDbObjectId& layoutId)
{
    // Ids are appended in the same order as tabs, so a tab's index is also its index in
    // m_layoutIds.
    m_layoutIds.append(layoutId);
    m_setting = true;
    const int index = addTab(page, label);
    m_setting = false;
    // The first tab is activated once; with m_lastActiveTab at -1 this only selects it.
    if (count() == 1)
        SetActiveTab(index);
    return index;
}

void CMyMFCTabCtrl::removeLayoutTabs()
{
    m_setting = true;
    while (count() > 0) {
        QWidget* page = widget(0);
        removeTab(0);
        // removeTab does not delete the page widget, so it is deleted here.
        delete page;
    }
    m_setting = false;
    m_layoutIds.clear();
    // Back to -1, so the next first tab is again only selected, without a switch.
    m_lastActiveTab = -1;
}

bool CMyMFCTabCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left press or double-click on a tab is consumed; other buttons, and presses off
        // the tabs, pass on to the bar.
        const int index = mouse->button() == Qt::LeftButton ? tabBar()->tabAt(mouse->pos()) : -1;
        if (index >= 0) {
            SetActiveTab(index);
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void CMyMFCTabCtrl::selectTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_lastActiveTab = index;
    // The previous flag is restored rather than cleared, so a call made while m_setting is already
    // true leaves it true.
    const bool setting = std::exchange(m_setting, true);
    setCurrentIndex(index);
    m_setting = setting;
}

bool CMyMFCTabCtrl::showLayoutTab(const OdDbObjectId& layoutId)
{
    // A null id never matches a tab.
    const int index = layoutId.isNull() ? -1 : m_layoutIds.indexOf(layoutId);
    if (index < 0 || index >= count())
        return false;
    selectTab(index);
    return true;
}

void CMyMFCTabCtrl::SetActiveTab(int index)
{
    if (index < 0 || index >= count())
        return;
    if (m_lastActiveTab < 0) {
        // The first activation, as the first tab comes, switches nothing.
        selectTab(index);
        return;
    }
    // Until the chosen layout is shown, the tab of the one shown stays selected (a key
    // on the bar has moved the selection already).
    selectTab(m_lastActiveTab);
    auto* app = Frame::FrameApplication::instance();
    auto* frame = app ? qobject_cast<Frame::MainFrameBase*>(app->mainFrame()) : nullptr;
    // The QPointer turns null if the document object is destroyed while SwitchLayout runs, which
    // the later check covers.
    const QPointer<CSketvonDoc> document = frame ? qobject_cast<CSketvonDoc*>(frame->activeDocument()) : nullptr;
    if (!document)
        return;
    // The tab keeps its layout: a document without it switches nothing.
    const OdDbObjectIdArray& ids = document->layoutIds();
    const OdDbObjectId id = layoutIdAt(index);
    // The tab's id is looked up in the document's own list, and that index goes to SwitchLayout;
    // tab and document order can differ because the model tab is placed first.
    for (int i = 0; i < int(ids.size()); ++i) {
        if (ids[std::size_t(i)] == id && !id.isNull()) {
            document->SwitchLayout(i);
            break;
        }
    }
    // The switch made, put back, refused or waiting for a command's end: the tab is
    // the one of the layout shown.
    if (document && document->database())
        showLayoutTab(document->database()->currentLayoutId());
}

COutputWnd::COutputWnd(QWidget* parent)
    : QWidget(parent), m_tabs(new CMyMFCTabCtrl), m_ownList(new COutputList), m_stack(new QStackedLayout(this))
{
    m_tabs->setObjectName(QStringLiteral("outputTabs"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_ownList);
    m_stack->addWidget(m_tabs);
    // The own list shows until layout tabs exist.
    m_stack->setCurrentWidget(m_ownList);
}

QList<COutputList*> COutputWnd::pages() const
{
    QList<COutputList*> result;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (auto* list = qobject_cast<COutputList*>(m_tabs->widget(i)))
            result.append(list);
    return result;
}

bool COutputWnd::addPage(const OdDbObjectId& layoutId)
{
    QString name;
    try {
        // A layout that cannot be opened, or an id that is not a layout, adds no tab and returns
        // false.
        OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.safeOpenObject(OdDb::kForRead).get());
        if (layout.isNull())
            return false;
        name = layout->getLayoutName().toQString();
    } catch (const OdError&) {
        return false;
    }
    auto* page = new COutputList;
    // Pages are numbered by the tab count at the moment they are added.
    page->setObjectName(QStringLiteral("outputPage%1").arg(m_tabs->count()));
    // The page starts with what the pane has shown so far.
    for (int i = 0; i < m_ownList->count(); ++i)
        page->addItem(m_ownList->item(i)->text());
    m_tabs->addLayoutTab(page, name, layoutId);
    return true;
}

int COutputWnd::FillLayoutTabs(int count, const OdDbObjectIdArray& layoutIds)
{
    // An object that fails to open counts as not a model layout.
    auto isModel = [](const OdDbObjectId& id) {
        try {
            OdDbLayoutPtr layout = OdDbLayout::cast(id.openObject(OdDb::kForRead).get());
            return !layout.isNull() && layout->modelType();
        } catch (const OdError&) {
            return false;
        }
    };
    // A drawing opened again brings its layouts anew; the old tabs name the closed one's.
    ClearLayoutTabs();
    const int n = std::min(count, int(layoutIds.size()));
    // Only the first model layout becomes a tab, and it comes first; the others follow in array
    // order. For example [paper A, model, paper B] gives the tabs model, A, B.
    for (int i = 0; i < n; ++i) {
        if (isModel(layoutIds[std::size_t(i)])) {
            addPage(layoutIds[std::size_t(i)]);
            break;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!isModel(layoutIds[std::size_t(i)]))
            addPage(layoutIds[std::size_t(i)]);
    }
    // When no layout could be opened, the own list stays in view.
    if (m_tabs->count() > 0)
        m_stack->setCurrentWidget(m_tabs);
    return count;
}

void COutputWnd::ClearLayoutTabs()
{
    m_stack->setCurrentWidget(m_ownList);
    m_tabs->removeLayoutTabs();
}

void COutputWnd::SelectLayoutTab(const QString& name)
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        // The first tab whose text matches, ignoring case, is activated, which may switch the
        // layout; an unknown name does nothing.
        if (m_tabs->tabText(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_tabs->SetActiveTab(i);
            return;
        }
    }
}

void COutputWnd::ShowLayoutTab(const OdDbObjectId& layoutId)
{
    m_tabs->showLayoutTab(layoutId);
}

void COutputWnd::AddLine(const QString& text)
{
    QString body = text;
    // One trailing newline is dropped, so "a\nb\n" gives two lines rather than an empty third.
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        m_ownList->addItem(line);
        m_ownList->scrollToBottom();
        // Every line also goes to every layout page, so each tab keeps the same history.
        for (COutputList* page : pages()) {
            page->addItem(line);
            page->scrollToBottom();
        }
    }
}
