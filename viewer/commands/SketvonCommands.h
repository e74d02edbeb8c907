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

#include <vector>

class CSketvonDoc;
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
};

void setViewerHost(ViewerHost* host);
ViewerHost* viewerHost();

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
