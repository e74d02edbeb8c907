#pragma once

// Single-line text: position and alignment point in world coordinates, the normal
// of its plane, height, rotation, width factor, oblique angle, style and the
// horizontal and vertical alignment.

#include "OdDbEntity.h"

namespace OdDb {
enum TextHorzMode { kTextLeft = 0, kTextCenter = 1, kTextRight = 2, kTextAlign = 3, kTextMid = 4, kTextFit = 5 };
enum TextVertMode { kTextBase = 0, kTextBottom = 1, kTextVertMid = 2, kTextTop = 3 };
} // namespace OdDb

class OdDbText : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbText);

public:
    OdDbText() = default;
    OdGePoint3d position() const;
    void setPosition(const OdGePoint3d& position);
    // The point the text is aligned to when the alignment is not left and baseline.
    OdGePoint3d alignmentPoint() const;
    void setAlignmentPoint(const OdGePoint3d& point);
    bool isDefaultAlignment() const;
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);
    double oblique() const;
    void setOblique(double angle);
    double rotation() const;
    void setRotation(double angle);
    double height() const;
    // Throws OdError(eInvalidInput) for a negative or non-finite height.
    void setHeight(double height);
    double widthFactor() const;
    void setWidthFactor(double factor);
    OdString textString() const;
    void setTextString(const OdString& text);
    OdDbObjectId textStyle() const;
    void setTextStyle(const OdDbObjectId& styleId);
    bool isMirroredInX() const;
    void mirrorInX(bool mirror);
    bool isMirroredInY() const;
    void mirrorInY(bool mirror);
    OdDb::TextHorzMode horizontalMode() const;
    void setHorizontalMode(OdDb::TextHorzMode mode);
    OdDb::TextVertMode verticalMode() const;
    void setVerticalMode(OdDb::TextVertMode mode);

    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // An estimate from the height and the number of characters (no font metrics).
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;
    OdResult subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker marker, const OdGePoint3d& pickPoint,
                               const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                               OdGePoint3dArray& snapPoints) const override;

    // Sets the position (the baseline's left end) from the alignment point as the
    // text is drawn, so that position-based readers see where it stands. Left and
    // baseline texts, aligned and fitted ones keep their position. Uses the text
    // metrics of the drawing; no database is needed (nor used).
    void adjustAlignment(OdDbDatabase* database = nullptr, bool ignoreModelSpace = false);
    // The corners of the drawn text on its baseline and cap line: top-left,
    // top-right, bottom-left, bottom-right (world coordinates).
    OdResult getBoundingPoints(OdGePoint3dArray& points) const;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    // Draws another string in this text's place, style and alignment (attribute
    // definitions show their tag, or in a block reference their constant value).
    void drawString(OdGiWorldDraw* worldDraw, const OdString& text) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

protected:
    // The groups of the text part; classes derived from text read their own groups
    // first and hand the others on. False for a group the part does not know.
    virtual bool dxfInTextGroup(OdDbDxfFiler* filer, int groupCode);
    // Writes the text part; withVerticalMode false leaves out the second marker and
    // the vertical mode (attributes file it in their own part).
    void dxfOutTextFields(OdDbDxfFiler* filer, bool withVerticalMode) const;
    // Checks the values read and turns the filed plane coordinates into world ones.
    OdResult finishDxfIn();
    void setVerticalModeRaw(OdInt16 mode);
private:
    OdGePoint3d m_position;
    OdGePoint3d m_alignment;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdString m_text;
    OdString m_styleName; // a style named by a file but not found there
    OdDbObjectId m_style;
    double m_thickness = 0.0;
    double m_oblique = 0.0;
    double m_rotation = 0.0;
    double m_height = 0.0;
    double m_widthFactor = 1.0;
    OdInt16 m_generation = 0;
    OdInt16 m_horizontal = OdDb::kTextLeft;
    OdInt16 m_vertical = OdDb::kTextBase;
};

using OdDbTextPtr = OdSmartPtr<OdDbText>;
