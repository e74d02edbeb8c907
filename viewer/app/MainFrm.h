#pragma once

#include "MainFrameBase.h"
#include "OdDbObjectId.h"
#include "OdGePoint3d.h"
#include "OdString.h"

#include "messages/MessagePort.h"

#include <QPointer>

#include <map>
#include <memory>
#include <thread>

#include "OutputWnd.h"
#include "PropertiesWnd.h"
class CSketvonDoc;
class CMarkupList;
class CCallBack;

// The frame's private messages: start the requests of a kind for a document; a
// request thread has ended (with the line its failure puts in the command pane);
// the markup list is complete.
using StartRequestMessage = Frame::PrivateMessage<0x801, int, int, CSketvonDoc*>;
using RequestDoneMessage = Frame::PrivateMessage<0x802, int, CCallBack*, QString>;
using MarkupListReadyMessage = Frame::PrivateMessage<0x803, int, CSketvonDoc*>;
namespace Frame {
class ApplicationLook;
class DockPane;
}

// The viewer's main frame: documents in tabs, ribbon 308, the status bar with the
// cursor position and the prompt, the "命令" pane with the layout tabs and the
// markup pane. Drawings dropped on it open.
class CMainFrame : public Frame::MainFrameBase
{
    Q_OBJECT
public:
    static constexpr int OutputPaneId = 149;
    static constexpr int MarkupPaneId = 150;
    static constexpr int CompareOldFileCommand = 32787;
    static constexpr int CompareNewFileCommand = 32878;
    static constexpr int CompareBeginCommand = 32797;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds ribbon, status bar and panes under the splash; false when a part fails.
    bool OnCreate();
    bool isCreated() const { return m_created; }

    // Pane index 0..2; another index throws std::invalid_argument.
    void SetStatusText(const OdString& text, int pane);
    void ShowCursorPosition(const OdGePoint3d& point);

    void FillLayoutTabs(int count, const OdDbObjectIdArray& layoutIds, CSketvonDoc* document = nullptr);
    void SelectLayoutTab(const QString& name);
    // Selects the tab of the layout shown, switching nothing.
    void ShowLayoutTab(const OdDbObjectId& layoutId);
    void UpdateMarkupPane(CMarkupList* list);
    void GetCurrentSection(OdDbObjectId& id) const;
    CPropertiesWnd* GetPropertiesWnd() const { return m_markupPane; }
    COutputWnd* outputWnd() const { return m_outputWnd; }
    Frame::DockPane* outputPane() const { return dockPaneById(OutputPaneId); }
    Frame::DockPane* markupPane() const { return dockPaneById(MarkupPaneId); }
    Frame::ApplicationLook* applicationLook() const { return m_look.get(); }

    // A line of the commands' texts in the "命令" pane.
    void AddOutputLine(const QString& text);

    void OnCompareOldFile() { ChooseCompareFile(0); }
    void OnCompareNewFile() { ChooseCompareFile(1); }
    void OnCompareBegin();
    void ChooseCompareFile(int slot);

    bool markupsFetched() const { return m_markupsFetched; }
    // The open document of the drawing the viewer was started for, null when it is not
    // open: the markups belong to it whichever document is active.
    CSketvonDoc* launchDocument() const;
    // A document goes. When it is the launch document the markup pane is hidden and
    // emptied (its grid points into that document's list) and is fetched again when
    // "批注" next becomes active.
    void OnDocumentClosing(CSketvonDoc* document);

    Frame::MessagePort* messagePort() const { return m_port; }
    // Kinds 0..4: markup list, screenshots, new markup, deletion, file revision. 0, or 1
    // when a thread could not be started.
    int OnStartRequest(int kind, CSketvonDoc* document);
    int OnRequestDone(CCallBack* callBack, const QString& failure);
    int OnMarkupListReady(CSketvonDoc* document);
    int runningRequests() const { return int(m_requests.size()); }
    // For tests: the next `count` thread starts fail as a full system would fail them.
    static void failThreadStarts(int count);

protected:
    bool canClose() override;
    void onRibbonCategoryChanged(const QString& name) override;

private:
    bool CreatePanes();
    bool startRequest(std::unique_ptr<CCallBack> callBack);
    // Aborts every running request and waits for its thread.
    void endAllRequests();

    std::unique_ptr<Frame::ApplicationLook> m_look;
    QPointer<COutputWnd> m_outputWnd;
    QPointer<CPropertiesWnd> m_markupPane;
    bool m_markupsFetched = false;
    bool m_created = false;
    Frame::MessagePort* m_port = nullptr;
    std::map<CCallBack*, std::thread> m_requests;
    QMetaObject::Connection m_closingConnection;
};
