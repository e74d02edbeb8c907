/*
 * Records the polylines and polygons a tracker draws, so a test can compare them without a real
 * rendering device. TrackerDraw acts as both the traits object and the viewport. It owns a
 * world-side draw and a viewport-side draw, and each one hands out a RecordingGeometry that points
 * back to it. Each polyline, polygon or world line call appends a Figure to the owner's figures
 * list. The Figure copies the draw flags and fill type the traits hold at that moment. A test sets
 * the camera fields and passes worldDraw() or viewportDraw() to a drawable, then reads figures;
 * any other geometry is accepted and dropped.
 */
#pragma once

// A world and viewport draw that keeps the polylines and polygons a tracker draws,
// with the draw flags and fill type each was drawn with, seen through a viewport
// whose camera a test sets.

#include "OdGeMatrix3d.h"
#include "OdGiGeometry.h"
#include "OdGiSubEntityTraits.h"
#include "OdGiViewport.h"
#include "OdGiWorldDraw.h"

#include <vector>

namespace CommandsTest {

// One recorded call. polygon is false for polylines and world lines. flags and fill are copies
// taken at call time, so a later trait change by the drawer does not alter figures already stored.
struct Figure {
    bool polygon = false;
    std::vector<OdGePoint3d> points;
    OdUInt32 flags = 0;
    OdGiFillType fill = kOdGiFillAlways;
};

// Declared ahead because RecordingGeometry keeps a reference to it and the bodies of polyline and
// polygon, defined at the end, need the complete class.
class TrackerDraw;

// The geometry of either kind of draw, kept by the draw.
template <class Base>
class RecordingGeometry : public Base {
public:
    // The geometry stores only the reference. TrackerDraw owns both geometries through its sides,
    // so the owner is always alive while they are.
    explicit RecordingGeometry(TrackerDraw& owner) : m_owner(owner) {}
    // The normal and the selection marker are ignored; only the n points are kept.
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, OdGsMarker) override;
    void polygon(OdInt32 n, const OdGePoint3d* v) override;
    // A world line goes through polyline, so it shows up as a non-polygon Figure of exactly its 2
    // points.
    void worldLine(const OdGePoint3d p[2]) override { polyline(2, p, nullptr, -1); }
    // Points, arcs, circles, curves, shells, meshes, text, rays and nested drawables leave no
    // Figure, so a test counting figures sees only polylines and polygons.
    void point(const OdGePoint3d&) override {}
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circle(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override
    {
    }
    void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType) override {}
    void ellipArc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType) override {}
    void nurbs(const OdGeNurbCurve3d&) override {}
    void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
               const OdGiVertexData*) override
    {
    }
    void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
              const OdGiVertexData*) override
    {
    }
    void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
              const OdString&) override
    {
    }
    void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdString&, OdInt32, bool,
              const OdGiTextStyle*) override
    {
    }
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    // Model transforms are ignored and both getters return identity, so recorded points are
    // exactly the coordinates the drawer passed.
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    OdGeMatrix3d getModelToWorldTransform() const override { return OdGeMatrix3d(); }
    OdGeMatrix3d getWorldToModelTransform() const override { return OdGeMatrix3d(); }
    void draw(const OdGiDrawable*) override {}

protected:
    TrackerDraw& m_owner;
};

class WorldGeometry : public RecordingGeometry<OdGiWorldGeometry> {
public:
    using RecordingGeometry::RecordingGeometry;
    void setExtents(const OdGePoint3d*) override {}
};

class ViewportGeometry : public RecordingGeometry<OdGiViewportGeometry> {
public:
    using RecordingGeometry::RecordingGeometry;
    // Eye-space polylines and polygons are not recorded; only world-coordinate calls reach
    // figures.
    void polylineEye(OdUInt32, const OdGePoint3d*) override {}
    void polygonEye(OdUInt32, const OdGePoint3d*) override {}
};

// A single object serves as traits and viewport, so trait setters called through either side
// change the flags and fill that the next recorded figure copies.
class TrackerDraw : public OdGiSubEntityTraits, public OdGiViewport {
public:
    // Kept in call order and never cleared; tests make a fresh draw for each case.
    std::vector<Figure> figures;
    // Starting value; tests compare against it after drawing to show the drawer put the flags
    // back.
    OdUInt32 flags = 0x4;
    OdGiFillType fill = kOdGiFillAlways;
    // The camera: eye x to the right, y up, z toward the camera.
    OdGePoint3d target;
    // Also gives the camera's side: the camera sits at target plus the normalised direction times
    // distance.
    OdGeVector3d direction = OdGeVector3d::kZAxis;
    OdGeVector3d up = OdGeVector3d::kYAxis;
    double distance = 100.0;
    // Handed out unchanged by getFrontAndBackClipValues; front and back are meaningful only when
    // the matching flag is set.
    bool clipFront = false;
    bool clipBack = false;
    double front = 0.0;
    double back = 0.0;

    OdGiWorldDraw* worldDraw() { return &m_worldSide; }
    OdGiViewportDraw* viewportDraw() { return &m_viewportSide; }

    // The eye frame has its origin at target. Eye z is the normalised direction, eye y is the
    // normalised up, and eye x is y × z. Up is not made perpendicular to direction, so the axes
    // are orthonormal only when up is already perpendicular to direction. Example: direction Z
    // with up (-0.5, √3/2, 0) gives x = (√3/2, 0.5, 0).
    OdGeMatrix3d eyeToWorld() const
    {
        const OdGeVector3d z = direction.normal();
        const OdGeVector3d y = up.normal();
        OdGeMatrix3d m;
        m.setCoordSystem(target, y.crossProduct(z), y, z);
        return m;
    }

    // Traits: only the flags and the fill type are kept.
    void setColor(OdUInt16) override {}
    void setTrueColor(const OdCmColor&) override {}
    void setLayer(OdDbStub*) override {}
    void setLineType(OdDbStub*) override {}
    void setLineTypeScale(double) override {}
    void setLineWeight(OdDb::LineWeight) override {}
    // The fill type is kept so the recording can copy it; the other trait setters above and below
    // discard their values.
    void setFillType(OdGiFillType type) override { fill = type; }
    void setSelectionMarker(OdGsMarker) override {}
    void setTransparency(const OdCmTransparency&) override {}
    void setThickness(double) override {}
    void setDrawFlags(OdUInt32 value) override { flags = value; }
    // Getters for traits that are not kept return fixed values. Only fillType and drawFlags
    // reflect what was set.
    OdUInt16 color() const override { return 256; }
    OdCmColor trueColor() const override { return OdCmColor(); }
    OdDbStub* layer() const override { return nullptr; }
    OdDbStub* lineType() const override { return nullptr; }
    double lineTypeScale() const override { return 1.0; }
    OdDb::LineWeight lineWeight() const override { return OdDb::kLnWtByLayer; }
    OdGiFillType fillType() const override { return fill; }
    OdGsMarker selectionMarker() const override { return 0; }
    OdCmTransparency transparency() const override { return OdCmTransparency(); }
    double thickness() const override { return 0.0; }
    OdUInt32 drawFlags() const override { return flags; }

    // Viewport.
    OdGeMatrix3d getModelToEyeTransform() const override { return getWorldToEyeTransform(); }
    OdGeMatrix3d getEyeToModelTransform() const override { return eyeToWorld(); }
    OdGeMatrix3d getWorldToEyeTransform() const override { return eyeToWorld().inverse(); }
    OdGeMatrix3d getEyeToWorldTransform() const override { return eyeToWorld(); }
    // Parallel projection: the perspective calls leave the point unchanged and report success.
    bool isPerspective() const override { return false; }
    bool doPerspective(OdGePoint3d&) const override { return true; }
    bool doInversePerspective(OdGePoint3d&) const override { return true; }
    // One pixel per drawing unit in both directions, whatever the point.
    void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& density, bool) const override
    {
        density = OdGePoint2d(1.0, 1.0);
    }
    // With the defaults (target at the origin, direction Z, distance 100) this gives (0, 0, 100).
    OdGePoint3d getCameraLocation() const override { return target + direction.normal() * distance; }
    OdGePoint3d getCameraTarget() const override { return target; }
    // Up and the view direction are returned as set, without normalising.
    OdGeVector3d getCameraUpVector() const override { return up; }
    OdGeVector3d viewDir() const override { return direction; }
    // Always reports success and copies the four test fields, whether or not clipping is enabled.
    bool getFrontAndBackClipValues(bool& f, bool& b, double& fv, double& bv) const override
    {
        f = clipFront;
        b = clipBack;
        fv = front;
        bv = back;
        return true;
    }

private:
    // geometry() is const but must return a mutable reference to the held-by-value geometry, hence
    // the const_cast.
    class WorldSide : public OdGiWorldDraw {
    public:
        explicit WorldSide(TrackerDraw& owner) : m_owner(owner), m_geometry(owner) {}
        OdGiWorldGeometry& geometry() const override { return const_cast<WorldGeometry&>(m_geometry); }
        OdGiGeometry& rawGeometry() const override { return const_cast<WorldGeometry&>(m_geometry); }
        // Returns the owner, so the drawer's flag and fill changes land where recording reads
        // them.
        OdGiSubEntityTraits& subEntityTraits() const override { return m_owner; }
        OdGiContext* context() const override { return nullptr; }

    private:
        TrackerDraw& m_owner;
        WorldGeometry m_geometry;
    };
    // Like WorldSide, plus viewport() returning the owner, which exposes the camera fields and the
    // clip values.
    class ViewportSide : public OdGiViewportDraw {
    public:
        explicit ViewportSide(TrackerDraw& owner) : m_owner(owner), m_geometry(owner) {}
        OdGiViewportGeometry& geometry() const override { return const_cast<ViewportGeometry&>(m_geometry); }
        OdGiGeometry& rawGeometry() const override { return const_cast<ViewportGeometry&>(m_geometry); }
        OdGiSubEntityTraits& subEntityTraits() const override { return m_owner; }
        OdGiContext* context() const override { return nullptr; }
        OdGiViewport& viewport() const override { return m_owner; }

    private:
        TrackerDraw& m_owner;
        ViewportGeometry m_geometry;
    };
    // Both sides and their geometries get a reference to this draw, so world and viewport calls
    // all record into the same figures list.
    WorldSide m_worldSide{*this};
    ViewportSide m_viewportSide{*this};
};

// Copies n points from v; when n is 0 an empty Figure is still recorded.
template <class Base>
void RecordingGeometry<Base>::polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, OdGsMarker)
{
    m_owner.figures.push_back(Figure{false, std::vector<OdGePoint3d>(v, v + n), m_owner.flags, m_owner.fill});
}

template <class Base>
void RecordingGeometry<Base>::polygon(OdInt32 n, const OdGePoint3d* v)
{
    // Same as polyline with polygon set. The points are stored as given, and no closing point is
    // added.
    m_owner.figures.push_back(Figure{true, std::vector<OdGePoint3d>(v, v + n), m_owner.flags, m_owner.fill});
}

} // namespace CommandsTest
