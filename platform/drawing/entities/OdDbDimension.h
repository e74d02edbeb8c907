#pragma once

// Dimensions: the measured points of each kind, the text (position, override,
// rotation, attachment, line spacing), the dimension style and the block that
// holds the dimension's drawn graphics. Points are in world coordinates.

#include "OdDbEntity.h"

#include <vector>

class OdDbDimension : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbDimension);

public:
    OdGePoint3d textPosition() const;
    void setTextPosition(const OdGePoint3d& position);
    bool isUsingDefaultTextPosition() const;
    void useDefaultTextPosition();
    void useSetTextPosition();
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    double elevation() const;
    void setElevation(double elevation);
    // The text override: empty for the measurement, "<>" stands for it within a text.
    OdString dimensionText() const;
    void setDimensionText(const OdString& text);
    double textRotation() const;
    void setTextRotation(double angle);
    OdDbObjectId dimensionStyle() const;
    void setDimensionStyle(const OdDbObjectId& styleId);
    OdInt16 textAttachment() const;
    void setTextAttachment(OdInt16 attachment);
    OdInt16 textLineSpacingStyle() const;
    void setTextLineSpacingStyle(OdInt16 style);
    double textLineSpacingFactor() const;
    void setTextLineSpacingFactor(double factor);
    double horizontalRotation() const;
    void setHorizontalRotation(double angle);
    // The measurement as last computed (negative when not known).
    double measurement() const;
    // The block of the drawn dimension; a block named by a file before it was read
    // is looked up by its name when first asked for.
    OdDbObjectId dimBlockId() const;
    void setDimBlockId(const OdDbObjectId& blockId);
    OdGePoint3d dimBlockPosition() const;
    void setDimBlockPosition(const OdGePoint3d& position);
    double dimBlockRotation() const;
    void setDimBlockRotation(double angle);
    OdGeVector3d dimBlockScale() const;
    void setDimBlockScale(const OdGeVector3d& scale);
    bool extLineFixLenEnable() const;
    void setExtLineFixLenEnable(bool on);
    double extLineFixLen() const;
    void setExtLineFixLen(double length);
    OdDbObjectId dimLinetype() const;
    void setDimLinetype(const OdDbObjectId& linetypeId);
    OdDbObjectId dimExt1Linetype() const;
    void setDimExt1Linetype(const OdDbObjectId& linetypeId);
    OdDbObjectId dimExt2Linetype() const;
    void setDimExt2Linetype(const OdDbObjectId& linetypeId);

    OdResult explode(OdRxObjectPtrArray& entitySet) const override;
    OdResult transformBy(const OdGeMatrix3d& transform) override;
    // Builds the drawn dimension anew from its points, text and style: in a
    // database into its anonymous block (the same block again when it has one of
    // its own), outside one as geometry kept for drawing until it is appended.
    // eNotApplicable for the kinds that cannot build theirs; nothing changes on a
    // failure.
    virtual OdResult recomputeDimBlock(bool forceUpdate = true);
    void subAddedToDatabase() override;
    // The dimension's block placed at its block position; its defining points
    // when it has no block.
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

protected:
    OdDbDimension() = default;
    // The dimension kind in the type group (0 rotated .. 6 ordinate).
    virtual OdInt16 dimensionType() const = 0;
    // The kind's own part; its groups are read by dxfInKindGroup.
    virtual void dxfOutKindFields(OdDbDxfFiler* filer) const = 0;
    virtual bool dxfInKindGroup(OdDbDxfFiler* filer, int groupCode);
    // The group codes of the points the kind uses (10 and 13 to 17), for extents.
    virtual std::vector<int> pointCodes() const = 0;
    // The entities of the dimension's block (or of what is built outside a database).
    void setSubentsColor(const OdCmColor& color) override;
    void setSubentsLayer(const OdDbObjectId& layerId) override;
    // Points of the kinds (their meaning is each kind's): 10 and 13 to 17.
    OdGePoint3d point(int slot) const;
    void setPoint(int slot, const OdGePoint3d& point);
    double value(int slot) const;
    void setValue(int slot, double value);
    OdInt16 m_kindFlags = 0; // 64: ordinate along X; arc dimensions: partial, leader

private:
    void collectPoints(OdGeExtents3d& extents) const;

protected:
    // Builds the drawn geometry (world coordinates, for a block at the origin) from
    // the points, text and style, with the measurement and the default text
    // position; eNotApplicable for the kinds that cannot.
    virtual OdResult buildGeometry(std::vector<OdDbEntityPtr>& geometry, double& measurement,
                                   OdGePoint3d& textPosition) const;
    // Puts built geometry in place: into the dimension's block, or kept outside a
    // database.
    void placeBuilt(const std::vector<OdDbEntityPtr>& geometry);
    // Geometry built outside a database, drawn and later put into a block.
    std::vector<OdDbEntityPtr> m_built;

private:

    OdGePoint3d m_points[6]; // 10, 13, 14, 15, 16 (plane coordinates), 17
    double m_values[5] = {0.0, 0.0, 0.0, 0.0, 0.0}; // 40, 41, 50, 52, jog height
    OdGePoint3d m_textPosition;
    OdGePoint3d m_blockPosition;
    OdGeVector3d m_blockScale{1.0, 1.0, 1.0};
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdGePoint3d m_jogPosition;
    OdString m_text;
    OdString m_styleName;
    OdString m_blockName;
    mutable OdDbObjectId m_block;
    OdDbObjectId m_style;
    OdDbObjectId m_linetypes[3];
    double m_elevation = 0.0;
    double m_textRotation = 0.0;
    double m_horizontalRotation = 0.0;
    double m_lineSpacingFactor = 1.0;
    double m_measurement = -1.0;
    double m_blockRotation = 0.0;
    double m_fixedLength = 0.0;
    OdInt16 m_attachment = 5;
    OdInt16 m_lineSpacingStyle = 1;
    bool m_defaultTextPosition = true;
    bool m_fixedLengthOn = false;
    bool m_jogOn = false;

    friend class OdDbAlignedDimension;
    friend class OdDbRotatedDimension;
};

using OdDbDimensionPtr = OdSmartPtr<OdDbDimension>;

class OdDbAlignedDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDbAlignedDimension);

public:
    OdDbAlignedDimension() = default;
    OdGePoint3d xLine1Point() const;
    void setXLine1Point(const OdGePoint3d& point);
    OdGePoint3d xLine2Point() const;
    void setXLine2Point(const OdGePoint3d& point);
    OdGePoint3d dimLinePoint() const;
    void setDimLinePoint(const OdGePoint3d& point);
    double oblique() const;
    void setOblique(double angle);
    bool jogSymbolOn() const;
    void setJogSymbolOn(bool on);
    OdGePoint3d jogSymbolPosition() const;
    void setJogSymbolPosition(const OdGePoint3d& position);
    double jogSymbolHeight() const;
    void setJogSymbolHeight(double height);

protected:
    OdResult buildGeometry(std::vector<OdDbEntityPtr>& geometry, double& measurement,
                           OdGePoint3d& textPosition) const override;

    OdInt16 dimensionType() const override { return 1; }
    std::vector<int> pointCodes() const override { return {10, 13, 14}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
};

using OdDbAlignedDimensionPtr = OdSmartPtr<OdDbAlignedDimension>;

class OdDbRotatedDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDbRotatedDimension);

public:
    OdDbRotatedDimension() = default;
    OdGePoint3d xLine1Point() const;
    void setXLine1Point(const OdGePoint3d& point);
    OdGePoint3d xLine2Point() const;
    void setXLine2Point(const OdGePoint3d& point);
    OdGePoint3d dimLinePoint() const;
    void setDimLinePoint(const OdGePoint3d& point);
    double oblique() const;
    void setOblique(double angle);
    double rotation() const;
    void setRotation(double angle);
    bool jogSymbolOn() const;
    void setJogSymbolOn(bool on);
    OdGePoint3d jogSymbolPosition() const;
    void setJogSymbolPosition(const OdGePoint3d& position);
    double jogSymbolHeight() const;
    void setJogSymbolHeight(double height);

protected:
    OdResult buildGeometry(std::vector<OdDbEntityPtr>& geometry, double& measurement,
                           OdGePoint3d& textPosition) const override;

    OdInt16 dimensionType() const override { return 0; }
    std::vector<int> pointCodes() const override { return {10, 13, 14}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
};

using OdDbRotatedDimensionPtr = OdSmartPtr<OdDbRotatedDimension>;

class OdDbRadialDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDbRadialDimension);

public:
    OdDbRadialDimension() = default;
    OdGePoint3d center() const;
    void setCenter(const OdGePoint3d& center);
    OdGePoint3d chordPoint() const;
    void setChordPoint(const OdGePoint3d& point);
    double leaderLength() const;
    void setLeaderLength(double length);

protected:
    OdInt16 dimensionType() const override { return 4; }
    std::vector<int> pointCodes() const override { return {10, 15}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
};

using OdDbRadialDimensionPtr = OdSmartPtr<OdDbRadialDimension>;

class OdDbDiametricDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDbDiametricDimension);

public:
    OdDbDiametricDimension() = default;
    OdGePoint3d chordPoint() const;
    void setChordPoint(const OdGePoint3d& point);
    OdGePoint3d farChordPoint() const;
    void setFarChordPoint(const OdGePoint3d& point);
    double leaderLength() const;
    void setLeaderLength(double length);

protected:
    OdInt16 dimensionType() const override { return 3; }
    std::vector<int> pointCodes() const override { return {10, 15}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
};

using OdDbDiametricDimensionPtr = OdSmartPtr<OdDbDiametricDimension>;

class OdDb2LineAngularDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDb2LineAngularDimension);

public:
    OdDb2LineAngularDimension() = default;
    OdGePoint3d xLine1Start() const;
    void setXLine1Start(const OdGePoint3d& point);
    OdGePoint3d xLine1End() const;
    void setXLine1End(const OdGePoint3d& point);
    OdGePoint3d xLine2Start() const;
    void setXLine2Start(const OdGePoint3d& point);
    OdGePoint3d xLine2End() const;
    void setXLine2End(const OdGePoint3d& point);
    OdGePoint3d arcPoint() const;
    void setArcPoint(const OdGePoint3d& point);

protected:
    OdInt16 dimensionType() const override { return 2; }
    std::vector<int> pointCodes() const override { return {10, 13, 14, 15}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
};

using OdDb2LineAngularDimensionPtr = OdSmartPtr<OdDb2LineAngularDimension>;

class OdDb3PointAngularDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDb3PointAngularDimension);

public:
    OdDb3PointAngularDimension() = default;
    OdGePoint3d xLine1Point() const;
    void setXLine1Point(const OdGePoint3d& point);
    OdGePoint3d xLine2Point() const;
    void setXLine2Point(const OdGePoint3d& point);
    OdGePoint3d centerPoint() const;
    void setCenterPoint(const OdGePoint3d& point);
    OdGePoint3d arcPoint() const;
    void setArcPoint(const OdGePoint3d& point);

protected:
    OdInt16 dimensionType() const override { return 5; }
    std::vector<int> pointCodes() const override { return {10, 13, 14, 15}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
};

using OdDb3PointAngularDimensionPtr = OdSmartPtr<OdDb3PointAngularDimension>;

class OdDbOrdinateDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDbOrdinateDimension);

public:
    OdDbOrdinateDimension() = default;
    OdGePoint3d origin() const;
    void setOrigin(const OdGePoint3d& point);
    OdGePoint3d definingPoint() const;
    void setDefiningPoint(const OdGePoint3d& point);
    OdGePoint3d leaderEndPoint() const;
    void setLeaderEndPoint(const OdGePoint3d& point);
    bool isUsingXAxis() const;
    void useXAxis();
    void useYAxis();

protected:
    OdInt16 dimensionType() const override { return 6; }
    std::vector<int> pointCodes() const override { return {13, 14}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
};

using OdDbOrdinateDimensionPtr = OdSmartPtr<OdDbOrdinateDimension>;

class OdDbArcDimension : public OdDbDimension {
    DRX_DECLARE_MEMBERS(OdDbArcDimension);

public:
    OdDbArcDimension() = default;
    OdGePoint3d arcPoint() const;
    void setArcPoint(const OdGePoint3d& point);
    OdGePoint3d xLine1Point() const;
    void setXLine1Point(const OdGePoint3d& point);
    OdGePoint3d xLine2Point() const;
    void setXLine2Point(const OdGePoint3d& point);
    OdGePoint3d centerPoint() const;
    void setCenterPoint(const OdGePoint3d& point);
    OdGePoint3d leader1Point() const;
    void setLeader1Point(const OdGePoint3d& point);
    OdGePoint3d leader2Point() const;
    void setLeader2Point(const OdGePoint3d& point);
    double arcStartParam() const;
    void setArcStartParam(double param);
    double arcEndParam() const;
    void setArcEndParam(double param);
    bool isPartial() const;
    void setIsPartial(bool partial);
    bool hasLeader() const;
    void setHasLeader(bool leader);

protected:
    OdInt16 dimensionType() const override { return 5; }
    std::vector<int> pointCodes() const override { return {10, 13, 14}; }
    void dxfOutKindFields(OdDbDxfFiler* filer) const override;
    bool dxfInKindGroup(OdDbDxfFiler* filer, int groupCode) override;
};

using OdDbArcDimensionPtr = OdSmartPtr<OdDbArcDimension>;
