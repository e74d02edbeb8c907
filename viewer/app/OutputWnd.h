#pragma once

// The docked "命令" pane: a tab per layout of the launch drawing, each page a list of
// the texts the documents put out. Without a tab the pane shows one list of its own.

#include "CommandTarget.h"
#include "OdDbObjectId.h"

#include <QListWidget>
#include <QTabWidget>
#include <QVector>

class QStackedLayout;

// A page of the pane. Its context menu offers copy, clear and hide.
class COutputList : public QListWidget, public Frame::CommandTarget
{
    Q_OBJECT
public:
    static constexpr int MenuId = 182;
    static constexpr int CopyCommand = 57634;
    static constexpr int ClearCommand = 57632;
    static constexpr int HideCommand = 149;

    explicit COutputList(QWidget* parent = nullptr);

    void OnEditCopy();
    void OnEditClear();
    void OnViewOutput();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The tabs: each keeps the layout id it shows; every activation after the first
// switches the active document to that layout. The tab selected always names the
// layout the document shows: a switch that waits for a running command, or that
// cannot be made, leaves it where it was.
class CMyMFCTabCtrl : public QTabWidget
{
    Q_OBJECT
public:
    explicit CMyMFCTabCtrl(QWidget* parent = nullptr);

    int addLayoutTab(QWidget* page, const QString& label, const OdDbObjectId& layoutId);
    OdDbObjectId layoutIdAt(int index) const { return index >= 0 && index < m_layoutIds.size() ? m_layoutIds.at(index) : OdDbObjectId(); }
    // The active-tab setter: what a click, also on the active tab, runs.
    void SetActiveTab(int index);
    // Selects the tab of the layout, switching nothing; false when no tab has it.
    bool showLayoutTab(const OdDbObjectId& layoutId);
    int lastActiveTab() const { return m_lastActiveTab; }
    // Drops every tab with its page: the layouts they name belong to a closed drawing.
    void removeLayoutTabs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectTab(int index);

    QVector<OdDbObjectId> m_layoutIds;
    int m_lastActiveTab = -1;
    bool m_setting = false;
};

class COutputWnd : public QWidget
{
    Q_OBJECT
public:
    explicit COutputWnd(QWidget* parent = nullptr);

    // Returns count; layouts that cannot be opened get no tab, and the following
    // ones take the lower tab indices.
    int FillLayoutTabs(int count, const OdDbObjectIdArray& layoutIds);
    void SelectLayoutTab(const QString& name);
    // Selects the tab of the layout shown, switching nothing.
    void ShowLayoutTab(const OdDbObjectId& layoutId);
    // Back to the pane's own list, without tabs.
    void ClearLayoutTabs();
    // A line for every page (and the pane's own list).
    void AddLine(const QString& text);

    CMyMFCTabCtrl* tabs() const { return m_tabs; }
    COutputList* ownList() const { return m_ownList; }
    QList<COutputList*> pages() const;

private:
    bool addPage(const OdDbObjectId& layoutId);

    CMyMFCTabCtrl* m_tabs;
    COutputList* m_ownList;
    QStackedLayout* m_stack;
};
