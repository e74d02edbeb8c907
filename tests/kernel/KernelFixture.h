#pragma once

// Helpers of the kernel tests: the classes registered as the program registers them
// (plus the three the library leaves out, as the tests need them), and a world draw
// that keeps the shells, lines and points an entity draws.

#include "DrawingFixture.h"
#include "ExDbSphere.h"
#include "ExDbWall.h"
#include "ExDbWallDef.h"
#include "ExGlobal.h"
#include "OdGiWorldDraw.h"

#include <vector>

namespace KernelTest {

inline void registerAll()
{
    // RxInit(true) comes first, and the three extra classes are registered after it.
    ExGlobal::RxInit(true);
    ExDbSphere::rxInit();
    ExDbWall::rxInit();
    ExDbWallDef::rxInit();
}

// The three extra classes go first: ExDbWall and ExDbWallDef are registered under
// ExDbObject.
inline void unregisterAll()
{
    ExDbWallDef::rxUninit();
    ExDbWall::rxUninit();
    ExDbSphere::rxUninit();
    // Passes false where registerAll passes true, and runs last, after the extra classes are gone.
    ExGlobal::RxInit(false);
}

struct Shell {
    std::vector<OdGePoint3d> vertices;
    // The face list as given: each face is a count followed by that many vertex indices, with a
    // negative count for a hole.
    std::vector<OdInt32> faces;
    std::vector<OdCmColor> vertexColors;
    std::vector<OdGeVector3d> normals;
    // Taken from the vertex data's orientation flag; stays 0 when no vertex data was given.
    int orientation = 0;
    bool edgeVisibility = false;

    // Walks the list by count: for {3,0,1,2, 4,0,1,2,3} the index goes 0 → 4 → 9 and the result is
    // 2. A hole also counts, because the absolute value is taken, and an empty list gives 0.
    int faceCount() const
    {
        int count = 0;
        for (std::size_t i = 0; i < faces.size(); i += static_cast<std::size_t>(std::abs(faces[i])) + 1)
            ++count;
        return count;
    }
};

// Records geometry; traits are taken and ignored.
class RecordingDraw : public OdGiWorldDraw, public OdGiWorldGeometry, public OdGiSubEntityTraits {
public:
    std::vector<Shell> shells;
    std::vector<std::vector<OdGePoint3d>> polylines;
    std::vector<OdGePoint3d> points;

    // One object plays the draw, its geometry and its traits, so whatever an entity draws through
    // any of them goes into these vectors.
    OdGiWorldGeometry& geometry() const override { return *const_cast<RecordingDraw*>(this); }
    OdGiGeometry& rawGeometry() const override { return *const_cast<RecordingDraw*>(this); }
    OdGiSubEntityTraits& subEntityTraits() const override { return *const_cast<RecordingDraw*>(this); }
    // An entity that consults the context while drawing gets null.
    OdGiContext* context() const override { return nullptr; }

    void shell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize, const OdInt32* faceList,
               const OdGiEdgeData* edgeData, const OdGiFaceData*, const OdGiVertexData* vertexData) override
    {
        Shell s;
        // Vertices and faces are copied, so the recorded shell outlives the caller's arrays.
        s.vertices.assign(vertices, vertices + numVertices);
        s.faces.assign(faceList, faceList + faceListSize);
        if (vertexData) {
            // Colours and normals, when present, are copied as numVertices entries each, one per
            // vertex.
            if (vertexData->trueColors())
                s.vertexColors.assign(vertexData->trueColors(), vertexData->trueColors() + numVertices);
            if (vertexData->normals())
                s.normals.assign(vertexData->normals(), vertexData->normals() + numVertices);
            s.orientation = vertexData->orientationFlag();
        }
        // Only whether the edge data came with visibility is kept, not which edges are visible.
        s.edgeVisibility = edgeData && edgeData->visibility();
        shells.push_back(std::move(s));
    }
    void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d*, OdGsMarker) override
    {
        // Each polyline is kept as its own list of points, and a world line becomes a two-point
        // list.
        polylines.emplace_back(v, v + n);
    }
    void worldLine(const OdGePoint3d p[2]) override { polylines.push_back({p[0], p[1]}); }
    void point(const OdGePoint3d& p) override { points.push_back(p); }

    // Circles, arcs, polygons, ellipses, nurbs, meshes, text, rays and xlines are not recorded, so
    // a test sees only shells, polylines and points.
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circle(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override
    {
    }
    void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType) override {}
    void polygon(OdInt32, const OdGePoint3d*) override {}
    void ellipArc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType) override {}
    void nurbs(const OdGeNurbCurve3d&) override {}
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
    // Transforms are not applied: geometry is recorded in the coordinates it is drawn with, and
    // both transform queries answer the identity.
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    OdGeMatrix3d getModelToWorldTransform() const override { return OdGeMatrix3d(); }
    OdGeMatrix3d getWorldToModelTransform() const override { return OdGeMatrix3d(); }
    void draw(const OdGiDrawable*) override {}
    void setExtents(const OdGePoint3d*) override {}

    // Traits set by the entity are dropped; the getters below return fixed values whatever was
    // set.
    void setColor(OdUInt16) override {}
    void setTrueColor(const OdCmColor&) override {}
    void setLayer(OdDbStub*) override {}
    void setLineType(OdDbStub*) override {}
    void setLineTypeScale(double) override {}
    void setLineWeight(OdDb::LineWeight) override {}
    void setFillType(OdGiFillType) override {}
    void setSelectionMarker(OdGsMarker) override {}
    void setTransparency(const OdCmTransparency&) override {}
    void setThickness(double) override {}
    void setDrawFlags(OdUInt32) override {}
    OdUInt16 color() const override { return 256; }
    OdCmColor trueColor() const override { return OdCmColor(); }
    OdDbStub* layer() const override { return nullptr; }
    OdDbStub* lineType() const override { return nullptr; }
    double lineTypeScale() const override { return 1.0; }
    OdDb::LineWeight lineWeight() const override { return OdDb::kLnWtByLayer; }
    OdGiFillType fillType() const override { return kOdGiFillNever; }
    OdGsMarker selectionMarker() const override { return 0; }
    OdCmTransparency transparency() const override { return OdCmTransparency(); }
    double thickness() const override { return 0.0; }
    OdUInt32 drawFlags() const override { return 0; }
};

inline QString text(const OdGePoint3d& p)
{
    return DrawingTest::point(p);
}

// Equal within a small tolerance, with both points in the message.
inline bool near(const OdGePoint3d& a, const OdGePoint3d& b)
{
    // Two points match when they are less than 1e-9 apart; points exactly 1e-9 apart do not match.
    return a.distanceTo(b) < 1e-9;
}

} // namespace KernelTest

// Each argument is evaluated once into a local, and do/while(false) makes the macro a single
// statement. On failure, QVERIFY2 ends the test with a message showing the actual point, then the
// expected one.
#define KERNEL_COMPARE_POINT(actual, expected)                                                                         \
    do {                                                                                                               \
        const OdGePoint3d kernelActual = (actual);                                                                     \
        const OdGePoint3d kernelExpected = (expected);                                                                 \
        QVERIFY2(KernelTest::near(kernelActual, kernelExpected),                                                       \
                 qPrintable(KernelTest::text(kernelActual) + " != " + KernelTest::text(kernelExpected)));              \
    } while (false)
