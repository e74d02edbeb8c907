#pragma once

// The rubber-band rectangle of the window zoom: a point tracker with a base point
// that is also the drawable showing the rectangle from its start to the cursor,
// upright on the screen.

#include "OdEdInputTracker.h"
#include "OdGePoint3d.h"
#include "OdGiDrawableImpl.h"
#include "OdGsModel.h"

// A point tracker drawn into the view it tracks in.
class GraphTrackerBase : public OdEdPointDefTracker, public OdGiDrawableImpl<OdGiDrawable> {
public:
    // Both bases are runtime objects: each kind asked for is answered by its own base.
    OdRxObject* queryX(const OdRxClass* protocolClass) const override;
};

class RectFrame : public GraphTrackerBase {
public:
    static OdRxClass* desc();
    OdRxClass* isA() const override;

    RectFrame(const OdGePoint3d& start, OdGsModel* model);

    int addDrawables(OdGsView* view) override;
    void removeDrawables(OdGsView* view) override;
    void setValue(const OdGePoint3d& value) override;
    OdGePoint3d basePoint() const override;

    OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const override;
    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    void subViewportDraw(OdGiViewportDraw* viewportDraw) const override;

    OdGsModel* model() const { return m_pModel.get(); }
    const OdGePoint3d& corner(int index) const { return m_corners[index]; }

private:
    OdGsModelPtr m_pModel;
    OdGePoint3d m_corners[4];
};
