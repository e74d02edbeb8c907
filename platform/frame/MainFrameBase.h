#pragma once

#include "CommandTarget.h"
#include "MenuTables.h"
#include "RibbonTables.h"

#include <QMainWindow>
#include <QPointer>
#include <QVector>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;

namespace Frame {

class ChildFrameBase;
class DockPane;
class DocumentBase;
class RibbonBar;
class ViewBase;

// The program's main window: a QMainWindow holding the documents' child frames as tabs
// of a QMdiArea, with ribbon, status bar of indexed panes and docking panes. It is the
// command target after the active view, its document and its child frame.
class MainFrameBase : public QMainWindow, public CommandTarget
{
    Q_OBJECT
public:
    static constexpr int WindowListCommand = 131;

    explicit MainFrameBase(QWidget* parent = nullptr);
    ~MainFrameBase() override;

    // True from the moment a close has been accepted until the frame is gone: calls
    // that would wait for the frame must not wait any more.
    bool isClosing() const { return m_closing; }

    // --- documents in tabs
    QMdiArea* mdiArea() const { return m_mdiArea; }
    void addChildFrame(ChildFrameBase* frame);
    void activateChildFrame(ChildFrameBase* frame);
    ChildFrameBase* activeChildFrame() const;
    ViewBase* activeView() const;
    DocumentBase* activeDocument() const;
    QList<ChildFrameBase*> childFrames() const;
    // The button at the right of the tab area that lists the documents.
    QToolButton* documentListButton() const { return m_documentList; }

    // --- title: "<document> - <frame title>" while a document is active
    void setFrameTitle(const QString& title);
    QString frameTitle() const { return m_frameTitle; }

    // --- status bar
    // Creates one pane per id, each sized by `sizingText`, in this order.
    void createStatusPanes(const QVector<int>& ids, const QString& sizingText);
    int statusPaneCount() const { return m_panes.size(); }
    int statusPaneId(int index) const;
    // Throws std::invalid_argument for an index outside the panes.
    void setStatusPaneText(int index, const QString& text);
    QString statusPaneText(int index) const;

    // --- docking panes
    // A pane at `area`, floating allowed; the frame owns it. Docking is allowed only
    // where enablePaneDocking() says (at first: `area`).
    DockPane* createDockPane(int id, const QString& caption, QWidget* content, Qt::DockWidgetArea area,
                             bool gripper = true);
    DockPane* dockPaneById(int id) const;
    void enablePaneDocking(DockPane* pane, Qt::DockWidgetAreas areas);
    // Docks the pane at its first allowed area (or `area` when given and allowed).
    void dockPane(DockPane* pane, Qt::DockWidgetArea area = Qt::NoDockWidgetArea);
    void showPane(DockPane* pane, bool show, bool activate = false);
    void activatePane(DockPane* pane);

    // --- ribbon
    // Builds the ribbon of `table` at the top of the frame (replacing any earlier one).
    RibbonBar* loadRibbon(const RibbonTable& table);
    RibbonBar* ribbon() const;

    // --- accelerators: key sequences that send command ids
    void loadAccelerators(const QVector<Accelerator>& table);

    // --- the window list dialog on `id` (131)
    void enableWindowList(int id = WindowListCommand);
    void showWindowList();

    // --- dropped files open as documents
    void setAcceptFiles(bool on) { setAcceptDrops(on); }

signals:
    // Emitted once, when a close of the frame has been accepted (before it goes).
    void closing();
    void activeChildFrameChanged(Frame::ChildFrameBase* frame);

protected:
    // Whether the frame may close now; the default allows it.
    virtual bool canClose() { return true; }
    // The ribbon's active category changed to `name`.
    virtual void onRibbonCategoryChanged(const QString& name) { Q_UNUSED(name) }
    // Opens a dropped file; the default opens it through the application.
    virtual void openDroppedFile(const QString& path);

    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSubWindowActivated(QMdiSubWindow* window);
    void updateTitle();
    void updateTabButtons();
    void placeDocumentListButton();
    void markClosing();

    QMdiArea* m_mdiArea = nullptr;
    QToolButton* m_documentList = nullptr;
    QPointer<RibbonBar> m_ribbon;
    // The frame last made active: it stays the active one while the main window itself
    // is not active (the tab area then reports none).
    QPointer<ChildFrameBase> m_current;
    QVector<QLabel*> m_panes;
    QVector<int> m_paneIds;
    QList<QPointer<DockPane>> m_dockPanes;
    QString m_frameTitle;
    QMetaObject::Connection m_titleConnection;
    bool m_closing = false;
};

} // namespace Frame
