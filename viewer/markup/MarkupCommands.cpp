// The document's markup commands: begin a markup, draw tags, save it with a
// description and a picture, or cancel it; delete the first listed markup; and when
// each of them is enabled.

#include "CallBack.h"
#include "CommandTarget.h"
#include "MainFrm.h"
#include "Markup.h"
#include "NameDlg.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "ServiceConfig.h"
#include "SketvonView.h"
#include "dialogs/MessageBox.h"
#include "dialogs/WaitCursor.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace {

// Command ids the document handles; kMarkupRectCloudSpare and kMarkupRectCloud both run
// OnMarkupRectCloud.
enum MarkupCommand {
    kMarkupCircle = 32864,
    kMarkupCancel = 32865,
    kMarkupRectCloudSpare = 32866,
    kMarkupText = 32867,
    kMarkupNew = 32868,
    kMarkupSave = 32869,
    kMarkupRect = 32870,
    kMarkupCircleCloud = 32872,
    kMarkupCross = 32873,
    kMarkupRectCloud = 32874,
    kMarkupDeleteFirst = 32876,
    kMarkupArrow = 32877,
};

// Request codes sent to the frame's message port along with the document: kRevisionRequest by
// OnMarkupNew, kDeleteRequest by OnMarkupDeleteFirst.
const int kRevisionRequest = 4;
const int kDeleteRequest = 3;

// Null when there is no application or its main frame is not a CMainFrame; callers then skip the
// request.
CMainFrame* appFrame()
{
    CSketvonApp* app = CSketvonApp::instance();
    return app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr;
}

// A revision the service can take: a whole number from 1.
int revisionOf(const QString& text)
{
    // "12" gives 12; "-1", "0" and text that is not a number give 0, which callers treat as an
    // unknown revision.
    bool ok = false;
    const int revision = text.toInt(&ok);
    return ok && revision >= 1 ? revision : 0;
}

// Truncates toward zero and clamps to int range, so the conversion is always defined: 2.9 gives 2,
// -2.9 gives -2, 3e10 gives INT_MAX, and NaN or infinity give 0.
int wholeZoomScale(double scale)
{
    if (!std::isfinite(scale))
        return 0;
    const double truncated = std::trunc(scale);
    if (truncated >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (truncated <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(truncated);
}

} // namespace

// Empty by default, in which case OnMarkupSave stamps the current time; setting it fixes the time
// a save records.
std::function<QDateTime()>& CSketvonDoc::markupClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// False with no application, an unsaved document or an empty launch path; otherwise the document's
// path, passed through CLaunchInfo::launchPath, must equal the launch record's local path.
bool CSketvonDoc::isLaunchDocument() const
{
    CSketvonApp* app = CSketvonApp::instance();
    if (!app || pathName().isEmpty())
        return false;
    const QString& launchPath = app->GetLaunchInfo()->localPath;
    return !launchPath.isEmpty() && CLaunchInfo::launchPath(pathName()) == launchPath;
}

// New has its own update handler; every drawing, save and cancel command shares the edit handler,
// and kMarkupDeleteFirst gets none here.
void CSketvonDoc::registerMarkupCommands()
{
    onCommand(kMarkupNew, [this] { OnMarkupNew(); });
    onCommand(kMarkupSave, [this] { OnMarkupSave(); });
    onCommand(kMarkupCancel, [this] { OnMarkupCancel(); });
    onCommand(kMarkupArrow, [this] { OnMarkupArrow(); });
    onCommand(kMarkupRect, [this] { OnMarkupRect(); });
    onCommand(kMarkupCircle, [this] { OnMarkupCircle(); });
    onCommand(kMarkupCross, [this] { OnMarkupCross(); });
    onCommand(kMarkupRectCloud, [this] { OnMarkupRectCloud(); });
    onCommand(kMarkupRectCloudSpare, [this] { OnMarkupRectCloud(); });
    onCommand(kMarkupCircleCloud, [this] { OnMarkupCircleCloud(); });
    onCommand(kMarkupText, [this] { OnMarkupText(); });
    onCommand(kMarkupDeleteFirst, [this] { OnMarkupDeleteFirst(); });
    onUpdate(kMarkupNew, [this](Frame::CommandUpdate& update) { OnUpdateMarkupNew(update); });
    for (int id : {kMarkupSave, kMarkupCancel, kMarkupCircle, kMarkupRectCloudSpare, kMarkupText, kMarkupRect,
                   kMarkupCircleCloud, kMarkupCross, kMarkupRectCloud, kMarkupArrow})
        onUpdate(id, [this](Frame::CommandUpdate& update) { OnUpdateMarkupEdit(update); });
}

// New and the edit commands are enabled by opposite values of m_markupEditing, so at most one set
// is on, and neither is on outside the launch document.
void CSketvonDoc::OnUpdateMarkupNew(Frame::CommandUpdate& update)
{
    update.enable(isLaunchDocument() && !m_markupEditing);
}

void CSketvonDoc::OnUpdateMarkupEdit(Frame::CommandUpdate& update)
{
    update.enable(isLaunchDocument() && m_markupEditing);
}

void CSketvonDoc::OnMarkupArrow()
{
    ExecuteCommand(QStringLiteral("ArrowTag"), true, 0);
}

void CSketvonDoc::OnMarkupRect()
{
    ExecuteCommand(QStringLiteral("RectTag"), true, 0);
}

void CSketvonDoc::OnMarkupCircle()
{
    ExecuteCommand(QStringLiteral("CircleTag"), true, 0);
}

void CSketvonDoc::OnMarkupCross()
{
    ExecuteCommand(QStringLiteral("CrossTag"), true, 0);
}

void CSketvonDoc::OnMarkupRectCloud()
{
    ExecuteCommand(QStringLiteral("RectCloudTag"), true, 0);
}

void CSketvonDoc::OnMarkupCircleCloud()
{
    ExecuteCommand(QStringLiteral("EllipseCloudTag"), true, 0);
}

void CSketvonDoc::OnMarkupText()
{
    ExecuteCommand(QStringLiteral("TextTag"), true, 0);
}

// Only the entities go; the annotations stay in the list, each with its id cleared by EraseEntity.
void CSketvonDoc::eraseCurrentMarkupEntities()
{
    for (CAnnotation& annotation : m_currentMarkup.GetXData().annotationList)
        annotation.EraseEntity(this);
}

void CSketvonDoc::OnMarkupNew()
{
    // Entities are erased before the list is cleared; in the other order their ids would be lost
    // and the shapes would stay on the drawing.
    eraseCurrentMarkupEntities();
    m_markupEditing = true;
    m_currentMarkup.ClearAnnotations();
    // Only a launch record whose revision is the text "-1" triggers the request; any other value,
    // valid or not, is left to knownRevision at save time.
    CSketvonApp* app = CSketvonApp::instance();
    // The revision a save needs is asked now, in the background.
    if (app && app->GetLaunchInfo()->rev() == QStringLiteral("-1")) {
        if (CMainFrame* frame = appFrame())
            frame->messagePort()->send<StartRequestMessage>(kRevisionRequest, this);
    }
    updateAllViews();
    refreshView();
}

void CSketvonDoc::OnMarkupCancel()
{
    // The annotations are kept, with no entities, until the next New clears them; Save is disabled
    // in the meantime.
    m_markupEditing = false;
    eraseCurrentMarkupEntities();
    updateAllViews();
    refreshView();
}

void CSketvonDoc::OnMarkupDeleteFirst()
{
    // Without a listed markup there is nothing to delete: the current markup's id is
    // one left over from an earlier save or copy.
    std::list<CMarkup>& markups = m_markupList.GetMarkups();
    if (markups.empty())
        return;
    // The delete request works on the current markup, so the front markup is copied into it first;
    // the list itself is not changed here.
    m_currentMarkup = markups.front();
    if (CMainFrame* frame = appFrame())
        frame->messagePort()->send<StartRequestMessage>(kDeleteRequest, this);
}

// Returns a revision of at least 1, or 0 with failure set. The launch record is tried first; only
// when it holds none is the service asked, and the record is then read again.
int CSketvonDoc::knownRevision(QString& failure)
{
    CSketvonApp* app = CSketvonApp::instance();
    if (!app) {
        failure = QStringLiteral("no launch record");
        return 0;
    }
    CLaunchInfo* launch = app->GetLaunchInfo();
    int revision = revisionOf(launch->rev());
    if (revision >= 1)
        return revision;
    if (!RequestFileRevision(failure))
        return 0;
    revision = revisionOf(launch->rev());
    if (revision < 1)
        failure = QStringLiteral("文件版本未知");
    return revision;
}

// The last output line the document emits during request becomes the failure. The connection is
// removed before returning because the lambda holds line by reference. Example: "doc.dwg: timed
// out" leaves "timed out"; a line without ": " is kept whole, and no output leaves failure empty.
bool CSketvonDoc::runKeepingFailure(const std::function<bool()>& request, QString& failure)
{
    QString line;
    const QMetaObject::Connection watch =
        connect(this, &CSketvonDoc::output, this, [&line](const QString& text) { line = text; });
    const bool done = request();
    disconnect(watch);
    if (done)
        return true;
    // "<path>: <reason>"; the reason alone tells the user what went wrong.
    const int colon = line.indexOf(QStringLiteral(": "));
    failure = colon >= 0 ? line.mid(colon + 2) : line;
    return false;
}

bool CSketvonDoc::RequestFileRevision(QString& failure)
{
    CSketvonApp* app = CSketvonApp::instance();
    if (!app)
        return false;
    const CLaunchInfo* launch = app->GetLaunchInfo();
    // The callback is filled from the launch record and run through RunRequest, with output
    // watched for a failure line.
    CGetFileRevisionCallBack callBack(Frame::MessagePort::Handle(), this);
    MarkupRequests::prepareFileRevision(callBack, *launch);
    return runKeepingFailure([this, &callBack] { return RunRequest(&callBack); }, failure);
}

void CSketvonDoc::OnMarkupSave()
{
    CSketvonApp* app = CSketvonApp::instance();
    QWidget* owner = app ? app->mainFrame() : nullptr;
    if (m_currentMarkup.GetXData().annotationList.empty()) {
        Frame::FrameMessageBox::show(owner, QStringLiteral("请至少输入一个批注图形"));
        return;
    }
    // Tracks this document across the modal dialog and the blocking requests; after each one, a
    // destroyed document makes the method return at once without touching members.
    const QPointer<CSketvonDoc> self(this);
    QString description;
    {
        // On the heap: the frame that owns it may go while it runs.
        QPointer<CNameDlg> dialog(new CNameDlg(owner));
        // The dialog may be gone when runModal returns, so it is checked before its name is read;
        // if it is gone, the description stays empty.
        const int result = dialog->runModal();
        if (dialog)
            description = dialog->GetName();
        delete dialog.data();
        if (result != Frame::FrameDialog::ResultOk || !self)
            return;
    }

    QString failure;
    bool saved = false;
    {
        // The wait cursor lasts only for this block, so it is gone before any message box appears.
        Frame::WaitCursor wait;
        const int revision = knownRevision(failure);
        if (!self)
            return;
        if (revision >= 1) {
            m_currentMarkup.SetDocument(this);
            const CLaunchInfo* launch = app->GetLaunchInfo();
            m_currentMarkup.creatorName = CStringToStdString(launch->userName);
            m_currentMarkup.description = CStringToStdString(description);
            const QDateTime now = markupClock() ? markupClock()() : QDateTime::currentDateTime();
            const QDate day = now.date();
            const QTime time = now.time();
            // Fields are not zero-padded, so a single-digit month, hour or minute is written with
            // one digit.
            m_currentMarkup.createTime = CStringToStdString(QString::asprintf(
                "%d-%d-%d %d:%d:%d", day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()));
            // The picture is the view's own image, painted afresh: no dialog lies in it.
            refreshView();
            RenderScreenshot(m_currentMarkup.screenshot);

            CMarkupViewState& state = m_currentMarkup.GetXData().state;
            // Without a valid annotation box, the view centre is written as 0, 0.
            int centreX = 0, centreY = 0;
            if (m_annotationBox.isValidExtents())
                DrawingToMarkupPoint(m_annotationBox.center(), centreX, centreY);
            state.viewLeft = centreX;
            // Negated for viewTop: a centreY of 120 gives -120; INT_MIN has no int negation, so it
            // becomes INT_MAX.
            state.viewTop = centreY == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -centreY;
            m_currentMarkup.rev = revision;
            state.level = m_zoom.level;
            state.zoomScale = wholeZoomScale(m_zoom.scale);
            // A layout name not in the map leaves viewId as it was, either the default or a value
            // set earlier.
            const auto viewId = launch->viewIdByName.constFind(GetCurrentLayoutName());
            if (viewId != launch->viewIdByName.constEnd())
                state.viewId = CStringToStdString(*viewId);

            saved = runKeepingFailure([this] { return PostMarkup(); }, failure);
            if (!self)
                return;
        }
    }
    // Also reached when no revision was found; failure then holds knownRevision's reason.
    if (!saved) {
        // The tags stay on the drawing and the markup in edit mode: a second save
        // captures and sends them again.
        Frame::FrameMessageBox::show(owner, QStringLiteral("批注保存失败：") + failure);
        return;
    }

    // The list holds the markup as the service lists it: its payload read back from
    // the text that was sent (no entity ids), and the id the service gave it, which
    // the post left in the current markup.
    CMarkup listed = m_currentMarkup;
    // Writing and reading back drops shapePoints and entity ids, and leaves each world position in
    // pixels with its flag set.
    listed.GetXData().ReadJson(m_currentMarkup.GetXData().ToJsonString(this), this);
    m_markupList.GetMarkups().push_back(std::move(listed));
    if (CMainFrame* frame = appFrame())
        frame->UpdateMarkupPane(&m_markupList);
    // Edit mode ends and the tags leave the drawing; the annotations stay in the current markup
    // until the next New.
    m_markupEditing = false;
    eraseCurrentMarkupEntities();
    updateAllViews();
    refreshView();
}
