/*
 * Declares the paper-space viewport entity. It gives read and write access to the viewport's frame
 * on the sheet and to the model-space view behind that frame, and it overrides transform, extents
 * and DWG/DXF filing. The accessors written inline here check that the object is open for read or
 * write before they touch a field. The private fields start as a plain view with no size: world +Z
 * direction, world UCS axes, unit view height, no twist and a zero-sized frame.
 */
#pragma once

// A viewport of a paper-space layout: a window (centre, width and height on the
// paper) onto model space seen from a view (target, direction, height, centre,
// twist, lens length and clipping planes).

#include "OdDbEntity.h"
#include "OdGePoint2d.h"

class OdDbViewport : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbViewport);

public:
    OdDbViewport() = default;
    OdGePoint3d centerPoint() const;
    void setCenterPoint(const OdGePoint3d& point);
    double width() const;
    void setWidth(double width);
    double height() const;
    void setHeight(double height);
    // The number of the viewport in its layout: 1 the layout's overall viewport.
    OdInt16 number() const;
    void setNumber(OdInt16 number);
    bool isOn() const;
    void setOn();
    void setOff();
    OdGePoint3d viewTarget() const;
    void setViewTarget(const OdGePoint3d& target);
    OdGeVector3d viewDirection() const;
    void setViewDirection(const OdGeVector3d& direction);
    double viewHeight() const;
    void setViewHeight(double height);
    OdGePoint2d viewCenter() const;
    void setViewCenter(const OdGePoint2d& center);
    double twistAngle() const;
    void setTwistAngle(double angle);
    double lensLength() const;
    void setLensLength(double length);
    bool isFrontClipOn() const;
    void setFrontClipOn();
    void setFrontClipOff();
    bool isBackClipOn() const;
    void setBackClipOn();
    void setBackClipOff();
    double frontClipDistance() const;
    void setFrontClipDistance(double distance);
    double backClipDistance() const;
    void setBackClipDistance(double distance);

    // The viewport's user coordinate system and elevation (not filed).
    void getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const
    {
        // Each inline accessor opens with assertReadEnabled or assertWriteEnabled, so the viewport
        // must be opened in the matching mode first.
        assertReadEnabled();
        origin = m_ucsOrigin;
        xAxis = m_ucsXAxis;
        yAxis = m_ucsYAxis;
    }
    void setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis)
    {
        assertWriteEnabled();
        m_ucsOrigin = origin;
        m_ucsXAxis = xAxis;
        m_ucsYAxis = yAxis;
    }
    double elevation() const { assertReadEnabled(); return m_elevation; }
    void setElevation(double elevation) { assertWriteEnabled(); m_elevation = elevation; }
    OdInt16 renderMode() const { assertReadEnabled(); return m_renderMode; }
    void setRenderMode(OdInt16 mode) { assertWriteEnabled(); m_renderMode = mode; }

    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    // Each flag is a distinct power of two, so any mix of them fits in one OdInt32 such as
    // m_status.
    enum StatusFlag : OdInt32 { kPerspective = 1, kFrontClip = 2, kBackClip = 4, kOff = 0x20000 };

    OdGePoint3d m_center;
    OdGePoint3d m_target;
    // With m_width and m_height at zero, a new viewport's frame has no area until it is sized, and
    // odDbPaperExtents skips such viewports.
    OdGeVector3d m_direction{0.0, 0.0, 1.0};
    OdGePoint2d m_viewCenter;
    OdGePoint2d m_snapBase;
    OdGeVector2d m_snapSpacing{10.0, 10.0};
    OdGeVector2d m_gridSpacing{10.0, 10.0};
    double m_width = 0.0;
    double m_height = 0.0;
    double m_viewHeight = 1.0;
    double m_twist = 0.0;
    double m_lensLength = 50.0;
    double m_frontClip = 0.0;
    double m_backClip = 0.0;
    double m_snapAngle = 0.0;
    OdInt32 m_status = 0;
    OdInt16 m_number = 0;
    OdInt16 m_circleZoom = 1000;
    OdInt16 m_renderMode = 0;
    OdGePoint3d m_ucsOrigin;
    // The UCS defaults to the world axes at the origin, and setUcs stores the axes as given
    // without normalising or checking them.
    OdGeVector3d m_ucsXAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_ucsYAxis{0.0, 1.0, 0.0};
    double m_elevation = 0.0;
};

using OdDbViewportPtr = OdSmartPtr<OdDbViewport>;
