/*
 * Tracks a window rectangle. The constructor puts all four corners at the start point, setValue
 * moves the opposite corner and tells the model, and each viewport draw rebuilds the two side
 * corners in eye space so the outline stays upright on screen. addDrawables creates the model when
 * none was given, so it has to run before setValue can notify anything.
 */
#include "RectFrame.h"

#include "OdGePlane.h"
#include "OdGiSubEntityTraits.h"
#include "OdGiWorldDraw.h"
#include "OdGsDevice.h"
#include "OdGsView.h"

OdRxObject* GraphTrackerBase::queryX(const OdRxClass* protocolClass) const
{
    if (!protocolClass)
        return nullptr;
    // The tracker base is asked first, so a class that both bases derive from is answered by the
    // tracker side.
    const OdEdPointDefTracker* tracker = this;
    if (tracker->isA()->isDerivedFrom(protocolClass))
        return OdEdPointDefTracker::queryX(protocolClass);
    if (OdGiDrawable::desc()->isDerivedFrom(protocolClass)) {
        const OdGiDrawable* drawable = this;
        // queryX is const but must hand back a mutable object, and the caller receives a counted
        // reference.
        OdRxObject* self = const_cast<OdGiDrawable*>(drawable);
        self->addRef();
        return self;
    }
    return OdEdPointDefTracker::queryX(protocolClass);
}

OdRxClass* RectFrame::desc()
{
    // Created once, on the first call, as a child of the point tracker's class.
    static OdRxClass* const record = newOdRxClass(OD_T("RectFrame"), OdEdPointDefTracker::desc());
    return record;
}

OdRxClass* RectFrame::isA() const
{
    return desc();
}

RectFrame::RectFrame(const OdGePoint3d& start, OdGsModel* model) : m_pModel(model)
{
    for (OdGePoint3d& corner : m_corners)
        corner = start;
}

int RectFrame::addDrawables(OdGsView* view)
{
    // With no device, no model is made and the frame is added with a null model; setValue then
    // notifies nothing.
    if (m_pModel.isNull() && view->device()) {
        m_pModel = view->device()->createModel();
        if (!m_pModel.isNull())
            m_pModel->setRenderType(OdGsModel::kDirect);
    }
    view->add(this, m_pModel);
    return 1;
}

void RectFrame::removeDrawables(OdGsView* view)
{
    view->erase(this);
}

void RectFrame::setValue(const OdGePoint3d& value)
{
    // Only the opposite corner is stored; corners 1 and 3 are rebuilt on every draw.
    m_corners[2] = value;
    if (!m_pModel.isNull())
        m_pModel->onModified(this, nullptr);
}

OdGePoint3d RectFrame::basePoint() const
{
    return m_corners[0];
}

OdUInt32 RectFrame::subSetAttributes(OdGiDrawableTraits*) const
{
    return 1;
}

bool RectFrame::subWorldDraw(OdGiWorldDraw*) const
{
    // Returning false makes the runtime call subViewportDraw, where the eye transform is
    // available.
    return false;
}

void RectFrame::subViewportDraw(OdGiViewportDraw* draw) const
{
    const OdGiViewport& viewport = draw->viewport();
    const OdGeMatrix3d worldToEye = viewport.getWorldToEyeTransform();
    const OdGeMatrix3d eyeToWorld = viewport.getEyeToWorldTransform();
    OdGePoint3d corners[4] = {m_corners[0], m_corners[1], m_corners[2], m_corners[3]};
    const OdGePoint3d p0 = worldToEye * corners[0];
    const OdGePoint3d p2 = worldToEye * corners[2];
    // Example: eye points p0 (0,0) and p2 (4,3) give corner 1 at (0,3) and corner 3 at (4,0), both
    // at p2's depth.
    corners[1] = eyeToWorld * OdGePoint3d(p0.x, p2.y, p2.z);
    corners[3] = eyeToWorld * OdGePoint3d(p2.x, p0.y, p2.z);

    bool clipFront = false;
    bool clipBack = false;
    double front = 0.0;
    double back = 0.0;
    // With both clip planes on, corners are projected along the view direction onto the plane
    // halfway between the front and back clip values, measured from the camera.
    if (!m_pModel.isNull() && viewport.getFrontAndBackClipValues(clipFront, clipBack, front, back) && clipFront
        && clipBack) {
        const OdGeVector3d direction = viewport.viewDir().normal();
        const OdGePlane middle(viewport.getCameraLocation() + direction * ((front + back) / 2.0), direction);
        for (OdGePoint3d& corner : corners) {
            if (middle.isOn(corner))
                continue;
            OdGePoint3d projected;
            if (middle.project(corner, direction, projected))
                corner = projected;
        }
    }

    OdGiSubEntityTraits& traits = draw->subEntityTraits();
    const OdUInt32 flags = traits.drawFlags();
    traits.setDrawFlags(flags | OdGiSubEntityTraits::kDrawNoLineWeight);
    traits.setFillType(kOdGiFillNever);
    // With filling off, the polygon comes out as a closed outline of four edges.
    draw->geometry().polygon(4, corners);
    traits.setDrawFlags(flags);
}
