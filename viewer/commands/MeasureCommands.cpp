// The insertion-point mark and the measuring of two points with an aligned
// dimension that follows the cursor until it is placed.

#include "SketvonCommands.h"
#include "TrackerPreview.h"

#include "Editor/ExEditorObject.h"
#include "ExDbCommandContext.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbDimension.h"
#include "OdDbLayerTable.h"
#include "OdDbLine.h"
#include "OdDbTables.h"
#include "OdEdExceptions.h"
#include "OdGsView.h"
#include "Wm3Intersection2.h"

#include <QString>

#include <cmath>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct LineTracker {
    explicit LineTracker(OdDbLinePtr made) : line(std::move(made)), preview(line.get()) {}
    OdDbLinePtr line;
    OdStaticRxObject<TrackerPreview> preview;
};

struct AlignedDimensionTracker {
    explicit AlignedDimensionTracker(OdDbAlignedDimensionPtr made)
        : dimension(std::move(made)), preview(dimension.get())
    {
    }
    OdDbAlignedDimensionPtr dimension;
    OdStaticRxObject<TrackerPreview> preview;
};

// The rubber line's end follows the cursor.
void follow(LineTracker& tracker, const OdGePoint3d& point)
{
    tracker.line->setEndPoint(point);
}

// The dimension line stays centred on the measured segment and parallel to it, at
// the cursor's distance from it.
void follow(AlignedDimensionTracker& tracker, const OdGePoint3d& point)
{
    OdDbAlignedDimension* dimension = tracker.dimension.get();
    const OdGePoint3d first = dimension->xLine1Point();
    const OdGePoint3d second = dimension->xLine2Point();
    const double angle = std::atan2(second.y - first.y, second.x - first.x);
    const Wm3::Line2d along(Wm3::Vector2d(point.x, point.y), Wm3::Vector2d(std::cos(angle), std::sin(angle)));
    const Wm3::Line2d across(Wm3::Vector2d((first.x + second.x) / 2.0, (first.y + second.y) / 2.0),
                             Wm3::Vector2d(std::cos(angle + kPi / 2.0), std::sin(angle + kPi / 2.0)));
    const Wm3::IntrLine2Line2d meeting(along, across);
    if (meeting.Type() != Wm3::IntersectionType::Point)
        return;
    dimension->setDimLinePoint(OdGePoint3d(meeting.GetPoint().X(), meeting.GetPoint().Y(), 0.0));
    dimension->recomputeDimBlock(true);
}

OdGiDrawable* drawableOf(LineTracker& tracker)
{
    return &tracker.preview;
}

OdGiDrawable* drawableOf(AlignedDimensionTracker& tracker)
{
    return &tracker.preview;
}

// Shows the line or the dimension, which is in no database, while a point is asked.
template <class Tracked, class Base = OdEdPointTracker> class PointTracker : public Base {
public:
    explicit PointTracker(Tracked* tracked) : m_tracked(tracked) {}
    int addDrawables(OdGsView* view) override
    {
        view->add(drawableOf(*m_tracked), nullptr);
        return 1;
    }
    void removeDrawables(OdGsView* view) override { view->erase(drawableOf(*m_tracked)); }
    void setValue(const OdGePoint3d& point) override { follow(*m_tracked, point); }

protected:
    Tracked* m_tracked;
};

// The rubber line starts at the first point: perpendicular and tangent snaps of the
// second point are taken from there.
class LinePointTracker : public PointTracker<LineTracker, OdEdPointDefTracker> {
public:
    using PointTracker::PointTracker;
    OdGePoint3d basePoint() const override { return m_tracked->line->startPoint(); }
};

// The next point with the rubber line following; false for a keyword answer.
bool trackPoint(OdDbUserIO* io, LineTracker& tracker, OdGePoint3d& point)
{
    OdStaticRxObject<LinePointTracker> pointTracker(&tracker);
    const OdGePoint3d origin = OdGePoint3d::kOrigin;
    try {
        point = io->getPoint(OD_T("鼠标左键指定下一点(ESC/右键结束):"), static_cast<int>(0x80000084u), &origin,
                             OdString(), &pointTracker);
    } catch (const OdEdKeyword&) {
        return false;
    }
    return true;
}

// The dimension line's place; false when the input ends any other way.
bool track3dPoint(OdDbUserIO* io, AlignedDimensionTracker& tracker)
{
    OdStaticRxObject<PointTracker<AlignedDimensionTracker>> pointTracker(&tracker);
    const OdGePoint3d origin = OdGePoint3d::kOrigin;
    try {
        const OdGePoint3d point = io->getPoint(OD_T("点击左键指定尺寸线的位置（ESC/右键结束）: "),
                                               static_cast<int>(0x80000084u), &origin, OdString(), &pointTracker);
        // A typed position reached no tracker: the dimension goes there now.
        pointTracker.setValue(point);
    } catch (const OdError&) {
        return false;
    }
    return true;
}

// The distance rounded half up, without decimals, for any size.
OdString measuredText(double distance)
{
    return OdString(QString::number(std::floor(distance + 0.5), 'f', 0));
}

// The style of the measuring dimension: sized for a model drawn in millimetres, or
// for paper (the same sizes at 1:100) when the dimension goes onto a sheet, where the
// model's sizes would cover the whole sheet.
OdDbObjectId measureDimStyle(OdDbDatabase* database, bool onPaper)
{
    return onPaper ? getOrCreateDimStyle(database, OD_T("OdaDimStyle_Paper"), 5.0, 1.2)
                   : getOrCreateDimStyle(database, OD_T("OdaDimStyle"));
}

// The active document with a view, or OdEdCancel.
CSketvonDoc* documentWithView(Sketvon::ViewerHost*& host)
{
    host = Sketvon::viewerHost();
    CSketvonDoc* document = host ? host->activeDocument() : nullptr;
    if (!document || !host->hasView(document))
        throw OdEdCancel();
    return document;
}

} // namespace

const OdString Cmd_InsertPoint::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_InsertPoint::globalName() const { return OdString(OD_T("InsertPoint")); }
void Cmd_InsertPoint::execute(OdEdCommandContext* commandContext)
{
    Sketvon::ViewerHost* host = nullptr;
    CSketvonDoc* document = documentWithView(host);
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, true);
    OdGePoint3d point;
    try {
        point = start.io->getPoint(OD_T("Specify first point:"), 0);
    } catch (const OdEdCancel&) {
        return;
    }
    // Without the layer (the command typed by name) the lines stay on the current one.
    OdDbObjectId layer;
    {
        OdDbLayerTablePtr layers = start.database->getLayerTableId().safeOpenObject();
        layer = layers->getAt(OdString(OD_T("insertpoint")));
    }
    OdDbObjectIdArray ids;
    for (const double angle : {kPi / 4.0, -kPi / 4.0}) {
        const OdGeVector3d arm(10.0 * std::cos(angle), 10.0 * std::sin(angle), 0.0);
        OdDbLinePtr line = OdDbLine::createObject();
        line->setDatabaseDefaults(start.database);
        line->setNormal(start.normal);
        line->setStartPoint(point + arm);
        line->setEndPoint(point - arm);
        if (!layer.isNull())
            line->setLayer(layer);
        ids.append(start.space->appendOdDbEntity(line));
    }
    host->setInsertPointIds(document, ids);
}

const OdString Cmd_MeasurePP::groupName() const { return OdString(Sketvon::kCommandGroup); }
const OdString Cmd_MeasurePP::globalName() const { return OdString(OD_T("MeasurePP")); }
void Cmd_MeasurePP::execute(OdEdCommandContext* commandContext)
{
    Sketvon::ViewerHost* host = nullptr;
    CSketvonDoc* document = documentWithView(host);
    OdExEditorObject* editor = host->viewEditor(document);
    if (!editor)
        throw OdEdCancel();
    const Sketvon::CommandStart start = Sketvon::startCommand(commandContext, false);
    OdDbDatabase* database = start.database;
    OdDbUserIO* io = start.io;

    const bool onPaper = activeSpaceId(database) != database->getModelSpaceId();
    AlignedDimensionTracker dimension{OdDbAlignedDimension::createObject()};
    dimension.dimension->setDatabaseDefaults(database);
    dimension.dimension->useDefaultTextPosition();
    dimension.dimension->setJogSymbolHeight(1.5);
    dimension.dimension->setNormal(OdGeVector3d::kZAxis);
    dimension.dimension->setExtLineFixLenEnable(false);
    dimension.dimension->setDimensionStyle(measureDimStyle(database, onPaper));
    OdCmColor orange;
    orange.setRGB(255, 97, 0);
    dimension.dimension->setColor(orange, true);
    LineTracker rubber{OdDbLine::createObject()};
    rubber.line->setDatabaseDefaults(database);

    // Snapping is on, without the nearest point, while the command runs and off
    // however it ends, unless the view went with its editor meanwhile (the context
    // forgets the editor then).
    const OdUInt32 modes = editor->getSnapModes() & ~OdUInt32(0x400);
    editor->setSnapModes(true, modes);
    auto* context = dynamic_cast<ExDbCommandContext*>(commandContext);
    struct SnapOff {
        OdExEditorObject* editor;
        OdUInt32 modes;
        ExDbCommandContext* watched;
        ~SnapOff()
        {
            if (!watched || watched->editorObject() == editor)
                editor->setSnapModes(false, modes);
        }
    } snapOff{editor, modes, context && context->editorObject() == editor ? context : nullptr};

    try {
        OdGePoint3d first;
        for (;;) {
            try {
                first = io->getPoint(OD_T("点击左键指定尺寸线第一点(ESC/右键退出):"), 0, nullptr, OD_T("3P 2P"));
                break;
            } catch (const OdEdKeyword&) {
                // Neither keyword has a meaning of its own: the first point again.
            }
        }
        rubber.line->setStartPoint(first);
        rubber.line->setEndPoint(first);
        OdGePoint3d second;
        if (!trackPoint(io, rubber, second))
            return;
        dimension.dimension->setXLine1Point(first);
        dimension.dimension->setXLine2Point(second);
        dimension.dimension->setDimensionStyle(measureDimStyle(database, onPaper));
        dimension.dimension->setDimensionText(measuredText(first.distanceTo(second)));
        if (!track3dPoint(io, dimension))
            return;
        OdDbBlockTableRecordPtr space = activeSpaceId(database).safeOpenObject(OdDb::kForWrite);
        space->appendOdDbEntity(dimension.dimension);
        const OdDbObjectId layer =
            getOrCreateLayer(database, OD_T("Layer_Dimension"), 5, OD_T("CONTINUOUS"), OdDb::kLnWt000);
        dimension.dimension->setLayer(layer, true);
    } catch (const OdEdCancel&) {
    }
}

OdDbObjectId getOrCreateDimStyle(OdDbDatabase* database, const OdString& name, double textHeight, double arrowSize)
{
    if (!database)
        throw OdError(eNoDatabase);
    {
        OdDbDimStyleTablePtr styles = database->getDimStyleTableId().safeOpenObject();
        const OdDbObjectId found = styles->getAt(name);
        if (!found.isNull())
            return found;
    }
    OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::createObject();
    style->setName(name);
    OdDbDimStyleTablePtr styles = database->getDimStyleTableId().safeOpenObject(OdDb::kForWrite);
    const OdDbObjectId id = styles->add(style);
    const OdDbObjectId standard = database->getTextStyleStandardId();
    if (!standard.isNull())
        style->setDimtxsty(standard);
    style->setDimsah(true);
    style->setDimblk1(OdString(OD_T("_OBLIQUE")));
    style->setDimblk2(OdString(OD_T("_OBLIQUE")));
    style->setDimexo(0.0);
    style->setDimtxt(textHeight);
    style->setDimasz(arrowSize);
    return id;
}
