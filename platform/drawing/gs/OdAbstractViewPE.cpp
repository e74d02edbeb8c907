/*
 * Lets code read and set the camera of graphics views, viewport table records and viewport
 * entities through one protocol extension interface. Each extension maps target, direction from
 * target to camera, up, field size and offset onto its object's own fields. Database viewports
 * store up as a twist angle and the centre as an offset, while graphics views move their target
 * instead. The shared base builds eye matrices from those getters and fits a view to extents in
 * zoomExtents, which calls back into the getters and setView. Database viewports reach their
 * graphics view through the link map, and odgsInitViewProtocolExtensions registers all three
 * extensions once.
 */
#include "OdAbstractViewPE.h"

#include "GsModelCache.h"
#include "GsViewLink.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbObjectIterator.h"
#include "OdDbTables.h"
#include "OdDbViewport.h"
#include "OdGsView.h"
#include "PaperSheet.h"

#include <cmath>
#include <mutex>

DRX_DEFINE_ABSTRACT(OdAbstractViewPE, OdRxObject)
DRX_DEFINE_ABSTRACT(OdDbAbstractViewportData, OdAbstractViewPE)

namespace {

bool finite(const OdGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
    const double length = v.length();
    // The negated test also catches a NaN length, so zero, tiny, NaN and infinite lengths all
    // return the fallback.
    if (!(length > 1e-300) || !std::isfinite(length))
        return fallback;
    return v / length;
}

// Eye axes of a view: z from the target toward the camera, y the up vector made
// perpendicular, x = y cross z (the same frame graphics views use).
void eyeAxes(const OdGeVector3d& direction, const OdGeVector3d& up, OdGeVector3d& x, OdGeVector3d& y, OdGeVector3d& z)
{
    z = unitOr(direction, OdGeVector3d(0.0, 0.0, 1.0));
    // Removes the part of up along z. An up parallel to z leaves nothing, and the zero fallback
    // then gives y a length of 0.
    y = unitOr(up - z * up.dotProduct(z), OdGeVector3d());
    // When up was parallel to z, tries world y, then z, then x, and takes the first with a usable
    // part perpendicular to z. For example, z = (0,1,0) rejects world y and lands on world z.
    if (y.length() < 0.5) {
        for (const OdGeVector3d& axis : {OdGeVector3d(0.0, 1.0, 0.0), OdGeVector3d(0.0, 0.0, 1.0), OdGeVector3d(1.0, 0.0, 0.0)}) {
            y = unitOr(axis - z * axis.dotProduct(z), OdGeVector3d());
            if (y.length() > 0.5)
                break;
        }
    }
    // x = y × z completes a right-handed frame of unit, mutually perpendicular axes.
    x = unitOr(y.crossProduct(z), OdGeVector3d(1.0, 0.0, 0.0));
}

// The up vector of a database view: the y axis of its display coordinates (the
// arbitrary-axis frame of its direction) turned by the twist angle.
OdGeVector3d upOfTwist(const OdGeVector3d& direction, double twist)
{
    const OdGeVector3d z = unitOr(direction, OdGeVector3d(0.0, 0.0, 1.0));
    // The display frame of the direction: x comes from the arbitrary-axis rule for z, and y = z ×
    // x.
    const OdGeVector3d x = odgeArbitraryXAxis(z);
    const OdGeVector3d y = z.crossProduct(x);
    // Twist 0 gives the frame's y, and twist π/2 gives -x.
    return y * std::cos(twist) - x * std::sin(twist);
}

double twistOfUp(const OdGeVector3d& direction, const OdGeVector3d& up)
{
    const OdGeVector3d z = unitOr(direction, OdGeVector3d(0.0, 0.0, 1.0));
    const OdGeVector3d x = odgeArbitraryXAxis(z);
    const OdGeVector3d y = z.crossProduct(x);
    // Inverse of upOfTwist: for up = y cos t − x sin t, up·y = cos t and up·x = −sin t, so atan2
    // returns t. Only the ratio matters, so up need not be unit.
    return std::atan2(-up.dotProduct(x), up.dotProduct(y));
}

bool validCamera(const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& up, double width,
                 double height)
{
    // Rejects non-finite values, a zero direction and non-positive fields. An up that is zero or
    // parallel to direction is let through, because eyeAxes recovers from it.
    return std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z) && finite(direction) &&
           finite(up) && direction.length() > 1e-300 && std::isfinite(width) && std::isfinite(height) && width > 0.0 &&
           height > 0.0;
}

// Extents of a block's entities from their geometry (viewports left out: they are
// windows, not drawing).
bool blockExtents(const OdDbBlockTableRecord* block, OdGeExtents3d& extents)
{
    // Reset first, so the caller never keeps its old extents; only eOk counts as success.
    extents = OdGeExtents3d();
    return block && block->getGeomExtents(extents) == eOk;
}

bool isPaperBlock(const OdDbBlockTableRecord* block)
{
    // Any layout block other than model space is treated as a paper sheet.
    if (!block || !block->isLayout())
        return false;
    OdDbDatabase* db = block->database();
    return db && block->objectId() != db->getModelSpaceId();
}

bool modelSpaceExtents(OdDbDatabase* db, OdGeExtents3d& extents)
{
    extents = OdGeExtents3d();
    if (!db)
        return false;
    // If the cast yields no record, blockExtents gives false.
    OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject().get());
    return blockExtents(space.get(), extents);
}

// Graphics views.
class GsViewPE : public OdAbstractViewPE {
public:
    // The extension is registered on OdGsView's class in odgsInitViewProtocolExtensions, so the
    // object is cast without a check.
    static const OdGsView* view(const OdRxObject* object) { return static_cast<const OdGsView*>(object); }
    static OdGsView* view(OdRxObject* object) { return static_cast<OdGsView*>(object); }

    OdGePoint3d target(const OdRxObject* o) const override { return view(o)->target(); }
    // Points from target to camera, matching the z of eyeAxes.
    OdGeVector3d direction(const OdRxObject* o) const override { return view(o)->position() - view(o)->target(); }
    OdGeVector3d upVector(const OdRxObject* o) const override { return view(o)->upVector(); }
    double fieldWidth(const OdRxObject* o) const override { return view(o)->fieldWidth(); }
    double fieldHeight(const OdRxObject* o) const override { return view(o)->fieldHeight(); }
    bool isPerspective(const OdRxObject* o) const override { return view(o)->isPerspective(); }
    double lensLength(const OdRxObject* o) const override { return view(o)->lensLength(); }
    void setLensLength(OdRxObject* o, double lensLength) const override { view(o)->setLensLength(lensLength); }
    // Graphics views keep their centre in the target, so their offset is always zero; zoomExtents
    // relies on this.
    OdGeVector2d viewOffset(const OdRxObject*) const override { return OdGeVector2d(); }
    void setView(OdRxObject* o, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& up,
                 double fieldWidth, double fieldHeight, bool isPerspective, const OdGeVector2d& offset) const override
    {
        // An invalid camera is ignored, and the view stays as it was.
        if (!validCamera(target, direction, up, fieldWidth, fieldHeight))
            return;
        OdGeVector3d x, y, z;
        eyeAxes(direction, up, x, y, z);
        // The offset is measured along eye x and y. It shifts target and camera together, so the
        // view pans without turning.
        const OdGePoint3d centre = target + x * offset.x + y * offset.y;
        // The camera goes to centre + direction, so the length of direction sets the camera
        // distance.
        view(o)->setView(centre + direction, centre, up, fieldWidth, fieldHeight,
                         isPerspective ? OdGsView::kPerspective : OdGsView::kParallel);
    }
    int renderMode(const OdRxObject* o) const override { return int(view(o)->mode()); }
    void setRenderMode(OdRxObject* o, int mode) const override
    {
        view(o)->setMode(OdGsView::RenderMode(mode));
    }
    bool viewExtents(const OdRxObject* o, OdGeExtents3d& extents) const override
    {
        OdGsView* v = const_cast<OdGsView*>(view(o));
        extents = OdGeExtents3d();
        for (const OdGsView::DrawableEntry& entry : v->drawables()) {
            // Overlay models do not count toward the extents.
            if (entry.model->isOverlay())
                continue;
            OdGeExtents3d box;
            // A sheet is measured from its objects: its viewports draw no geometry of
            // their own, yet their frames are part of the sheet.
            const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(entry.drawable.get());
            if (isPaperBlock(block.get())) {
                if (odDbPaperExtents(block.get(), box))
                    extents.addExt(box);
                continue;
            }
            // Otherwise the model's cache gives the extents of what this drawable drew in this
            // view.
            box = entry.model->cache().extents(entry.drawable.get(), *v);
            // What was drawn decides; a block that drew nothing measures its entities.
            if (!box.isValidExtents())
                blockExtents(OdDbBlockTableRecord::cast(entry.drawable.get()).get(), box);
            if (box.isValidExtents())
                extents.addExt(box);
        }
        // False when no entry gave a valid box, for example a view with no drawables.
        return extents.isValidExtents();
    }
};

// Common part of viewport records and viewport entities.
template <class Object>
class ViewportPEBase : public OdDbAbstractViewportData {
public:
    // Each subclass is registered only on its own Object class, so the object is cast without a
    // check.
    static const Object* object(const OdRxObject* o) { return static_cast<const Object*>(o); }
    static Object* object(OdRxObject* o) { return static_cast<Object*>(o); }

    OdGsView* gsView(const OdRxObject* o) const override
    {
        // Looks up the graphics view linked to this database object's id; this gives null when
        // none is linked.
        return DrawingRuntime::linkedViewportView(object(o)->id());
    }
    void setGsView(OdRxObject* o, OdGsView* view) const override
    {
        // A null view removes the link.
        DrawingRuntime::linkViewportView(object(o)->id(), view);
    }
    // Database viewports always report a UCS, read from and written to the object directly.
    bool hasUcs(const OdRxObject*) const override { return true; }
    bool getUcs(const OdRxObject* o, OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const override
    {
        object(o)->getUcs(origin, xAxis, yAxis);
        return true;
    }
    bool setUcs(OdRxObject* o, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                const OdGeVector3d& yAxis) const override
    {
        object(o)->setUcs(origin, xAxis, yAxis);
        return true;
    }
    double elevation(const OdRxObject* o) const override { return object(o)->elevation(); }
    // Always false for database viewports, and their setView ignores the perspective flag.
    bool isPerspective(const OdRxObject*) const override { return false; }
    int renderMode(const OdRxObject* o) const override { return object(o)->renderMode(); }
    void setRenderMode(OdRxObject* o, int mode) const override { object(o)->setRenderMode(OdInt16(mode)); }
    bool viewExtents(const OdRxObject* o, OdGeExtents3d& extents) const override
    {
        // Database viewports measure model space as a whole, not what they currently show.
        return modelSpaceExtents(object(o)->database(), extents);
    }
};

class ViewportRecordPE : public ViewportPEBase<OdDbViewportTableRecord> {
public:
    OdGePoint3d target(const OdRxObject* o) const override { return object(o)->target(); }
    OdGeVector3d direction(const OdRxObject* o) const override { return object(o)->viewDirection(); }
    OdGeVector3d upVector(const OdRxObject* o) const override
    {
        return upOfTwist(object(o)->viewDirection(), object(o)->viewTwist());
    }
    double fieldWidth(const OdRxObject* o) const override { return object(o)->width(); }
    double fieldHeight(const OdRxObject* o) const override { return object(o)->height(); }
    double lensLength(const OdRxObject* o) const override { return object(o)->lensLength(); }
    void setLensLength(OdRxObject* o, double lensLength) const override
    {
        // Non-finite or non-positive lens lengths are ignored.
        if (std::isfinite(lensLength) && lensLength > 0.0)
            object(o)->setLensLength(lensLength);
    }
    OdGeVector2d viewOffset(const OdRxObject* o) const override
    {
        // The record's centre point serves as its view offset.
        const OdGePoint2d c = object(o)->centerPoint();
        return OdGeVector2d(c.x, c.y);
    }
    void setView(OdRxObject* o, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& up,
                 double fieldWidth, double fieldHeight, bool, const OdGeVector2d& offset) const override
    {
        if (!validCamera(target, direction, up, fieldWidth, fieldHeight))
            return;
        OdDbViewportTableRecord* record = object(o);
        // Up is not stored as a vector: it becomes a twist angle relative to the direction's
        // display frame, so upVector later rebuilds it through upOfTwist.
        record->setTarget(target);
        record->setViewDirection(direction);
        record->setViewTwist(twistOfUp(direction, up));
        record->setHeight(fieldHeight);
        record->setWidth(fieldWidth);
        record->setCenterPoint(OdGePoint2d(offset.x, offset.y));
    }
};

class ViewportEntityPE : public ViewportPEBase<OdDbViewport> {
public:
    OdGePoint3d target(const OdRxObject* o) const override { return object(o)->viewTarget(); }
    OdGeVector3d direction(const OdRxObject* o) const override { return object(o)->viewDirection(); }
    OdGeVector3d upVector(const OdRxObject* o) const override
    {
        return upOfTwist(object(o)->viewDirection(), object(o)->twistAngle());
    }
    double fieldHeight(const OdRxObject* o) const override { return object(o)->viewHeight(); }
    double fieldWidth(const OdRxObject* o) const override
    {
        const OdDbViewport* viewport = object(o);
        // The width follows the entity's paper aspect: a view height of 10 on a 200 × 100 frame
        // gives 20. A frame of zero height falls back to the view height.
        return viewport->height() > 0.0 ? viewport->viewHeight() * viewport->width() / viewport->height()
                                        : viewport->viewHeight();
    }
    double lensLength(const OdRxObject* o) const override { return object(o)->lensLength(); }
    void setLensLength(OdRxObject* o, double lensLength) const override
    {
        if (std::isfinite(lensLength) && lensLength > 0.0)
            object(o)->setLensLength(lensLength);
    }
    OdGeVector2d viewOffset(const OdRxObject* o) const override
    {
        const OdGePoint2d c = object(o)->viewCenter();
        return OdGeVector2d(c.x, c.y);
    }
    void setView(OdRxObject* o, const OdGePoint3d& target, const OdGeVector3d& direction, const OdGeVector3d& up,
                 double fieldWidth, double fieldHeight, bool, const OdGeVector2d& offset) const override
    {
        if (!validCamera(target, direction, up, fieldWidth, fieldHeight))
            return;
        (void)fieldWidth; // the entity's paper size keeps the aspect
        OdDbViewport* viewport = object(o);
        // Only view height is stored; the width then follows from the paper frame through
        // fieldWidth.
        viewport->setViewTarget(target);
        viewport->setViewDirection(direction);
        viewport->setTwistAngle(twistOfUp(direction, up));
        viewport->setViewHeight(fieldHeight);
        viewport->setViewCenter(OdGePoint2d(offset.x, offset.y));
    }
};

std::once_flag& registrationFlag()
{
    // One flag per process guards the registration in odgsInitViewProtocolExtensions.
    static std::once_flag flag;
    return flag;
}

} // namespace

OdGeMatrix3d OdAbstractViewPE::eyeToWorld(const OdRxObject* view) const
{
    OdGeVector3d x, y, z;
    eyeAxes(direction(view), upVector(view), x, y, z);
    OdGeMatrix3d m;
    // The target becomes the eye origin, with x, y and z as the axes, so eye points are relative
    // to the target.
    m.setCoordSystem(target(view), x, y, z);
    return m;
}

OdGeMatrix3d OdAbstractViewPE::worldToEye(const OdRxObject* view) const
{
    OdGeVector3d x, y, z;
    eyeAxes(direction(view), upVector(view), x, y, z);
    const OdGePoint3d t = target(view);
    OdGeMatrix3d m;
    const OdGeVector3d axes[3] = {x, y, z};
    // Builds the inverse of eyeToWorld by hand: the rows are the orthonormal axes, the transpose
    // of the rotation, and the last column −axis·target moves the target to the origin.
    for (int row = 0; row < 3; ++row) {
        m.entry[row][0] = axes[row].x;
        m.entry[row][1] = axes[row].y;
        m.entry[row][2] = axes[row].z;
        m.entry[row][3] = -axes[row].dotProduct(t.asVector());
    }
    return m;
}

bool OdAbstractViewPE::hasUcs(const OdRxObject*) const
{
    return false;
}

// Views without a UCS report the world frame and false.
bool OdAbstractViewPE::getUcs(const OdRxObject*, OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const
{
    origin = OdGePoint3d::kOrigin;
    xAxis = OdGeVector3d(1.0, 0.0, 0.0);
    yAxis = OdGeVector3d(0.0, 1.0, 0.0);
    return false;
}

bool OdAbstractViewPE::setUcs(OdRxObject*, const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&) const
{
    return false;
}

double OdAbstractViewPE::elevation(const OdRxObject*) const
{
    return 0.0;
}

// Fits the view to the given extents, or to those measured by viewExtents, keeping its direction
// and up and changing only the field size and centre.
bool OdAbstractViewPE::zoomExtents(OdRxObject* view, const OdGeExtents3d* given, double margin) const
{
    OdGeExtents3d extents;
    if (given)
        extents = *given;
    else if (!viewExtents(view, extents))
        return false;
    // Empty or non-finite boxes cannot be fitted.
    if (!extents.isValidExtents() || !std::isfinite(extents.minPoint().x) || !std::isfinite(extents.maxPoint().x) ||
        !std::isfinite(extents.minPoint().y) || !std::isfinite(extents.maxPoint().y) ||
        !std::isfinite(extents.minPoint().z) || !std::isfinite(extents.maxPoint().z))
        return false;
    // A margin that is non-positive, NaN or infinite becomes 1, which adds no padding; 1.1 widens
    // both field sides by 10%.
    if (!(margin > 0.0) || !std::isfinite(margin))
        margin = 1.0;
    const OdGeMatrix3d toEye = worldToEye(view);
    OdGeExtents3d eye;
    // All eight corners go through worldToEye, so a tilted view gets the box's full footprint in
    // eye space. Bits 0, 1 and 2 of corner pick the maximum x, y and z.
    for (int corner = 0; corner < 8; ++corner) {
        const OdGePoint3d& a = extents.minPoint();
        const OdGePoint3d& b = extents.maxPoint();
        eye.addPoint(toEye * OdGePoint3d((corner & 1) ? b.x : a.x, (corner & 2) ? b.y : a.y, (corner & 4) ? b.z : a.z));
    }
    double width = eye.maxPoint().x - eye.minPoint().x;
    double height = eye.maxPoint().y - eye.minPoint().y;
    // A box that shrinks to a point in eye space cannot be fitted. A side of zero size takes the
    // other side's size before the aspect rule.
    if (!(width > 0.0) && !(height > 0.0))
        return false;
    if (!(width > 0.0))
        width = height;
    if (!(height > 0.0))
        height = width;
    // Keep the view's aspect: the field grows in one direction to hold the box.
    const double oldWidth = fieldWidth(view), oldHeight = fieldHeight(view);
    // An old field of 40 × 20 (aspect 2) and a box of 10 × 10: 10/10 < 2, so width becomes 20 and
    // the field is 20 × 10.
    if (oldWidth > 0.0 && oldHeight > 0.0 && std::isfinite(oldWidth / oldHeight)) {
        const double aspect = oldWidth / oldHeight;
        if (width / height < aspect)
            width = height * aspect;
        else
            height = width / aspect;
    }
    // The eye z of the centre is dropped, so the centre lies in the plane through the target that
    // faces the view.
    const OdGePoint3d eyeCentre((eye.minPoint().x + eye.maxPoint().x) / 2.0, (eye.minPoint().y + eye.maxPoint().y) / 2.0,
                                0.0);
    const OdGePoint3d centre = eyeToWorld(view) * eyeCentre;
    // The new centre goes into the target (graphics views) or the view offset
    // (database views keep their target, the offset says where the centre is).
    const OdGeVector3d dir = direction(view);
    const OdGeVector2d offset = viewOffset(view);
    // Only a graphics view with no offset moves its target to the centre. Database views, and any
    // view with an offset, keep their target and take the centre as an offset along eye x and y.
    if (offset.x == 0.0 && offset.y == 0.0 && dynamic_cast<const GsViewPE*>(this)) {
        setView(view, centre, dir, upVector(view), width * margin, height * margin, isPerspective(view));
    } else {
        const OdGePoint3d t = target(view);
        OdGeVector3d x, y, z;
        eyeAxes(dir, upVector(view), x, y, z);
        const OdGeVector3d shift = centre - t;
        setView(view, t, dir, upVector(view), width * margin, height * margin, isPerspective(view),
                OdGeVector2d(shift.dotProduct(x), shift.dotProduct(y)));
    }
    return true;
}

OdGsView* OdDbAbstractViewportData::gsView(const OdRxObject*) const
{
    return nullptr;
}

// The base keeps no link; the viewport extensions override both gsView and setGsView.
void OdDbAbstractViewportData::setGsView(OdRxObject*, OdGsView*) const {}

void odgsInitViewProtocolExtensions()
{
    // call_once runs the registration once even under concurrent calls. The extension objects are
    // function statics, so they live until the process ends.
    std::call_once(registrationFlag(), [] {
        static OdStaticRxObject<GsViewPE> viewPE;
        static OdStaticRxObject<ViewportRecordPE> recordPE;
        static OdStaticRxObject<ViewportEntityPE> entityPE;
        OdGsView::desc()->addX(OdAbstractViewPE::desc(), &viewPE);
        OdDbViewportTableRecord::desc()->addX(OdAbstractViewPE::desc(), &recordPE);
        // Records and entities each register one object under both interfaces, so either lookup
        // finds the same extension.
        OdDbViewportTableRecord::desc()->addX(OdDbAbstractViewportData::desc(), &recordPE);
        OdDbViewport::desc()->addX(OdAbstractViewPE::desc(), &entityPE);
        OdDbViewport::desc()->addX(OdDbAbstractViewportData::desc(), &entityPE);
    });
}

void odgsUninitViewProtocolExtensions()
{
    // The extensions are static objects registered once per process; they stay.
}
