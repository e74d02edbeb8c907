#pragma once

// A raster image placed in the drawing: its outline only (the picture itself is
// not loaded). The image's corner, the vectors of one pixel along its width and
// height, its size in pixels, the image definition it shows and its clip
// boundary. A wipeout is an image that hides what lies behind its outline.

#include "OdDbEntity.h"
#include "OdGeArrays.h"
#include "OdGeVector2d.h"

class OdDbRasterImage : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbRasterImage);

public:
    enum ClipBoundaryType { kInvalid = 0, kRect = 1, kPoly = 2 };

    OdDbRasterImage() = default;
    OdGePoint3d origin() const;
    void setOrigin(const OdGePoint3d& origin);
    OdGeVector3d uVector() const;
    OdGeVector3d vVector() const;
    void setVectors(const OdGeVector3d& u, const OdGeVector3d& v);
    OdGeVector2d imageSize() const;
    void setImageSize(const OdGeVector2d& size);
    OdDbObjectId imageDefId() const;
    void setImageDefId(const OdDbObjectId& id);
    ClipBoundaryType clipBoundaryType() const;
    // The boundary in pixel coordinates.
    const OdGePoint2dArray& clipBoundary() const;
    void setClipBoundary(ClipBoundaryType type, const OdGePoint2dArray& points);
    bool isClipped() const;
    void setClipped(bool on);
    // The outline in world coordinates: the clip boundary when clipped, else the
    // image's rectangle.
    OdGePoint3dArray outline() const;

    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    OdGePoint3d m_origin;
    OdGeVector3d m_u{1.0, 0.0, 0.0};
    OdGeVector3d m_v{0.0, 1.0, 0.0};
    OdGeVector2d m_size{1.0, 1.0};
    OdDbObjectId m_definition;
    OdDbObjectId m_reactor;
    OdGePoint2dArray m_clip;
    OdInt16 m_clipType = kInvalid;
    OdInt16 m_display = 7;
    OdInt16 m_brightness = 50;
    OdInt16 m_contrast = 50;
    OdInt16 m_fade = 0;
    bool m_clipped = false;
};

using OdDbRasterImagePtr = OdSmartPtr<OdDbRasterImage>;

class OdDbWipeout : public OdDbRasterImage {
    DRX_DECLARE_MEMBERS(OdDbWipeout);

public:
    OdDbWipeout() = default;
    void dxfOutFields(OdDbDxfFiler* filer) const override;
};

using OdDbWipeoutPtr = OdSmartPtr<OdDbWipeout>;
