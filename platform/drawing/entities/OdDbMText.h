#pragma once

// Multi-line text: location, direction and normal in world coordinates, the
// reference width, text height, attachment point, flow direction, line spacing
// and the contents with their formatting codes.

#include "OdDbEntity.h"
#include "OdDbText.h"

class OdDbMText : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbMText);

public:
    enum AttachmentPoint {
        kTopLeft = 1, kTopCenter = 2, kTopRight = 3,
        kMiddleLeft = 4, kMiddleCenter = 5, kMiddleRight = 6,
        kBottomLeft = 7, kBottomCenter = 8, kBottomRight = 9
    };
    enum FlowDirection { kLtoR = 1, kRtoL = 2, kTtoB = 3, kBtoT = 4, kByStyle = 5 };

    OdDbMText() = default;
    OdGePoint3d location() const;
    void setLocation(const OdGePoint3d& location);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    // The direction of the text's X axis (unit, in the plane).
    OdGeVector3d direction() const;
    void setDirection(const OdGeVector3d& direction);
    // The angle of the direction in the plane.
    double rotation() const;
    void setRotation(double angle);
    double width() const;
    void setWidth(double width);
    double textHeight() const;
    // Throws OdError(eInvalidInput) for a negative or non-finite height.
    void setTextHeight(double height);
    AttachmentPoint attachment() const;
    void setAttachment(AttachmentPoint attachment);
    FlowDirection flowDirection() const;
    void setFlowDirection(FlowDirection direction);
    OdString contents() const;
    void setContents(const OdString& contents);
    OdDbObjectId textStyle() const;
    void setTextStyle(const OdDbObjectId& styleId);
    // 1 at least, 2 exactly.
    OdInt16 lineSpacingStyle() const;
    void setLineSpacingStyle(OdInt16 style);
    double lineSpacingFactor() const;
    void setLineSpacingFactor(double factor);
    // The attachment seen as single-line text alignment.
    OdDb::TextHorzMode horizontalMode() const;
    void setHorizontalMode(OdDb::TextHorzMode mode);
    OdDb::TextVertMode verticalMode() const;
    void setVerticalMode(OdDb::TextVertMode mode);

    OdResult explode(OdRxObjectPtrArray& entitySet) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // An estimate from the width, height and the number of lines (no font metrics).
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                               const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                               OdGePoint3dArray& snapPoints) const override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_location;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGeVector3d m_direction{1.0, 0.0, 0.0};
    OdString m_contents;
    OdString m_styleName;
    OdDbObjectId m_style;
    double m_width = 0.0;
    double m_height = 0.0;
    double m_lineSpacingFactor = 1.0;
    OdInt16 m_attachment = kTopLeft;
    OdInt16 m_flow = kLtoR;
    OdInt16 m_lineSpacingStyle = 1;
};

using OdDbMTextPtr = OdSmartPtr<OdDbMText>;
