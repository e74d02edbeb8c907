#pragma once

// A drawing document: one database read through the application's host services,
// the command context the commands run in, and what the markup and comparison
// features keep per drawing. It is the commands' input and output: prompts go to its
// view, texts and errors to its output.

#include "CompareEngine.h"
#include "DocumentBase.h"
#include "ExDbCommandContext.h"
#include "MainFrm.h"
#include "Markup.h"
#include "OdDbDatabase.h"
#include "OdEdBaseIO.h"
#include "OdGeExtents3d.h"
#include "SketvonView.h"
#include "SpreadsheetExport.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OdExEditorObject;
class OdGsView;
class CCallBack;
class CViewRequestThread;
class QImage;
namespace Frame {
class CommandUpdate;
class RibbonBar;
}

class CSketvonDoc : public Frame::DocumentBase, public OdEdBaseIO, public ExErrorOutput
{
    Q_OBJECT
public:
    // The hint put when a blank line repeats nothing.
    static const QString kNoCommandHint;

    explicit CSketvonDoc(QObject* parent = nullptr);
    ~CSketvonDoc() override;

    // The document lives by the frame layer, not by references.
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }

    bool onNewDocument() override;
    bool onOpenDocument(const QString& path) override;
    void onCloseDocument() override;
    bool canCloseFrame(Frame::ChildFrameBase* frame) override;

    // OdEdBaseIO: prompts go to the view; without one they are cancelled.
    OdString getString(const OdString& prompt, int options = 0, OdEdStringTracker* tracker = nullptr) override;
    OdGePoint3d getPoint(const OdString& prompt, int options = 0, OdEdPointTracker* tracker = nullptr) override;
    // A non-empty text goes to the output; an empty one hides the view's prompt.
    void putString(const OdString& text) override;
    OdUInt32 getKeyState() override;
    // Hides the view's prompt; a non-empty text goes to the output.
    void putError(const OdString& text) override;

    // Runs the command named by the text up to its first blank; a blank name repeats
    // the last command. False when nothing could be repeated, a runtime error ended the
    // command, or a running command asks for it from its own code. Asked for while a
    // command waits at a prompt, or a click's box waits, it ends that input first (Enter,
    // then the cancel of whatever still asks) and runs after it (true); the command
    // pane says which command ended and why.
    bool ExecuteCommand(const QString& command, bool echo = true, int followUpCommand = 0);
    // Runs what a click in the idle view asks for (the box it may begin). A command or
    // a layout asked for meanwhile never starts inside it: it ends the box, and runs
    // once the click is over. Answers what the input answers.
    bool RunIdleInput(const std::function<bool()>& input);
    // Command ids run guarded (see GuardedAction.h).
    bool handleCommand(int id) override;
    ExDbCommandContext* cmdCtx(int followUpCommand = 0);
    // The context if one was made, left as it is.
    ExDbCommandContext* existingCmdCtx() const { return m_commandContext.get(); }

    CSketvonView* GetView() const;
    void SetViewer(CSketvonView* viewer);
    void UpdateLayoutExtents();
    void DrawingToMarkupPoint(const OdGePoint3d& point, int& x, int& y) const;
    OdGePoint3d MarkupToDrawingPoint(int x, int y) const;
    double MarkupToDrawingLength(double length) const;
    // The markup unit: 1 for empty or zero-size extents.
    double markupUnit() const;
    OdGePoint3d markupCentre() const;
    void SetInsertPointIds(const OdDbObjectIdArray& ids) { m_insertPointIds = ids; }
    const OdDbObjectIdArray& insertPointIds() const { return m_insertPointIds; }
    CCompareEngine* GetCompareEngine() const { return m_compareEngine.get(); }
    // The move switch's state after a run: 1 when the run moved the destination copies.
    void SetCompareTransformState(int state) { m_compareSwitches.transform = state; }
    int GetCompareTransformState() const { return m_compareSwitches.transform; }
    CMarkup* GetCurrentMarkup() { return &m_currentMarkup; }
    CMarkupList* GetMarkupList() { return &m_markupList; }

    // Markup handlers (with the markup code).
    void OnMarkupNew();
    void OnMarkupSave();
    void OnMarkupCancel();
    void OnMarkupDeleteFirst();
    void OnUpdateMarkupNew(Frame::CommandUpdate& update);
    void OnUpdateMarkupEdit(Frame::CommandUpdate& update);
    void OnMarkupArrow();
    void OnMarkupRect();
    void OnMarkupCircle();
    void OnMarkupCross();
    void OnMarkupRectCloud();
    void OnMarkupCircleCloud();
    void OnMarkupText();
    bool isMarkupEditing() const { return m_markupEditing; }
    // The drawing the viewer was started for (its cleaned path, letter case counting).
    bool isLaunchDocument() const;
    // Draws a stored markup again on its layout and zooms to it; nothing while a markup
    // is edited. `erasePrevious` erases the entities of the markup shown before.
    virtual void ShowMarkup(CMarkup* markup, bool erasePrevious);
    // Deletes a markup of the list on the service, then from the list and the pane.
    virtual bool DeleteMarkup(CMarkup* markup);
    // The picture of the current markup's annotations as the view shows them, PNG
    // (BMP when the encoding fails); sets the annotation box.
    void RenderScreenshot(std::vector<unsigned char>& bytes);
    // The bitmap as a BMP file at the screen's depth, then as PNG when that works.
    static void BitmapToPng(const QImage& bitmap, std::vector<unsigned char>& bytes);
    // The BMP file of the bitmap at `depth` bits per pixel (1, 4, 8, 24 or 32), rows
    // bottom-up, with a colour table up to 8 bits; empty for an empty bitmap.
    static std::vector<unsigned char> BitmapToBmp(const QImage& bitmap, int depth);
    // The bits per pixel the screenshot is built at; tests set their own, empty
    // restores the screen's.
    static std::function<int()>& screenDepthSource();
    static int screenDepth();
    // The time a saved markup is stamped with; tests set their own, empty restores
    // the local time.
    static std::function<QDateTime()>& markupClock();
    // The launch file's view chain (view token, data bag, manifest) into the launch
    // record; false as soon as a step failed or had nothing to go on.
    bool RequestViewToken();
    static bool RequestViewToken(CSketvonDoc* document) { return document && document->RequestViewToken(); }
    // The launch document asks for its views on a thread of its own while it loads;
    // the layout list and tabs follow the answers. True until they have been made.
    bool viewsPending() const { return m_viewRequests != nullptr; }
    // The chain ended while a command ran: its views wait for the command's end.
    bool viewsWaitForCommand() const { return m_viewsWaiting; }
    // Runs a prepared request on this thread. False when it failed or was answered with
    // no 2xx; the failure is one line in the command pane.
    virtual bool RunRequest(CCallBack* callBack);
    // The file's markups, page by page, appended to the list; false when a page failed
    // (what earlier pages brought stays).
    bool RequestMarkupList();
    // The reply of a markup list request appended to the list; false for a reply that
    // is no list.
    bool ParseMarkupList(const QString& reply);
    // Each listed markup's screenshot in list order; false at the first that fails
    // (the rest are not asked) and for an empty list.
    bool RequestMarkupScreenshots();
    // Posts the current markup; on success the current markup takes the id the
    // service gave it.
    bool PostMarkup();
    // Deletes a markup on the service (the list is not touched).
    bool RequestDeleteMarkup(const std::string& markupId);
    // Makes entry `index` of layoutIds() the active layout and has the view show it;
    // nothing while a markup is edited or for an index outside the list. A command
    // waiting at a prompt, or a click's box, ends first: no point of one layout reaches
    // an input of another.
    void SwitchLayout(int index);
    void UpdateZoomLevel(double scale, bool reset);
    // UTF-8 text as a framework string, without a leading byte-order mark.
    static CString AnsiToWide(const std::string& text);

    // Records a tag command's entity as an annotation of the current markup: nothing
    // for an entity of another class than the shape type draws, or without extents.
    // `arcs` is the cloud layout of types 4 and 6.
    void AddAnnotation(int shapeType, const OdDbObjectId& entityId, const std::vector<CloudArc>* arcs);
    // The current layout's name, lower-cased, and the launch record's view id for it.
    CString GetCurrentLayoutName() const;
    CString GetCurrentViewId() const;
    CMarkup* shownMarkup() const { return m_pShownMarkup; }
    void setShownMarkup(CMarkup* markup) { m_pShownMarkup = markup; }
    const OdGeExtents3d& annotationBox() const { return m_annotationBox; }
    void setAnnotationBox(const OdGeExtents3d& box) { m_annotationBox = box; }
    struct ZoomState {
        double base = 0.0;
        double scale = 1.0;
        int level = 1;
    };
    const ZoomState& zoomState() const { return m_zoom; }

    OdDbDatabase* database() const { return m_database.get(); }
    const OdDbObjectIdArray& layoutIds() const { return m_layoutIds; }
    const OdGeExtents3d& layoutExtents() const { return m_layoutExtents; }
    void setLayoutExtents(const OdGeExtents3d& extents) { m_layoutExtents = extents; }
    bool isBusy() const { return m_busy != 0; }
    QString lastCommand() const { return m_lastCommand; }
    CMainFrame* mainFrame() const { return m_mainFrame.data(); }

    // Fits the view to the window of two world points (changed in place to eye
    // coordinates); a window of no width or height changes nothing.
    static void zoomWindow(OdGePoint3d& first, OdGePoint3d& second, OdGsView* view);
    // The spreadsheet export's writer; null restores the one that writes nothing.
    void setSpreadsheetWriter(SpreadsheetExport::Writer* writer) { m_spreadsheetWriter = writer; }

signals:
    // A text of the commands for the command pane.
    void output(const QString& text);

private:
    void registerCommands();
    void registerMarkupCommands();
    void eraseCurrentMarkupEntities();
    // The launch record's revision as a whole number >= 1, asked of the service when
    // it is not known yet; 0 when it stays unknown (`failure` tells why).
    int knownRevision(QString& failure);
    // The file's revision into the launch record, asked on this thread.
    bool RequestFileRevision(QString& failure);
    // Runs a request, keeping the reason a failure gives (the command pane's line
    // without the request's path).
    bool runKeepingFailure(const std::function<bool()>& request, QString& failure);
    OdExEditorObject* viewEditor() const;
    Frame::RibbonBar* ribbon() const;
    OdDbObjectId currentSpaceId() const;
    void forEachInCurrentSpace(const std::function<void(const OdDbObjectId&)>& visit) const;
    void redraw();
    void OnViewTop();
    void OnZoom(double factor);
    void OnLayers();
    void OnSelectAll();
    void OnUnselectAll();
    void OnShowAll();
    void OnHideSelection();
    void OnHideOthers();
    void OnExplode();
    void OnThickness();
    void OnInsertPoint();
    void OnChooseOutputFolder();
    void OnLayoutFromList();
    void OnExportSpreadsheet();
    void OnCompareSwitch(const std::function<void(CCompareEngine&)>& change);
    SpreadsheetExport::Writer& spreadsheetWriter();

    bool runCommand(const QString& command, bool echo, int followUpCommand);
    // A command runs and waits at a prompt, or a click's box waits: what the user asks
    // for now must wait for that input's end.
    bool inputWaits() const;
    // Ends the waiting input and keeps `next` to run once it is over; `reason` ends the
    // line that says which command ended.
    void endInputThen(std::function<void()> next, const QString& reason);
    // The waiting input is over: what was asked for meanwhile runs.
    void runAfterInput();
    // The line of a command that ended for what was asked meanwhile, or by typed text
    // it could not take.
    void sayHowCommandEnded(const QString& name, bool cancelled);
    bool openDrawing(const QString& path);
    void replaceSymbolsInModelSpace();
    // The layouts the launch record names, model first; the model layout becomes the
    // current one when it is named and `makeModelCurrent`.
    void buildLayoutIds(bool makeModelCurrent = true);
    void startViewRequests();
    // The view chain's thread has ended (posted from it).
    void viewRequestsEnded();
    // The chain's answers into the launch record, its failures into the command pane,
    // then the layout list and tabs. `opened`: the drawing is shown already, so a
    // change of the current layout is shown too and is kept out of the undo records.
    void showViews(bool opened);
    void hidePrompt();
    // The tab of the layout shown is the one selected (the launch drawing's tabs).
    void showLayoutTab();
    // The end of a command: no prompt stays in the view or the status bar.
    void endPrompts();
    void refreshView();

    QPointer<CSketvonView> m_pViewer;
    OdDbDatabasePtr m_database;
    ExDbCommandContextPtr m_commandContext;
    QString m_lastCommand;
    int m_busy = 0;
    // A click's input in the idle view runs.
    bool m_idleInput = false;
    // What was asked for while a command or a click's box waited (the last request
    // wins), with the reason the command pane gives for the command's end.
    std::function<void()> m_afterInput;
    QString m_afterInputReason;
    // The waiting input is being ended: every prompt it still asks is cancelled.
    bool m_endingInput = false;
    std::unique_ptr<CViewRequestThread> m_viewRequests;
    // The view chain ended while a command ran: its views are shown after the command.
    bool m_viewsWaiting = false;
    OdDbObjectIdArray m_layoutIds;
    std::unique_ptr<CCompareEngine> m_compareEngine;
    struct CompareSwitches {
        int transform = 0;
        int showSource = 1;
        int showDest = 1;
        int category1 = 0;
        int category2 = 0;
        int category4 = 0;
        int category5 = 0;
        int spare = 0;
    } m_compareSwitches;
    OdDbObjectIdArray m_insertPointIds;
    OdGeExtents3d m_layoutExtents;
    QPointer<CMainFrame> m_mainFrame;
    CMarkupList m_markupList;
    CMarkup m_currentMarkup;
    CMarkup* m_pShownMarkup = nullptr;
    OdGeExtents3d m_annotationBox;
    ZoomState m_zoom;
    bool m_markupEditing = false;
    SpreadsheetExport::Writer* m_spreadsheetWriter = nullptr;
};
