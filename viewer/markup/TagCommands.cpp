/*
 * Makes the markup tag commands, which draw an arrow, rectangle, circle, cross, rectangle cloud,
 * ellipse cloud or text into the active space, and builders that make the same kinds of shape from
 * given points. A shape command creates one entity and passes Cr3PointTracker a shape-specific
 * update. While the user gives two points, that update reshapes the preview from the first point
 * to the cursor. The entity is then appended on the tag layer and recorded as an annotation in the
 * owning document, when there is one. The text command takes a corner point, then previews the
 * typed string with a blinking caret through StringTracker. tagCommandFor finds the static command
 * objects by global name.
 */
#include "TagCommands.h"

#include "ExDbCommandContext.h"
#include "Markup.h"
#include "SketvonCommands.h"
#include "SketvonDoc.h"

#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbEllipse.h"
#include "OdDbPolyline.h"
#include "OdDbText.h"
#include "OdEdExceptions.h"
#include "OdGsDevice.h"
#include "OdGsView.h"

#include "MarkupText.h"
#include "StringConvert.h"

#include <cmath>

namespace {

// Lengths at or below this count as zero. A drag shorter than this in x or in y makes no box.
const double kDegenerate = 1e-10;
const double kTwoPi = 6.283185307179586;
// Empty input ends the point input instead of giving a point.
const int kTagPointOptions = static_cast<int>(0x80000084u);
// Esc and the right button end the text's point input: no point is made up for them.
const int kTextPointOptions = static_cast<int>(0x80000000u);
// Spaces are part of the typed text.
const int kTextStringOptions = 1;
// This fixed height is for built text tags; the interactive text command measures the view
// instead.
const double kTextTagHeight = 16.0;
// The neck vertex sits 10 units back from the tip. The segment from the neck to the tip starts 12
// wide and tapers to 0, forming the head.
const double kArrowHeadLength = 10.0;
const double kArrowHeadWidth = 12.0;
// Only arrows longer than 100 units get a separate neck. Shorter ones put the neck on the tip, so
// the head segment has no length.
const double kArrowWithHead = 100.0;

// These shape numbers match the ones CSketvonDoc::AddAnnotation checks; 5, the text tag, has its
// own command.
enum ShapeType { kArrow = 0, kRect = 1, kCircle = 2, kCross = 3, kRectCloud = 4, kEllipseCloud = 6 };

bool degenerateBox(const OdGePoint3d& first, const OdGePoint3d& second)
{
    // True when the box is flat in x or in y; for example, (0,0) to (5,0) is degenerate.
    return std::fabs(second.x - first.x) <= kDegenerate || std::fabs(second.y - first.y) <= kDegenerate;
}

void applyMarkupPen(OdDbEntity* entity)
{
    // The colour and line weight come from the shared markup pen. The true flag applies them to
    // sub-entities as well.
    entity->setColor(markupPenColor(), true);
    entity->setLineWeight(static_cast<OdDb::LineWeight>(markupPenLineWeight()), true);
}

OdDbPolylinePtr newTagPolyline(OdDbDatabase* database, const OdGeVector3d& normal)
{
    OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    // Database defaults are applied first, so the normal and pen set afterwards are not
    // overwritten by them.
    polyline->setDatabaseDefaults(database);
    polyline->setNormal(normal);
    applyMarkupPen(polyline.get());
    return polyline;
}

OdDbEllipsePtr newTagEllipse(OdDbDatabase* database)
{
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    ellipse->setDatabaseDefaults(database);
    ellipse->setStartAngle(0.0);
    // These angles stay only until setCircleGeometry sets the full sweep from 0 to 2π, which it
    // does for a radius above kDegenerate.
    ellipse->setEndAngle(6.28);
    applyMarkupPen(ellipse.get());
    return ellipse;
}

// One run of a tag command: the entity, its two points with the preview, and the
// entity appended and recorded. `shaped` tells whether the entity got any geometry.
void runTagCommand(OdEdCommandContext* context, int shapeType)
{
    Sketvon::CommandStart start = Sketvon::startCommand(context, false);
    OdDbDatabase* database = start.database;
    // Only an ExDbCommandContext leads to a document. Without one, the tag is still drawn but no
    // annotation is recorded.
    auto* drawingContext = dynamic_cast<ExDbCommandContext*>(context);
    CSketvonDoc* document = drawingContext ? drawingContext->ownerDocument() : nullptr;

    OdDbEntityPtr entity;
    OdDbPolylinePtr polyline;
    OdDbEllipsePtr ellipse;
    // circleShaped turns true once any preview gives a radius above kDegenerate, and then stays
    // true. A degenerate update leaves the ellipse as it last was.
    bool circleShaped = false;
    std::vector<CloudArc> arcs;
    Cr3PointTracker::Update update;
    if (shapeType == kCircle) {
        ellipse = newTagEllipse(database);
        entity = ellipse;
        // The update closures capture locals by reference. They are called only while track2Points
        // runs, inside this function.
        update = [&](const OdGePoint3d& first, const OdGePoint3d& cursor) {
            setCircleGeometry(first, cursor, ellipse.get());
            circleShaped = circleShaped || first.distanceTo(cursor) / 2.0 > kDegenerate;
        };
    } else {
        polyline = newTagPolyline(database, activeViewNormal(database));
        entity = polyline;
        OdDbPolyline* target = polyline.get();
        switch (shapeType) {
        case kArrow: update = [target](const OdGePoint3d& f, const OdGePoint3d& c) { setArrowGeometry(f, c, target); }; break;
        case kRect: update = [target](const OdGePoint3d& f, const OdGePoint3d& c) { setRectGeometry(f, c, target); }; break;
        case kCross: update = [target](const OdGePoint3d& f, const OdGePoint3d& c) { setCrossGeometry(f, c, target); }; break;
        case kRectCloud:
            // Cloud updates also fill arcs with the arcs of the current outline; they are later
            // passed to AddAnnotation.
            update = [target, &arcs](const OdGePoint3d& f, const OdGePoint3d& c) { setRectCloudGeometry(f, c, target, &arcs); };
            break;
        default:
            // kEllipseCloud, and any type not listed above, draws an ellipse cloud with -1.0 as
            // its fourth argument. buildEllipseCloudTag passes 3.0 there instead.
            update = [target, &arcs](const OdGePoint3d& f, const OdGePoint3d& c) {
                setEllipseCloudGeometry(f, c, target, -1.0, &arcs);
            };
            break;
        }
    }

    Cr3PointTracker tracker(entity.get(), update);
    // A cancel during either point leaves without appending anything, so the database never holds
    // the entity.
    if (!track2Points(start.io, tracker))
        return;
    // A shape without geometry would be an invisible entity and an annotation of nothing.
    const bool shaped = shapeType == kCircle ? circleShaped : polyline->numVerts() > 0;
    if (!shaped)
        return;
    const OdDbObjectId id = appendTagEntity(database, entity.get());
    if (document) {
        const bool cloud = shapeType == kRectCloud || shapeType == kEllipseCloud;
        const std::vector<CloudArc> layout = arcs;
        // Only cloud shapes pass arcs. The others pass null, so AddAnnotation builds no point list
        // for them.
        document->AddAnnotation(shapeType, id, cloud ? &layout : nullptr);
    }
}

// Creates a tag polyline, lets geometry fill it, and appends it to the active space without asking
// the user for anything.
OdDbObjectId buildPolylineTag(OdDbDatabase* database, const OdGeVector3d& normal,
                              const std::function<void(OdDbPolyline*)>& geometry)
{
    OdDbPolylinePtr polyline = newTagPolyline(database, normal);
    geometry(polyline.get());
    return appendTagEntity(database, polyline.get());
}

} // namespace

void setArrowGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline)
{
    // The polyline is emptied on every call, so each preview update redraws the whole arrow.
    polyline->reset(false, 0);
    const double length = first.distanceTo(second);
    if (length <= kDegenerate)
        return;
    OdGePoint2d neck(second.x, second.y);
    // For example, from (0,0) to (200,0): towardsStart is π, the neck is at (190,0), and the head
    // runs from there to the tip.
    if (length > kArrowWithHead) {
        const double towardsStart = std::atan2(first.y - second.y, first.x - second.x);
        neck = OdGePoint2d(second.x + kArrowHeadLength * std::cos(towardsStart),
                           second.y + kArrowHeadLength * std::sin(towardsStart));
    }
    polyline->addVertexAt(0, OdGePoint2d(first.x, first.y), 0.0, -1.0, -1.0);
    polyline->addVertexAt(1, neck, 0.0, -1.0, -1.0);
    polyline->addVertexAt(2, OdGePoint2d(second.x, second.y), 0.0, -1.0, -1.0);
    // The width applies to segment 1, from the neck to the tip; segment 0 keeps its default width.
    polyline->setWidthsAt(1, kArrowHeadWidth, 0.0);
}

void setRectGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline)
{
    if (degenerateBox(first, second))
        return;
    const std::vector<OdGePoint2d> corners = cloudBoxCorners(first, second);
    // The corners come from cloudBoxCorners, and the first corner is repeated, giving a closed
    // outline of 5 vertices.
    const OdGePoint2d outline[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    // Once the 5 vertices exist, later updates move them in place instead of rebuilding. A
    // degenerate drag keeps the last rectangle.
    if (polyline->numVerts() >= 5) {
        for (unsigned int i = 0; i < 5; ++i)
            polyline->setPointAt(i, outline[i]);
        return;
    }
    polyline->reset(false, 0);
    for (unsigned int i = 0; i < 5; ++i)
        polyline->addVertexAt(i, outline[i], 0.0, -1.0, -1.0);
}

void setCircleGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbEllipse* ellipse)
{
    // The two points are the ends of a diameter: (0,0) and (10,0) give centre (5,0) and radius 5.
    const double radius = first.distanceTo(second) / 2.0;
    if (radius <= kDegenerate)
        return;
    const OdGePoint3d centre((first.x + second.x) / 2.0, (first.y + second.y) / 2.0, (first.z + second.z) / 2.0);
    // A major axis of length radius along x, with ratio 1, makes a circle. Its normal is always
    // the z axis, whatever the view.
    ellipse->set(centre, OdGeVector3d::kZAxis, OdGeVector3d(radius, 0.0, 0.0), 1.0, 0.0, kTwoPi);
}

void setCrossGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline)
{
    // The polyline is cleared first, so a degenerate drag leaves no vertices and the interactive
    // command appends nothing.
    polyline->reset(false, 0);
    if (degenerateBox(first, second))
        return;
    const std::vector<OdGePoint2d> corners = cloudBoxCorners(first, second);
    const OdGePoint2d middle((first.x + second.x) / 2.0, (first.y + second.y) / 2.0);
    // One open path goes from each corner through the middle, 7 vertices in all, tracing both
    // diagonals of the box.
    const OdGePoint2d path[7] = {corners[0], middle, corners[1], middle, corners[2], middle, corners[3]};
    for (unsigned int i = 0; i < 7; ++i)
        polyline->addVertexAt(i, path[i], 0.0, -1.0, -1.0);
}

OdDbObjectId appendTagEntity(OdDbDatabase* database, OdDbEntity* entity)
{
    // The entity goes into whichever space is active, opened for writing.
    OdDbBlockTableRecordPtr space = activeSpaceId(database).safeOpenObject(OdDb::kForWrite);
    const OdDbObjectId id = space->appendOdDbEntity(entity);
    // The tag layer is found or created on every call, with the listed colour index, the linetype
    // and the pen's line weight. It is set after the entity is appended.
    const OdDbObjectId layer = getOrCreateLayer(database, OD_T("Layer_tag"), 5, OD_T("CONTINUOUS"),
                                                static_cast<OdDb::LineWeight>(markupPenLineWeight()));
    entity->setLayer(layer);
    return id;
}

OdDbObjectId buildArrowTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second)
{
    // Arrow and rectangle tags are built with the z axis as normal; the cross and cloud builders
    // use the active view's normal.
    return buildPolylineTag(database, OdGeVector3d::kZAxis,
                            [&](OdDbPolyline* polyline) { setArrowGeometry(first, second, polyline); });
}

OdDbObjectId buildRectTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second)
{
    return buildPolylineTag(database, OdGeVector3d::kZAxis,
                            [&](OdDbPolyline* polyline) { setRectGeometry(first, second, polyline); });
}

OdDbObjectId buildCircleTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second)
{
    OdDbEllipsePtr ellipse = newTagEllipse(database);
    setCircleGeometry(first, second, ellipse.get());
    return appendTagEntity(database, ellipse.get());
}

OdDbObjectId buildCrossTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second)
{
    return buildPolylineTag(database, activeViewNormal(database),
                            [&](OdDbPolyline* polyline) { setCrossGeometry(first, second, polyline); });
}

OdDbObjectId buildRectCloudTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second)
{
    return buildPolylineTag(database, activeViewNormal(database),
                            [&](OdDbPolyline* polyline) { setRectCloudGeometry(first, second, polyline); });
}

OdDbObjectId buildEllipseCloudTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second)
{
    return buildPolylineTag(database, activeViewNormal(database),
                            [&](OdDbPolyline* polyline) { setEllipseCloudGeometry(first, second, polyline, 3.0); });
}

// On first use, this creates one graphics model that renders directly and adds the preview to the
// view. Without a view or an entity it returns 0 and adds nothing.
int Cr3PointTracker::addDrawables(OdGsView* view)
{
    if (!view || !m_entity)
        return 0;
    if (m_model.isNull() && view->device()) {
        m_model = view->device()->createModel();
        if (!m_model.isNull())
            m_model->setRenderType(OdGsModel::kDirect);
    }
    // The model may stay null when the view has no device.
    view->add(&m_preview, m_model.get());
    return 1;
}

void Cr3PointTracker::removeDrawables(OdGsView* view)
{
    if (view && m_entity)
        view->erase(&m_preview);
}

void Cr3PointTracker::setValue(const OdGePoint3d& value)
{
    // Until the first point is fixed, cursor moves change nothing. After that, each move reshapes
    // the entity from the first point to the cursor and tells the model, so the preview redraws.
    if (!hasFirst)
        return;
    if (m_update)
        m_update(firstPoint, value);
    if (!m_model.isNull())
        m_model->onModified(&m_preview, nullptr);
}

bool track2Points(OdDbUserIO* io, Cr3PointTracker& tracker)
{
    // The tracker is reset first, so a reused tracker does not preview from an old first point.
    tracker.firstPoint = OdGePoint3d();
    tracker.secondPoint = OdGePoint3d();
    tracker.hasFirst = 0;
    try {
        // The tracker is passed to both prompts, but during the first one setValue ignores the
        // cursor because hasFirst is still 0.
        tracker.firstPoint = io->getPoint(OdString(QStringLiteral("指定标注线的第一点（ESC/右键结束）: ")),
                                          kTagPointOptions, nullptr, OdString(), &tracker);
        tracker.hasFirst = 1;
        tracker.secondPoint = io->getPoint(OdString(QStringLiteral("指定标注线的第二点（ESC/右键结束）: ")),
                                           kTagPointOptions, nullptr, OdString(), &tracker);
    } catch (const OdEdCancel&) {
        return false;
    }
    return true;
}

// Defines the group name, global name and execute for a shape command; execute runs runTagCommand
// with the given shape number.
#define SKETVON_DEFINE_TAG_COMMAND(ClassName, Name, ShapeType)                                                         \
    const OdString ClassName::groupName() const { return OdString(Sketvon::kCommandGroup); }                          \
    const OdString ClassName::globalName() const { return OdString(OD_T(Name)); }                                     \
    void ClassName::execute(OdEdCommandContext* context) { runTagCommand(context, ShapeType); }

SKETVON_DEFINE_TAG_COMMAND(Cmd_ArrowTag, "ArrowTag", kArrow)
SKETVON_DEFINE_TAG_COMMAND(Cmd_RectTag, "RectTag", kRect)
SKETVON_DEFINE_TAG_COMMAND(Cmd_CircleTag, "CircleTag", kCircle)
SKETVON_DEFINE_TAG_COMMAND(Cmd_CrossTag, "CrossTag", kCross)
SKETVON_DEFINE_TAG_COMMAND(Cmd_RectCloudTag, "RectCloudTag", kRectCloud)
SKETVON_DEFINE_TAG_COMMAND(Cmd_EllipseCloudTag, "EllipseCloudTag", kEllipseCloud)

#undef SKETVON_DEFINE_TAG_COMMAND

namespace {

void applyTextPen(OdDbText* text)
{
    text->setHorizontalMode(OdDb::kTextLeft);
    text->setVerticalMode(OdDb::kTextBase);
    applyMarkupPen(text);
}

// One tenth of the drawing height the document's view shows; the drawing's text size
// when there is no view to measure.
double textTagHeight(CSketvonDoc* document, OdDbDatabase* database)
{
    // For example, a view whose top and bottom edges are 200 drawing units apart gives a height of
    // 20.
    CSketvonView* view = document ? document->GetView() : nullptr;
    if (!view)
        return database->getTEXTSIZE();
    const OdGePoint3d top = view->ScreenToWorld(QPoint(0, 0));
    const OdGePoint3d bottom = view->ScreenToWorld(QPoint(0, view->height()));
    const double height = std::fabs(bottom.y - top.y) / 10.0;
    return std::isfinite(height) && height > 0.0 ? height : database->getTEXTSIZE();
}

} // namespace

const OdString Cmd_TextTag::groupName() const
{
    return OdString(Sketvon::kCommandGroup);
}

const OdString Cmd_TextTag::globalName() const
{
    return OdString(OD_T("TextTag"));
}

void Cmd_TextTag::execute(OdEdCommandContext* context)
{
    Sketvon::CommandStart start = Sketvon::startCommand(context, false);
    OdDbDatabase* database = start.database;
    auto* drawingContext = dynamic_cast<ExDbCommandContext*>(context);
    CSketvonDoc* document = drawingContext ? drawingContext->ownerDoc() : nullptr;
    // The space is opened for writing before the prompts and stays open until the command returns.
    OdDbBlockTableRecordPtr space = activeSpaceId(database).safeOpenObject(OdDb::kForWrite);
    const double height = textTagHeight(document, database);

    OdGePoint3d point;
    try {
        // There is no tracker and so no preview while the point is chosen; a cancel ends the
        // command with nothing made.
        point = start.io->getPoint(OdString(QStringLiteral("鼠标指定文字的左下角点[ESC结束]:")), kTextPointOptions, nullptr,
                                   OdString(), nullptr);
    } catch (const OdEdCancel&) {
        return;
    }

    OdDbTextPtr text = OdDbText::createObject();
    text->setDatabaseDefaults(database);
    text->setPosition(point);
    applyTextPen(text.get());
    text->setHeight(height);
    // The height also becomes the drawing's TEXTSIZE, which textTagHeight falls back to the next
    // time there is no view.
    database->setTEXTSIZE(height);

    OdString typed;
    {
        // Scoped so the tracker is destroyed as soon as the string input ends.
        StringTracker tracker(text.get());
        typed = start.io->getString(OdString(QStringLiteral("输入文字[Enter结束/ESC取消]: ")), kTextStringOptions, OdString(),
                                    OdString(), &tracker);
    }
    // Empty input makes no text entity and no annotation.
    if (typed.isEmpty())
        return;
    text->setTextString(typed);
    // Text goes on its own layer with line weight 0, unlike the shape tags, which use the pen's
    // weight.
    const OdDbObjectId layer = getOrCreateLayer(database, OD_T("Layer_tag_text"), 5, OD_T("CONTINUOUS"), OdDb::kLnWt000);
    text->setLayer(layer);
    const OdDbObjectId id = space->appendOdDbEntity(text.get());
    // The text is recorded as shape type 5, which AddAnnotation expects to be an OdDbText.
    if (document)
        document->AddAnnotation(5, id, nullptr);
}

// Positions, styles and fills a text entity at the fixed height kTextTagHeight; buildTextTag uses
// it.
void setTextGeometry(const OdGePoint3d& point, const std::string& text, OdDbText* entity)
{
    entity->setPosition(point);
    applyTextPen(entity);
    entity->setTextString(OdString(StdStringToCString(text)));
    entity->setHeight(kTextTagHeight);
}

OdDbObjectId buildTextTag(OdDbDatabase* database, const OdGePoint3d& point, const std::string& text)
{
    OdDbTextPtr entity = OdDbText::createObject();
    entity->setDatabaseDefaults(database);
    setTextGeometry(point, text, entity.get());
    return appendTagEntity(database, entity.get());
}

StringTracker::StringTracker(OdDbText* text)
    : m_text(text), m_caret(OdDbText::cast(text->clone().get())), m_textPreview(text), m_caretPreview(m_caret.get())
{
    m_caret->setHorizontalMode(OdDb::kTextLeft);
    // Bottom alignment puts the bottom of the caret on the point it is moved to.
    m_caret->setVerticalMode(OdDb::kTextBottom);
}

StringTracker::~StringTracker() = default;

int StringTracker::addDrawables(OdGsView* view)
{
    if (!view)
        return 0;
    if (m_model.isNull() && view->device()) {
        m_model = view->device()->createModel();
        if (!m_model.isNull())
            m_model->setRenderType(OdGsModel::kDirect);
    }
    view->add(&m_textPreview, m_model.get());
    view->add(&m_caretPreview, m_model.get());
    return 1;
}

void StringTracker::removeDrawables(OdGsView* view)
{
    if (!view)
        return;
    view->erase(&m_caretPreview);
    view->erase(&m_textPreview);
}

void StringTracker::moveCaret()
{
    OdGePoint3dArray corners;
    // corners[3] becomes the caret's position. The caret stays put if the query fails or returns
    // fewer than four points.
    if (m_text->getBoundingPoints(corners) == eOk && corners.size() >= 4)
        m_caret->setPosition(corners[3]);
}

// Each call flips the caret: one call shows "I" at the text and the next shows nothing, so a
// stream of updates makes it blink.
void StringTracker::setValue(const OdString& value)
{
    m_text->setTextString(value);
    // adjustAlignment recomputes the text's placement, so the bounding points that moveCaret reads
    // match the new string.
    m_text->adjustAlignment();
    m_caret->setTextString(m_caretShown ? OdString(OD_T("I")) : OdString());
    if (m_caretShown)
        moveCaret();
    m_caretShown = !m_caretShown;
    if (!m_model.isNull()) {
        m_model->onModified(&m_textPreview, nullptr);
        m_model->onModified(&m_caretPreview, nullptr);
    }
}

void StringTracker::setCursor(bool visible)
{
    // The caret is shown or hidden at once, and m_caretShown records that state; the next setValue
    // continues from it.
    OdEdStringTracker::setCursor(visible);
    m_caret->setTextString(visible ? OdString(OD_T("I")) : OdString());
    m_caretShown = visible;
    if (visible)
        moveCaret();
    if (!m_model.isNull())
        m_model->onModified(&m_caretPreview, nullptr);
}

namespace {
// Objects of the program's whole run: a command stack made after the program started
// may still hold them while it is destroyed at exit.
OdStaticRxObject<Cmd_ArrowTag> arrowTag;
OdStaticRxObject<Cmd_RectTag> rectTag;
OdStaticRxObject<Cmd_CircleTag> circleTag;
OdStaticRxObject<Cmd_CrossTag> crossTag;
OdStaticRxObject<Cmd_RectCloudTag> rectCloudTag;
OdStaticRxObject<Cmd_EllipseCloudTag> ellipseCloudTag;
OdStaticRxObject<Cmd_TextTag> textTag;
} // namespace

// A linear search over the seven static commands by global name; an unknown name gives null.
OdEdCommand* tagCommandFor(const OdString& globalName)
{
    OdEdCommand* const commands[] = {&arrowTag, &rectTag, &circleTag, &crossTag, &rectCloudTag, &ellipseCloudTag, &textTag};
    for (OdEdCommand* command : commands)
        if (command->globalName() == globalName)
            return command;
    return nullptr;
}
