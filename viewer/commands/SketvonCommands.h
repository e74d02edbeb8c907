#pragma once

// The commands of group "Sketvon": static command objects that the application adds
// to the runtime's command stack at its start and removes at its end, and the helpers
// they share.

#include "OdCmColor.h"
#include "OdDbBlockTable.h"
#include "OdDbCommandContext.h"
#include "OdDbObjectId.h"
#include "OdEdCommand.h"
#include "OdGeVector3d.h"

#include "OdDbSelectionSet.h"
#include "OdDbEntity.h"
#include "OdDbLine.h"
#include "OdEdInputTracker.h"
#include "OdGeMatrix3d.h"
#include "TrackerPreview.h"

#include <functional>
#include <vector>

class CSketvonDoc;
class OdExEditorObject;
class OdDbDatabase;
class OdGePoint3d;
class OdGsView;

namespace Sketvon {

// What the selection and zoom commands need of the application around them: its
// documents, the main frame's posted commands and the shell's window zoom. The
// application installs one at its start.
class ViewerHost {
public:
    virtual ~ViewerHost() = default;
    // The main frame's active document; null when there is none.
    virtual CSketvonDoc* activeDocument() = 0;
    virtual bool hasView(CSketvonDoc* document) = 0;
    virtual void redrawViews(CSketvonDoc* document) = 0;
    // Runs the menu command once the running command has returned.
    virtual void postCommand(int id) = 0;
    virtual void zoomWindow(const OdGePoint3d& first, const OdGePoint3d& second, OdGsView* view) = 0;
    // The main frame's current section; false when the main window is no main frame.
    virtual bool currentSection(OdDbObjectId& id)
    {
        id = OdDbObjectId();
        return false;
    }
    // The editor object of the document's view; null without a view.
    virtual OdExEditorObject* viewEditor(CSketvonDoc* document)
    {
        static_cast<void>(document);
        return nullptr;
    }
    // Hands the lines of the latest insertion-point mark to the document.
    virtual void setInsertPointIds(CSketvonDoc* document, const OdDbObjectIdArray& ids)
    {
        static_cast<void>(document);
        static_cast<void>(ids);
    }
};

void setViewerHost(ViewerHost* host);
ViewerHost* viewerHost();

// Where AddStretch learns the current section (false: there is no main frame to
// ask). Unset, it asks the viewer host.
using CurrentSectionQuery = std::function<bool(OdDbObjectId&)>;
void setCurrentSectionQuery(CurrentSectionQuery query);

// Told to the user by the commands that work on the current section when there is none.
constexpr const OdChar* kNoCurrentSection = OD_T("没有当前截面");

constexpr const OdChar* kCommandGroup = OD_T("Sketvon");

// The seventeen command objects, in the order the application adds and removes them.
const std::vector<OdEdCommand*>& commandsInRegistrationOrder();

// What every command takes first from its context.
struct CommandStart {
    OdDbCommandContextPtr context;
    OdDbDatabase* database = nullptr;
    OdDbUserIO* io = nullptr;
    // Only when asked for: the block new entities go to, open for writing, and the
    // normal they take.
    OdDbBlockTableRecordPtr space;
    OdGeVector3d normal = OdGeVector3d::kZAxis;
};

// The drawing command context (OdError_NotThatKindOfClass for another kind), its
// database and input; with `space`, the active space opened for writing and the
// active view's normal.
CommandStart startCommand(OdEdCommandContext* context, bool space);

} // namespace Sketvon

// The viewer's own commands; bodies of their own follow with their features.
#define SKETVON_DECLARE_COMMAND(ClassName)                                                                             \
    class ClassName : public OdEdCommand {                                                                             \
    public:                                                                                                            \
        const OdString groupName() const override;                                                                    \
        const OdString globalName() const override;                                                                   \
        void execute(OdEdCommandContext* context) override;                                                           \
    };

SKETVON_DECLARE_COMMAND(Cmd_AddSectionBase)
SKETVON_DECLARE_COMMAND(Cmd_AddSectionCalEdge)
SKETVON_DECLARE_COMMAND(Cmd_AddSectionBoundary)
SKETVON_DECLARE_COMMAND(Cmd_AddStretch)
SKETVON_DECLARE_COMMAND(Cmd_Move)
SKETVON_DECLARE_COMMAND(Cmd_InsertPoint)
SKETVON_DECLARE_COMMAND(Cmd_MeasurePP)
SKETVON_DECLARE_COMMAND(cmd_Select)
SKETVON_DECLARE_COMMAND(cmd_Unselect)
SKETVON_DECLARE_COMMAND(Cmd_ZoomWindow)

#undef SKETVON_DECLARE_COMMAND

// Drags copies of a selection: the copies (whole entities, or the sub-entities of a
// member picked by parts) and a rubber line from the base point stand at
// getTransform of the latest point. Lives on the stack of its command; the copies
// and the line are in no database and are added to a view without a model. The line
// shows whatever state the current layer is in; the copies keep the layers of what
// they copy, which are shown, or nothing on them could have been picked.
class TransformTracker : public OdEdPointTracker {
public:
    TransformTracker(const OdGePoint3d& basePoint, OdDbSelectionSet* selection);
    ~TransformTracker() override;
    TransformTracker(const TransformTracker&) = delete;
    TransformTracker& operator=(const TransformTracker&) = delete;

    int addDrawables(OdGsView* view) override;
    void removeDrawables(OdGsView* view) override;
    void setValue(const OdGePoint3d& point) override;
    virtual OdGeMatrix3d getTransform(const OdGePoint3d& point) = 0;

    const std::vector<OdDbEntityPtr>& dragEntities() const { return m_entities; }
    const OdDbLine* rubberLine() const { return m_line.get(); }
    const OdGePoint3d& basePoint() const { return m_basePoint; }

private:
    std::vector<OdDbEntityPtr> m_entities;
    OdDbLinePtr m_line;
    OdStaticRxObject<TrackerPreview> m_linePreview;
    OdGeMatrix3d m_transform;
    OdGePoint3d m_basePoint;
};

// The layer of that name; made with the colour, linetype (Continuous when the drawing
// has no linetype of that name) and lineweight when the drawing has none. A name the
// table cannot take raises OdError(eInvalidInput) and adds nothing.
OdDbObjectId getOrCreateLayer(OdDbDatabase* database, const OdString& name, OdInt16 colorIndex,
                              const OdString& linetypeName, OdDb::LineWeight lineweight);
// The block that receives new entities: model space, or the paper space of the
// current layout unless one of its floating viewports is active.
OdDbObjectId activeSpaceId(OdDbDatabase* database);
// The normal of new planar entities: the active model viewport's UCS z, else world z.
OdGeVector3d activeViewNormal(OdDbDatabase* database);
// Base64 with "=" fill and no line breaks, as the new-markup request sends a
// screenshot; empty for no bytes.
OdString Base64Encode(const unsigned char* bytes, int length);
// The dimension style of that name; made when the drawing has none, with ticks for
// arrows, no extension line offset, text 500 high and ticks 120 long in the
// drawing's standard text style (or the sizes given). An existing style is used as
// it is.
OdDbObjectId getOrCreateDimStyle(OdDbDatabase* database, const OdString& name, double textHeight = 500.0,
                                 double arrowSize = 120.0);
