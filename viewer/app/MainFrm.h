#pragma once

#include "MainFrameBase.h"
#include "OdDbObjectId.h"
#include "OdGePoint3d.h"
#include "OdString.h"

#include <QPointer>

#include <memory>

#include "OutputWnd.h"
class CSketvonDoc;
class CMarkupList;
namespace Frame {
class ApplicationLook;
class DockPane;
}

// The markup pane: empty until the markup review has something to show.
class CPropertiesWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CPropertiesWnd(QWidget* parent = nullptr) : QWidget(parent) {}
    void UpdateMarkupList(CMarkupList* list) { Q_UNUSED(list) }
    // The pane keeps no section: always the null id.
    void GetCurrentSection(OdDbObjectId& id) const { id = OdDbObjectId(); }
};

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

protected:
    bool canClose() override;
    void onRibbonCategoryChanged(const QString& name) override;

private:
    bool CreatePanes();

    std::unique_ptr<Frame::ApplicationLook> m_look;
    QPointer<COutputWnd> m_outputWnd;
    QPointer<CPropertiesWnd> m_markupPane;
    bool m_markupsFetched = false;
    bool m_created = false;
};
