#pragma once

// The geometry a drawable draws: curves, areas, texts, shells and meshes in model
// coordinates (world coordinates under the pushed model transforms), and nested
// drawables. Viewport geometry adds figures given in eye coordinates.

#include "OdCmColor.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdGiCommon.h"
#include "OdString.h"

class OdDbStub;
class OdGiDrawable;
class OdGeEllipArc3d;
class OdGeNurbCurve3d;

// Per-edge data of a shell or mesh; every array, when given, has one entry per edge.
class OdGiEdgeData {
public:
    void setColors(const OdUInt16* colors) { m_colors = colors; }
    void setTrueColors(const OdCmColor* colors) { m_trueColors = colors; }
    void setSelectionMarkers(const OdGsMarker* markers) { m_markers = markers; }
    void setVisibility(const OdUInt8* visibility) { m_visibility = visibility; }
    const OdUInt16* colors() const { return m_colors; }
    const OdCmColor* trueColors() const { return m_trueColors; }
    const OdGsMarker* selectionMarkers() const { return m_markers; }
    // OdGiVisibility per edge.
    const OdUInt8* visibility() const { return m_visibility; }

private:
    const OdUInt16* m_colors = nullptr;
    const OdCmColor* m_trueColors = nullptr;
    const OdGsMarker* m_markers = nullptr;
    const OdUInt8* m_visibility = nullptr;
};

// Per-face data; every array, when given, has one entry per face.
class OdGiFaceData {
public:
    void setColors(const OdUInt16* colors) { m_colors = colors; }
    void setTrueColors(const OdCmColor* colors) { m_trueColors = colors; }
    void setSelectionMarkers(const OdGsMarker* markers) { m_markers = markers; }
    void setNormals(const OdGeVector3d* normals) { m_normals = normals; }
    void setVisibility(const OdUInt8* visibility) { m_visibility = visibility; }
    const OdUInt16* colors() const { return m_colors; }
    const OdCmColor* trueColors() const { return m_trueColors; }
    const OdGsMarker* selectionMarkers() const { return m_markers; }
    const OdGeVector3d* normals() const { return m_normals; }
    const OdUInt8* visibility() const { return m_visibility; }

private:
    const OdUInt16* m_colors = nullptr;
    const OdCmColor* m_trueColors = nullptr;
    const OdGsMarker* m_markers = nullptr;
    const OdGeVector3d* m_normals = nullptr;
    const OdUInt8* m_visibility = nullptr;
};

// Per-vertex data; every array, when given, has one entry per vertex.
class OdGiVertexData {
public:
    void setNormals(const OdGeVector3d* normals) { m_normals = normals; }
    void setOrientationFlag(OdGiOrientationType orientation) { m_orientation = orientation; }
    void setTrueColors(const OdCmColor* colors) { m_trueColors = colors; }
    const OdGeVector3d* normals() const { return m_normals; }
    OdGiOrientationType orientationFlag() const { return m_orientation; }
    const OdCmColor* trueColors() const { return m_trueColors; }

private:
    const OdGeVector3d* m_normals = nullptr;
    OdGiOrientationType m_orientation = kOdGiNoOrientation;
    const OdCmColor* m_trueColors = nullptr;
};

// How a text is set: the font (a family, or a shape font's file name that is mapped
// to the configured family), its style flags, the width factor and oblique angle.
class OdGiTextStyle {
public:
    OdGiTextStyle() = default;

    void setFont(const OdString& typeface, bool bold, bool italic)
    {
        m_typeface = typeface;
        m_bold = bold;
        m_italic = italic;
    }
    // A shape or TrueType font file name ("txt.shx", "arial.ttf").
    void setFileName(const OdString& fileName) { m_fileName = fileName; }
    void setBigFontFileName(const OdString& fileName) { m_bigFontFileName = fileName; }
    void setTextSize(double size) { m_textSize = size; }
    void setXScale(double widthFactor) { m_xScale = widthFactor; }
    void setObliquingAngle(double angle) { m_oblique = angle; }
    void setUnderlined(bool on) { m_underlined = on; }
    void setOverlined(bool on) { m_overlined = on; }
    void setStriked(bool on) { m_striked = on; }
    void setBackward(bool on) { m_backward = on; }
    void setUpsideDown(bool on) { m_upsideDown = on; }

    const OdString& typeface() const { return m_typeface; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    const OdString& fileName() const { return m_fileName; }
    const OdString& bigFontFileName() const { return m_bigFontFileName; }
    double textSize() const { return m_textSize; }
    double xScale() const { return m_xScale; }
    double obliquingAngle() const { return m_oblique; }
    bool isUnderlined() const { return m_underlined; }
    bool isOverlined() const { return m_overlined; }
    bool isStriked() const { return m_striked; }
    bool isBackward() const { return m_backward; }
    bool isUpsideDown() const { return m_upsideDown; }

private:
    OdString m_typeface;
    OdString m_fileName;
    OdString m_bigFontFileName;
    double m_textSize = 0.0;
    double m_xScale = 1.0;
    double m_oblique = 0.0;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underlined = false;
    bool m_overlined = false;
    bool m_striked = false;
    bool m_backward = false;
    bool m_upsideDown = false;
};

class OdGiGeometry {
public:
    virtual ~OdGiGeometry() = default;

    virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) = 0;
    // The circle through three points.
    virtual void circle(const OdGePoint3d& first, const OdGePoint3d& second, const OdGePoint3d& third) = 0;
    // From the start vector, counter-clockwise about the normal by the sweep angle.
    virtual void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                             const OdGeVector3d& startVector, double sweepAngle,
                             OdGiArcType arcType = kOdGiArcSimple) = 0;
    // The arc from start through middle to end.
    virtual void circularArc(const OdGePoint3d& start, const OdGePoint3d& middle, const OdGePoint3d& end,
                             OdGiArcType arcType = kOdGiArcSimple) = 0;
    // Segment i gets the marker base + i + 1 when a base marker other than -1 is given.
    virtual void polyline(OdInt32 numVertices, const OdGePoint3d* vertices, const OdGeVector3d* normal = nullptr,
                          OdGsMarker baseSubEntMarker = -1) = 0;
    // A closed area: filled or outlined by the fill type of the traits.
    virtual void polygon(OdInt32 numVertices, const OdGePoint3d* vertices) = 0;
    // An area of several contours (islands and holes by the even-odd rule), the
    // vertices of one contour after the other.
    virtual void polyPolygon(OdUInt32 numContours, const OdUInt32* contourSizes, const OdGePoint3d* vertices)
    {
        for (OdUInt32 i = 0; i < numContours; ++i) {
            polygon(OdInt32(contourSizes[i]), vertices);
            vertices += contourSizes[i];
        }
    }
    virtual void ellipArc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides = nullptr,
                          OdGiArcType arcType = kOdGiArcSimple) = 0;
    virtual void nurbs(const OdGeNurbCurve3d& curve) = 0;
    // Face list: a vertex count n then n vertex indices per face; a negative count
    // makes a hole in the face before it.
    virtual void shell(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdGiEdgeData* edgeData = nullptr,
                       const OdGiFaceData* faceData = nullptr, const OdGiVertexData* vertexData = nullptr) = 0;
    // Rows by columns of vertices, row after row.
    virtual void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertices,
                      const OdGiEdgeData* edgeData = nullptr, const OdGiFaceData* faceData = nullptr,
                      const OdGiVertexData* vertexData = nullptr) = 0;
    // A text at the position along the direction in the plane of the normal; height
    // is the cap height, width the width factor, oblique the slant in radians.
    virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                      double height, double width, double oblique, const OdString& message) = 0;
    // A text in a style (its size, width factor and slant); length -1 for the whole message.
    virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                      const OdString& message, OdInt32 length, bool raw, const OdGiTextStyle* style) = 0;
    virtual void xline(const OdGePoint3d& first, const OdGePoint3d& second) = 0;
    virtual void ray(const OdGePoint3d& basePoint, const OdGePoint3d& through) = 0;
    virtual void worldLine(const OdGePoint3d points[2]) = 0;
    virtual void point(const OdGePoint3d& position) = 0;

    // Model transforms nest: a pushed transform applies inside the ones before it.
    virtual void pushModelTransform(const OdGeMatrix3d& transform) = 0;
    // Asked before the entities of a block are drawn under `blockToModel` (pushed
    // next): false when drawing them would add nothing, the same block having been
    // drawn at the same place with the same properties handed down, or the placement
    // being smaller than the drawing's block detail (a dot then stands for it).
    virtual bool drawsBlockPlacement(OdDbStub* block, const OdGeMatrix3d& blockToModel)
    {
        (void)block;
        (void)blockToModel;
        return true;
    }
    // The world size of a device pixel that block placements are resolved to: those
    // smaller may be shown as a dot (0: every placement is drawn whole). Asking makes
    // what is drawn depend on that size.
    virtual double blockDetail() { return 0.0; }
    // The world x-y area outside which block placements may be left out (invalid:
    // none are).
    virtual OdGeExtents3d blockDetailArea() { return OdGeExtents3d(); }
    // Whether the drawing has drawn as many block placements as it may: those asked
    // for after it draw nothing (it is drawn again more coarsely).
    virtual bool blockPlacementsSpent() { return false; }
    virtual void popModelTransform() = 0;
    virtual OdGeMatrix3d getModelToWorldTransform() const = 0;
    virtual OdGeMatrix3d getWorldToModelTransform() const = 0;

    // A nested drawable, drawn with the current model transform; its ByBlock
    // properties take the current ones.
    virtual void draw(const OdGiDrawable* drawable) = 0;
};

class OdGiWorldGeometry : public OdGiGeometry {
public:
    // Extents a drawable knows better than its drawing (none needed here).
    virtual void setExtents(const OdGePoint3d* newExtents) = 0;
};

class OdGiViewportGeometry : public OdGiGeometry {
public:
    // Figures given in the eye coordinates of the viewport being drawn.
    virtual void polylineEye(OdUInt32 numVertices, const OdGePoint3d* vertices) = 0;
    virtual void polygonEye(OdUInt32 numVertices, const OdGePoint3d* vertices) = 0;
};
