/*
 * Defines the viewer's command objects as statics, together with the helpers the commands share.
 * Tag commands are only named: their execute does nothing. A host set through setViewerHost
 * supplies the active document, views, redraws, zooming and follow-up commands. host() throws
 * while none is set, while some commands test g_host themselves and skip that work instead.
 * startCommand collects the database and user I/O and, on request, the active space opened for
 * writing and the view normal, both decided by activeSpaceId from the active viewport.
 */
#include "SketvonCommands.h"

#include "ExDbCommandContext.h"
#include "Editor/ExEditorObject.h"
#include "OdDbEntity.h"
#include "OdEdExceptions.h"
#include "OdGsView.h"
#include "OdAbstractViewPE.h"
#include "OdDbDatabase.h"
#include "OdDbLayerTable.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdError.h"

#include <QString>

#include <string>

namespace {

class SketvonCommand : public OdEdCommand {
public:
    explicit SketvonCommand(const OdChar* name) : m_name(name) {}
    const OdString groupName() const override { return OdString(Sketvon::kCommandGroup); }
    const OdString globalName() const override { return m_name; }
    void execute(OdEdCommandContext*) override {}

private:
    OdString m_name;
};

// Each use declares a subclass whose global name is the macro argument as text, plus a static
// instance g_<argument>: CircleTag gives CircleTagCommand, named "CircleTag", in g_CircleTag.
#define SKETVON_COMMAND(Name)                                                                                          \
    class Name##Command : public SketvonCommand {                                                                      \
    public:                                                                                                            \
        Name##Command() : SketvonCommand(OD_T(#Name)) {}                                                               \
    };                                                                                                                 \
    OdStaticRxObject<Name##Command> g_##Name;

SKETVON_COMMAND(CircleTag)
SKETVON_COMMAND(RectTag)
SKETVON_COMMAND(RectCloudTag)
SKETVON_COMMAND(TextTag)
SKETVON_COMMAND(EllipseCloudTag)
SKETVON_COMMAND(ArrowTag)
SKETVON_COMMAND(CrossTag)

#undef SKETVON_COMMAND

OdStaticRxObject<cmd_Select> g_SelectObject;
OdStaticRxObject<cmd_Unselect> g_UnselectObject;
OdStaticRxObject<Cmd_InsertPoint> g_InsertPoint;
OdStaticRxObject<Cmd_AddSectionBoundary> g_AddSectionBoundary;
OdStaticRxObject<Cmd_AddSectionBase> g_AddSectionBase;
OdStaticRxObject<Cmd_AddStretch> g_AddStretch;
OdStaticRxObject<Cmd_MeasurePP> g_MeasurePP;
OdStaticRxObject<Cmd_ZoomWindow> g_ZoomWin;
OdStaticRxObject<Cmd_Move> g_MoveStretch;
OdStaticRxObject<Cmd_AddSectionCalEdge> g_AddSectionCalEdge;

// Characters no symbol name may hold, as drawings exchange them.
bool isValidSymbolName(const OdString& name)
{
    // Empty names and names of blanks only are refused. Then any character below 0x20 or in the
    // listed set fails the name, so "Layer_Dimension" passes and "a:b" does not.
    const QString text = name.toQString();
    if (text.isEmpty() || text.trimmed().isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || QStringLiteral("<>/\\\":;?*|=`").contains(c))
            return false;
    }
    return true;
}

} // namespace

// SelectObject works on the document's context as it is.
const OdString cmd_Select::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString cmd_Select::globalName() const { return OdString(OD_T("SelectObject")); }

namespace {

// Null until setViewerHost is called.
Sketvon::ViewerHost* g_host = nullptr;

Sketvon::ViewerHost& host()
{
    if (!g_host)
        throw OdError(eNotInitializedYet);
    return *g_host;
}

// The previous selection's entities unlit, then the set emptied.
void unlightPrevious(ExDbCommandContext* context)
{
    // Nothing to do when the context has no previous selection.
    OdDbSelectionSetPtr previous = context->previousSelection();
    if (previous.isNull())
        return;
    for (OdDbSelectionSetIteratorPtr it = previous->newIterator(); !it->done(); it->next()) {
        OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObject(OdDb::kForRead).get());
        if (!entity.isNull())
            entity->highlight(false);
    }
    previous->clear();
}

} // namespace

void cmd_Select::execute(OdEdCommandContext* commandContext)
{
    ExDbCommandContext* context = dynamic_cast<ExDbCommandContext*>(commandContext);
    if (!context)
        throw OdError(eNotThatKindOfClass);
    // A positive value is posted to the host as a command after a selection succeeds.
    const int followUp = context->followUpCommand();
    CSketvonDoc* document = context->ownerDoc();
    OdExEditorObject* editor = context->editorObject();
    if (!context->reservedPointer() || !editor)
        throw OdEdCancel();

    // The editor's selection and the previous highlight are cleared, and the pickfirst set is
    // dropped, before the prompt.
    editor->unselect();
    unlightPrevious(context);
    if (document && g_host)
        g_host->redrawViews(document);
    context->setPickfirst(nullptr);
    // The view, and its editor with it, may go while the prompt waits.
    const auto editorLives = [context, editor] { return context->editorObject() == editor; };
    try {
        OdDbSelectionSetPtr result = context->select(OdString(), 0x850, editor->workingSSet());
        if (!editorLives())
            return;
        editor->setWorkingSSet(result);
        if (followUp > 0)
            host().postCommand(followUp);
    } catch (const OdError&) {
        if (!editorLives())
            return;
        editor->clear();
    }
    // Reached after a successful selection and after a failed one, unless the editor went away, so
    // the editor hears of the change either way.
    editor->selectionSetChanged();
}

const OdString cmd_Unselect::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString cmd_Unselect::globalName() const { return OdString(OD_T("UnselectObject")); }
void cmd_Unselect::execute(OdEdCommandContext* commandContext)
{
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, false);
    // Tests g_host itself instead of calling host(), so with no host the command cancels rather
    // than failing with eNotInitializedYet.
    CSketvonDoc* document = g_host ? g_host->activeDocument() : nullptr;
    if (!document || !g_host->hasView(document))
        throw OdEdCancel();
    if (auto* context = dynamic_cast<ExDbCommandContext*>(start.context.get()))
        unlightPrevious(context);
    g_host->redrawViews(document);
}

const OdString Cmd_ZoomWindow::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_ZoomWindow::globalName() const { return OdString(OD_T("ZoomWin")); }
void Cmd_ZoomWindow::execute(OdEdCommandContext* commandContext)
{
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, true);
    OdGePoint3d first;
    OdGePoint3d second;
    try {
        first = start.io->getPoint(OD_T("输入第一点:"), 0);
        // The Cancel keyword ends the command like Esc, and no view changes.
        second = start.io->getPoint(OD_T("输入下一点[Cancel]:"), static_cast<int>(0x80000008u), nullptr,
                                    OD_T("Cancel"));
    } catch (const OdEdKeyword&) {
        return;
    } catch (const OdEdCancel&) {
        return;
    }
    OdDbObjectPtr viewport = start.database->activeViewportId().safeOpenObject(OdDb::kForWrite);
    OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::cast(viewport.get());
    // The active viewport must support abstract viewport data; otherwise eNotThatKindOfClass is
    // thrown.
    if (data.isNull())
        throw OdError(eNotThatKindOfClass);
    OdGsView* view = data->gsView(viewport.get());
    // host() throws when no host is set. The view may be null, hence the check before invalidate.
    host().zoomWindow(first, second, view);
    if (view)
        view->invalidate();
}

namespace Sketvon {

void setViewerHost(ViewerHost* host)
{
    g_host = host;
}

ViewerHost* viewerHost()
{
    return g_host;
}

const std::vector<OdEdCommand*>& commandsInRegistrationOrder()
{
    // Built once, on the first call, as 17 fixed entries; the order is the order of this list, not
    // of the declarations above.
    static const std::vector<OdEdCommand*> commands{
        &g_SelectObject, &g_UnselectObject, &g_InsertPoint, &g_AddSectionBoundary, &g_AddSectionBase,
        &g_AddStretch,   &g_MeasurePP,      &g_MoveStretch, &g_CircleTag,          &g_AddSectionCalEdge,
        &g_ZoomWin,      &g_RectTag,        &g_RectCloudTag, &g_TextTag,           &g_EllipseCloudTag,
        &g_ArrowTag,     &g_CrossTag};
    return commands;
}

CommandStart startCommand(OdEdCommandContext* context, bool space)
{
    CommandStart start;
    start.context = OdDbCommandContextPtr(context);
    start.database = start.context->database();
    start.io = start.context->userIO();
    // Without space, start.space stays null and start.normal unset, so commands that pass false
    // must not use them.
    if (space) {
        start.space = activeSpaceId(start.database).safeOpenObject(OdDb::kForWrite);
        start.normal = activeViewNormal(start.database);
    }
    return start;
}

} // namespace Sketvon

OdDbObjectId getOrCreateLayer(OdDbDatabase* database, const OdString& name, OdInt16 colorIndex,
                              const OdString& linetypeName, OdDb::LineWeight lineweight)
{
    if (!database)
        throw OdError(eNoDatabase);
    {
        // An existing layer of that name is returned as it is, whatever its colour, linetype or
        // weight.
        OdDbLayerTablePtr layers = database->getLayerTableId().safeOpenObject(OdDb::kForRead);
        const OdDbObjectId found = layers->getAt(name);
        if (!found.isNull())
            return found;
    }
    // The name is checked only when a layer must be made.
    if (!isValidSymbolName(name))
        throw OdError(eInvalidInput);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(name);
    layer->setColorIndex(colorIndex);
    layer->setLineWeight(lineweight);
    {
        OdDbLinetypeTablePtr linetypes = database->getLinetypeTableId().safeOpenObject(OdDb::kForRead);
        OdDbObjectId linetype = linetypes->getAt(linetypeName);
        // A layer never points at no linetype.
        if (linetype.isNull())
            linetype = database->getLinetypeContinuousId();
        layer->setLinetypeObjectId(linetype);
    }
    // The table is opened for writing only when a layer is added.
    OdDbLayerTablePtr layers = database->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    return layers->add(layer);
}

OdDbObjectId activeSpaceId(OdDbDatabase* database)
{
    if (!database)
        throw OdError(eNoDatabase);
    const OdDbObjectId space = database->getActiveLayoutBTRId();
    if (space != database->getModelSpaceId()) {
        // A floating viewport made active works in model space; the sheet itself, or a
        // layout with no viewport at all, in paper space.
        OdDbViewportPtr viewport = OdDbViewport::cast(database->activeViewportId().openObject(OdDb::kForRead).get());
        if (!viewport.isNull() && viewport->number() > 1)
            return database->getModelSpaceId();
    }
    return space;
}

OdGeVector3d activeViewNormal(OdDbDatabase* database)
{
    // Paper space, a viewport without the view protocol, a degenerate UCS and any OdError all give
    // the Z axis.
    try {
        if (!database || activeSpaceId(database) != database->getModelSpaceId())
            return OdGeVector3d::kZAxis;
        OdDbObjectPtr viewport = database->activeViewportId().openObject(OdDb::kForRead);
        OdAbstractViewPEPtr view = OdAbstractViewPE::cast(viewport.get());
        if (view.isNull())
            return OdGeVector3d::kZAxis;
        OdGePoint3d origin;
        OdGeVector3d xAxis;
        OdGeVector3d yAxis;
        view->getUcs(viewport.get(), origin, xAxis, yAxis);
        // The UCS normal is x cross y: x (1,0,0) and y (0,0,1) give (0,-1,0).
        const OdGeVector3d normal = xAxis.crossProduct(yAxis);
        if (normal.isZeroLength())
            return OdGeVector3d::kZAxis;
        return normal.normal();
    } catch (const OdError&) {
        return OdGeVector3d::kZAxis;
    }
}

OdString Base64Encode(const unsigned char* bytes, int length)
{
    // A null pointer or a non-positive length gives an empty string.
    if (!bytes || length <= 0)
        return OdString();
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t size = static_cast<std::size_t>(length);
    std::string text;
    // Four characters per three bytes, with a partial group rounded up: 4 bytes reserve 8.
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        const unsigned a = bytes[i];
        const unsigned b = left > 1 ? bytes[i + 1] : 0u;
        const unsigned c = left > 2 ? bytes[i + 2] : 0u;
        // Three bytes form a 24-bit group, read as four 6-bit indexes. Missing bytes count as zero
        // and their characters become '='. One byte 0x4D gives group 0x4D0000 and indexes 19 and
        // 16, so the result is "TQ==".
        const unsigned group = (a << 16) | (b << 8) | c;
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        text += left > 1 ? alphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? alphabet[group & 0x3F] : '=';
    }
    return OdString(QString::fromLatin1(text.data(), static_cast<int>(text.size())));
}
