// Object snap points of the entities that are not curves: points (node), texts,
// multi-line texts and block references (insertion point), solids, traces and
// faces (their edges).

#include "OdDbBlockReference.h"
#include "OdDbFace.h"
#include "OdDbMText.h"
#include "OdDbPoint.h"
#include "OdDbQuadrilateral.h"
#include "OdDbText.h"
#include "OsnapGeometry.h"

#include <vector>

using DrawingRuntime::SnapRequest;

namespace {

// A closed outline: its distinct corners are the ends, its edges give the rest.
// Edges listed in visible are drawn; the others give no points but their corners.
void snapOutline(SnapRequest& request, const std::vector<OdGePoint3d>& corners, const std::vector<bool>& visible)
{
    const std::size_t count = corners.size();
    if (request.mode() == OdDb::kOsModeEnd) {
        std::vector<OdGePoint3d> distinct;
        for (const OdGePoint3d& corner : corners) {
            bool seen = false;
            for (const OdGePoint3d& other : distinct)
                seen = seen || other.isEqualTo(corner);
            if (!seen)
                distinct.push_back(corner);
        }
        for (const OdGePoint3d& corner : distinct)
            request.add(corner);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const OdGePoint3d& a = corners[i];
        const OdGePoint3d& b = corners[(i + 1) % count];
        // The edge that closes a triangle drawn with four corners has no length.
        if (visible[i] && !a.isEqualTo(b))
            DrawingRuntime::snapSegment(request, a, b, false);
    }
}

} // namespace

OdResult OdDbPoint::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                      const OdGeMatrix3d&, OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    if (mode == OdDb::kOsModeNode)
        snapPoints.append(m_position);
    return eOk;
}

OdResult OdDbText::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                     const OdGeMatrix3d&, OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    // The point the text is justified at: its position when it is left-aligned on
    // the baseline or fitted between two points, else the alignment point.
    if (mode == OdDb::kOsModeIns) {
        const bool byPosition = isDefaultAlignment() || m_horizontal == OdDb::kTextAlign
                                || m_horizontal == OdDb::kTextFit;
        snapPoints.append(byPosition ? m_position : m_alignment);
    }
    return eOk;
}

OdResult OdDbMText::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d&, const OdGePoint3d&,
                                      const OdGeMatrix3d&, OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    // The location is the point the attachment aligns the text to.
    if (mode == OdDb::kOsModeIns)
        snapPoints.append(m_location);
    return eOk;
}

OdResult OdDbBlockReference::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d&,
                                               const OdGePoint3d&, const OdGeMatrix3d&,
                                               OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    if (mode == OdDb::kOsModeIns)
        snapPoints.append(m_position);
    return eOk;
}

OdResult OdDbQuadrilateral::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d& pickPoint,
                                              const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                              OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    // The outline runs through the corners in the order 0, 1, 3, 2.
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    snapOutline(request, {m_points[0], m_points[1], m_points[3], m_points[2]}, {true, true, true, true});
    return eOk;
}

OdResult OdDbFace::subGetOsnapPoints(OdDb::OsnapMode mode, OdGsMarker, const OdGePoint3d& pickPoint,
                                     const OdGePoint3d& lastPoint, const OdGeMatrix3d& worldToEye,
                                     OdGePoint3dArray& snapPoints) const
{
    assertReadEnabled();
    if (!DrawingRuntime::isSnapMode(mode))
        return eInvalidInput;
    std::vector<bool> visible;
    for (OdUInt16 i = 0; i < 4; ++i)
        visible.push_back((m_invisibleEdges & (1 << i)) == 0);
    SnapRequest request(mode, pickPoint, lastPoint, worldToEye, snapPoints);
    snapOutline(request, {m_points[0], m_points[1], m_points[2], m_points[3]}, visible);
    return eOk;
}
