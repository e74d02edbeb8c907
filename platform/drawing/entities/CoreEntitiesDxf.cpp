// The exchange-format parts of the entities of the runtime's core: lines, points,
// lightweight polylines and the old-style 2D polylines with their vertices.

#include "EntityDxf.h"
#include "OdDb2dPolyline.h"
#include "OdDbLine.h"
#include "OdDbPoint.h"
#include "OdDbPolyline.h"

#include <algorithm>

using namespace DrawingRuntime;

// Base entity fields go first, then the subclass marker, then the line's codes: 10 and 11 for the
// ends, 39 thickness, 210 normal, the same codes dxfInFields reads back.
void OdDbLine::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbLine"));
    filer->wrDoubleOpt(39, m_thickness);
    filer->wrPoint3d(10, m_start);
    filer->wrPoint3d(11, m_end);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
}

OdResult OdDbLine::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    // readRest calls the lambda with each code it meets; the lambda reads that code's value, and
    // codes not listed are ignored here.
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: m_start = filer->rdPoint3d(); break;
        case 11: m_end = filer->rdPoint3d(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        default: break;
        }
    });
    // Only the end points are checked; a NaN or infinite coordinate makes the read answer
    // eInvalidInput.
    return isFinite(m_start) && isFinite(m_end) ? eOk : eInvalidInput;
}

void OdDbPoint::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbPoint"));
    filer->wrPoint3d(10, m_position);
    filer->wrDoubleOpt(39, m_thickness);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
    if (m_ecsRotation != 0.0)
        filer->wrAngle(50, m_ecsRotation);
}

OdResult OdDbPoint::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: m_position = filer->rdPoint3d(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 50: m_ecsRotation = filer->rdAngle(); break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        default: break;
        }
    });
    return isFinite(m_position) ? eOk : eInvalidInput;
}

void OdDbPolyline::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbPolyline"));
    // The count comes before the vertices; dxfInFields uses it only to reserve room.
    filer->wrInt32(90, static_cast<OdInt32>(m_vertices.size()));
    filer->wrInt16(70, m_closed ? 1 : 0);
    filer->wrDoubleOpt(43, m_constantWidth);
    filer->wrDoubleOpt(38, m_elevation);
    filer->wrDoubleOpt(39, m_thickness);
    // With a constant width set, vertices carry no 40 and 41; otherwise a vertex gets both only
    // when either is non-zero, and dxfInFields gives width-less vertices the constant width back.
    const bool constant = m_constantWidth != 0.0;
    for (const Vertex& vertex : m_vertices) {
        filer->wrPoint2d(10, vertex.point);
        if (!constant && (vertex.startWidth != 0.0 || vertex.endWidth != 0.0)) {
            filer->wrDouble(40, vertex.startWidth);
            filer->wrDouble(41, vertex.endWidth);
        }
        filer->wrDoubleOpt(42, vertex.bulge);
    }
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
}

OdResult OdDbPolyline::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    // Vertices gather in a local vector and replace m_vertices only when every vertex read is
    // finite, so a failed read keeps the old vertices.
    std::vector<Vertex> vertices;
    bool widthsGiven = false;
    OdResult result = eOk;
    readRest(filer, [&](int code) {
        switch (code) {
        case 70: m_closed = (filer->rdInt16() & 1) != 0; break;
        case 90: {
            // The count the file gives saves regrowing the vertices; a count beyond
            // what any polyline has is not taken on trust.
            const OdInt32 count = filer->rdInt32();
            // Room is reserved only before the first vertex and for at most 65,536: a count of
            // 1,000,000 reserves 65,536 and further vertices grow the vector; a zero or negative
            // count reserves nothing.
            if (count > 0 && vertices.empty())
                vertices.reserve(static_cast<std::size_t>(std::min<OdInt32>(count, 1 << 16)));
            break;
        }
        case 43: m_constantWidth = filer->rdDouble(); break;
        case 38: m_elevation = filer->rdDouble(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        case 10: {
            // Only x and y are kept; the polyline's height comes from code 38.
            const OdGePoint3d p = filer->rdPoint3d();
            // A non-finite vertex marks the read failed, but reading goes on to the end of the
            // entity; the result is checked after readRest.
            if (!isFinite(p))
                result = eInvalidInput;
            vertices.push_back(Vertex{OdGePoint2d(p.x, p.y), 0.0, 0.0, 0.0});
            break;
        }
        case 40: case 41: case 42: {
            // Vertex values follow their vertex; before the first one they mean nothing.
            const double value = filer->rdDouble();
            if (vertices.empty())
                break;
            // Only codes 40 and 41 count as widths given; a bulge alone does not stop the constant
            // width being spread below.
            widthsGiven = widthsGiven || code != 42;
            (code == 40 ? vertices.back().startWidth : code == 41 ? vertices.back().endWidth : vertices.back().bulge) =
                value;
            break;
        }
        default: break;
        }
    });
    if (result != eOk)
        return result;
    // Example: a code 43 of 0.5 and no 40 or 41 anywhere gives each vertex start and end widths of
    // 0.5; a single 40 on any vertex leaves every vertex as read.
    if (!widthsGiven && m_constantWidth != 0.0) {
        for (Vertex& vertex : vertices)
            vertex.startWidth = vertex.endWidth = m_constantWidth;
    }
    // What the vertices hold stays as long as the polyline: no spare room.
    if (vertices.capacity() > vertices.size())
        vertices.shrink_to_fit();
    // Capacity can exceed what was read, as when the count says 100 and 3 vertices follow; after
    // the shrink the swap hands the vertices over and the old ones go with the local vector.
    m_vertices.swap(vertices);
    return eOk;
}

void OdDb2dVertex::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbVertex"));
    filer->wrSubclassMarker(OD_T("AcDb2dVertex"));
    filer->wrPoint3d(10, m_position);
    filer->wrDoubleOpt(40, m_startWidth);
    filer->wrDoubleOpt(41, m_endWidth);
    filer->wrDoubleOpt(42, m_bulge);
    // Vertex types map to flag bits 1, 8 and 16, or 0 for a plain vertex.
    OdInt16 flags = 0;
    if (m_type == OdDb::k2dCurveFitVertex)
        flags = 1;
    else if (m_type == OdDb::k2dSplineFitVertex)
        flags = 8;
    else if (m_type == OdDb::k2dSplineCtlVertex)
        flags = 16;
    filer->wrInt16(70, flags);
}

OdResult OdDb2dVertex::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    readRest(filer, [&](int code) {
        switch (code) {
        case 10: m_position = filer->rdPoint3d(); break;
        case 40: m_startWidth = filer->rdDouble(); break;
        case 41: m_endWidth = filer->rdDouble(); break;
        case 42: m_bulge = filer->rdDouble(); break;
        case 70: {
            const OdInt16 flags = filer->rdInt16();
            // Bits are tested from 16 down, so flags of 24 read as a spline control vertex and 9
            // as a spline fit vertex.
            m_type = (flags & 16) ? OdDb::k2dSplineCtlVertex
                     : (flags & 8) ? OdDb::k2dSplineFitVertex
                     : (flags & 1) ? OdDb::k2dCurveFitVertex
                                   : OdDb::k2dVertex;
            break;
        }
        default: break;
        }
    });
    return isFinite(m_position) ? eOk : eInvalidInput;
}

void OdDb2dPolyline::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDb2dPolyline"));
    // Code 66 is written as 1 for every 2D polyline; the elevation travels as the z of code 10,
    // with x and y zero.
    filer->wrInt16(66, 1);
    filer->wrPoint3d(10, OdGePoint3d(0.0, 0.0, m_elevation));
    filer->wrDoubleOpt(39, m_thickness);
    // Bit 1 marks closed, 2 a fit curve, 4 either spline type and 128 linetype generation; code 75
    // then tells quadratic (5) from cubic (6).
    OdInt16 flags = m_closed ? 1 : 0;
    if (m_type == OdDb::k2dFitCurvePoly)
        flags |= 2;
    else if (m_type != OdDb::k2dSimplePoly)
        flags |= 4;
    if (m_linetypeGeneration)
        flags |= 128;
    filer->wrInt16(70, flags);
    filer->wrDoubleOpt(40, m_defaultStartWidth);
    filer->wrDoubleOpt(41, m_defaultEndWidth);
    if (m_type == OdDb::k2dQuadSplinePoly)
        filer->wrInt16(75, 5);
    else if (m_type == OdDb::k2dCubicSplinePoly)
        filer->wrInt16(75, 6);
    filer->wrVector3dOpt(210, m_normal, OdGeVector3d::kZAxis);
}

OdResult OdDb2dPolyline::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    OdInt16 flags = 0;
    OdInt16 curve = 0;
    readRest(filer, [&](int code) {
        switch (code) {
        // Elevation comes from the z of code 10 or from code 30, whichever comes later.
        case 10: m_elevation = filer->rdPoint3d().z; break;
        case 30: m_elevation = filer->rdDouble(); break;
        case 39: m_thickness = filer->rdDouble(); break;
        case 70: flags = filer->rdInt16(); break;
        case 40: m_defaultStartWidth = filer->rdDouble(); break;
        case 41: m_defaultEndWidth = filer->rdDouble(); break;
        case 75: curve = filer->rdInt16(); break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        default: break;
        }
    });
    m_closed = (flags & 1) != 0;
    m_linetypeGeneration = (flags & 128) != 0;
    // Bit 2 wins over bit 4, so flags 6 read as a fit curve; with bit 4, any code 75 other than 5,
    // or none, gives a cubic spline, so flags 5 without 75 read as a closed cubic spline.
    m_type = (flags & 2) ? OdDb::k2dFitCurvePoly
             : (flags & 4) ? (curve == 5 ? OdDb::k2dQuadSplinePoly : OdDb::k2dCubicSplinePoly)
                           : OdDb::k2dSimplePoly;
    // Only the elevation is checked for a finite value.
    return isFinite(m_elevation) ? eOk : eInvalidInput;
}
