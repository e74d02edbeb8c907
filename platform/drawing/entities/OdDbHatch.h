#pragma once

// A hatch: loops in the plane of its normal (at its elevation), each a polyline
// with bulges or a chain of edges (lines, circular and elliptical arcs, splines),
// filled solid or with a pattern of definition lines; seed points mark the areas.

#include "OdDbEntity.h"
#include "OdDbHostAppServices.h"
#include "OdGeArrays.h"
#include "OdGePoint2d.h"
#include "OdGeVector2d.h"

#include <vector>

class OdDbHatch : public OdDbEntity {
    DRX_DECLARE_MEMBERS(OdDbHatch);

public:
    enum HatchPatternType { kUserDefined = 0, kPreDefined = 1, kCustomDefined = 2 };
    enum HatchStyle { kNormal = 0, kOuter = 1, kIgnore = 2 };
    enum HatchLoopType {
        kDefault = 0, kExternal = 1, kPolyline = 2, kDerived = 4, kTextbox = 8, kOutermost = 16,
        kNotClosed = 32, kSelfIntersecting = 64, kTextIsland = 128, kDuplicate = 256
    };
    enum HatchEdgeType { kLine = 1, kCirArc = 2, kEllArc = 3, kSpline = 4 };

    // One edge of an edge loop, in the hatch's plane. Arcs and elliptical arcs
    // keep their angles as filed (radians), counter-clockwise or not.
    struct Edge {
        HatchEdgeType type = kLine;
        OdGePoint2d start;  // line start; centre of arcs
        OdGePoint2d end;    // line end; major axis end (relative to the centre) of elliptical arcs
        double radius = 0.0; // of a circular arc; minor to major ratio of an elliptical one
        double startAngle = 0.0;
        double endAngle = 0.0;
        bool counterClockwise = true;
        // Splines.
        int degree = 3;
        bool rational = false;
        bool periodic = false;
        OdGeDoubleArray knots;
        OdGePoint2dArray controlPoints;
        OdGeDoubleArray weights;
        OdGePoint2dArray fitPoints;
        OdGeVector2d startTangent;
        OdGeVector2d endTangent;

        // The first point of the edge (for a spline its first control or fit point).
        OdGePoint2d startPoint() const;
    };
    using EdgeArray = std::vector<Edge>;

    OdDbHatch() = default;

    double elevation() const;
    void setElevation(double elevation);
    OdGeVector3d normal() const;
    void setNormal(const OdGeVector3d& normal);
    bool associative() const;
    void setAssociative(bool on);

    int numLoops() const;
    OdInt32 loopTypeAt(int index) const;
    // A polyline loop: type must have kPolyline; bulges may be empty (none) or one per vertex.
    void appendLoop(OdInt32 loopType, const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges);
    void appendLoop(OdInt32 loopType, const EdgeArray& edges);
    // Throws OdError(eInvalidIndex) for a bad index and OdError(eNotApplicable) for
    // the other kind of loop.
    void getLoopAt(int index, OdInt32& loopType, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const;
    void getLoopAt(int index, OdInt32& loopType, EdgeArray& edges) const;
    void removeLoopAt(int index);

    bool isSolidFill() const;
    HatchPatternType patternType() const;
    OdString patternName() const;
    // "SOLID" fills; a predefined or custom pattern comes from the host's pattern
    // manager (OdError(eKeyNotFound) when it does not know it); user-defined
    // patterns are lines at the pattern angle and spacing.
    void setPattern(HatchPatternType type, const OdString& name);
    double patternAngle() const;
    void setPatternAngle(double angle);
    double patternScale() const;
    void setPatternScale(double scale);
    double patternSpace() const;
    void setPatternSpace(double space);
    bool patternDouble() const;
    void setPatternDouble(bool on);
    int numPatternDefinitions() const;
    void getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY, double& offsetX,
                                double& offsetY, OdGeDoubleArray& dashes) const;
    const OdHatchPattern& patternDefinitions() const;
    HatchStyle hatchStyle() const;
    void setHatchStyle(HatchStyle style);
    int numSeedPoints() const;
    const OdGePoint2d& getSeedPointAt(int index) const;
    void appendSeedPoint(const OdGePoint2d& point);
    double pixelSize() const;
    void setPixelSize(double size);

    OdResult transformBy(const OdGeMatrix3d& transform) override;
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    struct Loop {
        OdInt32 type = kDefault;
        OdGePoint2dArray vertices;
        OdGeDoubleArray bulges;
        bool closed = true;
        EdgeArray edges;
        std::vector<OdDbObjectId> sources;
    };
    const Loop& loopAt(int index) const;
    void userPattern();

    std::vector<Loop> m_loops;
    OdHatchPattern m_pattern;
    OdGePoint2dArray m_seeds;
    OdGeVector3d m_normal{0.0, 0.0, 1.0};
    OdString m_patternName{OD_T("SOLID")};
    double m_elevation = 0.0;
    double m_patternAngle = 0.0;
    double m_patternScale = 1.0;
    double m_patternSpace = 1.0;
    double m_pixelSize = 0.0;
    OdInt16 m_patternType = kPreDefined;
    OdInt16 m_style = kNormal;
    bool m_solid = true;
    bool m_associative = false;
    bool m_patternDouble = false;
};

using OdDbHatchPtr = OdSmartPtr<OdDbHatch>;
