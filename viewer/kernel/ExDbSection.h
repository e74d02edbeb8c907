#pragma once

// A cross-section profile: a base point (an OdDbPoint) that is the profile's
// origin, the closed 2D polylines of its boundary and its calculation edges. The
// section holds plain ids; it neither owns nor keeps alive what they name.
//
// Calculation edges are counted by index among the *valid* ones: entries that open
// as ExDbSectionCalLine and whose polyline opens as OdDb2dPolyline. Null or erased
// entries, and an edge without a polyline, end the query with the open's error.

#include "ExDbObject.h"
#include "OdDb2dPolyline.h"
#include "OdGePoint3d.h"

#include <vector>

class ExDbSection : public ExDbObject {
    EX_DECLARE_MEMBERS(ExDbSection)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbSection();
    ~ExDbSection() override;

    OdDbObjectId getBase() const { return m_base; }
    void SetBase(const OdDbObjectId& baseId) { m_base = baseId; }
    std::vector<OdDbObjectId>& getBoundary() { return m_boundary; }
    std::vector<OdDbObjectId>& getCalEdge() { return m_calEdges; }

    int getCalEdgeCount() const;
    // The i-th entry that opens as a calculation edge, valid or not; null past the end.
    OdDbObjectId getCalEdgeId(int index) const;
    // Segments of the i-th valid edge: n - 1 for n vertices open, n closed; 0 when
    // there is no such edge.
    int getCalEdgeSubCount(int index) const;
    // Segment j of the i-th valid edge, relative to the base point. Past the last
    // segment the points keep what the walk left (see the source); false only when
    // there is no such edge. Throws OdError_NotThatKindOfClass when the base is no
    // OdDbPoint.
    bool getCalEdgePos(int index, int segment, OdGePoint3d& first, OdGePoint3d& second) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdDb2dPolylinePtr validEdge(int index) const;

    OdDbObjectId m_base;
    std::vector<OdDbObjectId> m_boundary;
    std::vector<OdDbObjectId> m_calEdges;
};

using ExDbSectionPtr = OdSmartPtr<ExDbSection>;

namespace ExSection {
// The positions of a polyline's 2D vertices in order, erased ones and other
// entities left out.
std::vector<OdGePoint3d> vertexPositions(const OdDb2dPolyline* polyline);
}
