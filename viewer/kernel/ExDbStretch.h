#pragma once

// A member swept along a straight path: the profile (its section's boundary, or the
// stretch's own profile points while it links no valid section) is placed across
// the path at the start and joined to the same profile at the end.
//
// Frame: Y = up normalised, D = end - start normalised, X = Y x D, Y' = D x X; a
// profile point (x, y, z) goes to start + x X + y Y' + z D. A path of no length, or
// one along the up vector, has no such frame: it then draws nothing and places
// points along the world axes at the start.

#include "ExRxMembers.h"
#include "OdDbEntity.h"
#include "OdGeArrays.h"
#include "OdGeMatrix3d.h"

class ExDbStretch : public OdDbEntity {
    EX_DECLARE_MEMBERS(ExDbStretch)

public:
    static const OdInt16 lastKnownVersion = 1;

    ExDbStretch();
    ~ExDbStretch() override;

    OdGePoint3d start() const;
    void setStart(const OdGePoint3d& point);
    OdGePoint3d end() const;
    void setEnd(const OdGePoint3d& point);
    OdGeVector3d yAxis() const { return m_up; }
    void setYAxis(const OdGeVector3d& up) { m_up = up; }
    OdGePoint3dArray& section() { return m_points; }
    void setSection(OdGePoint3dArray points) { m_points = points; }
    OdDbObjectId sectionId() const { return m_sectionId; }
    // Links the section; the stretch counts as linked from now on, even to a null id.
    void setSectionId(const OdDbObjectId& id)
    {
        m_sectionId = id;
        m_hasSection = true;
    }

    // placement receives the profile-to-path matrix whole; of translation only the
    // translation part (by end - start) is set.
    void getMatrix(OdGeMatrix3d& placement, OdGeMatrix3d& translation) const;
    void getRealPos(const OdGePoint3d& profilePoint, OdGePoint3d& atStart, OdGePoint3d& atEnd) const;
    // The calculation-edge segments of the linked section, all edges together. The
    // section id must open as an ExDbSection (the open's error, or
    // OdError_NotThatKindOfClass).
    int getCalEdgeCount() const;
    // Segment i: its length and its midpoint placed at both ends of the path; the
    // outputs stay untouched when there is no segment i.
    void getCalEdge(int index, double& length, OdGePoint3d& atStart, OdGePoint3d& atEnd) const;

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;
    virtual void buildMesh(OdGiWorldDraw* worldDraw) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

    // The most profile points the DWG and DXF forms hold (their count is 16 bits).
    static const int kMaxFiledPoints = 32767;

private:
    // False for a degenerate path; the placement is then the world axes at start.
    bool frame(OdGeMatrix3d& placement) const;
    void addMesh(OdGiWorldDraw* worldDraw, const OdGeMatrix3d& placement, const OdGePoint3dArray& points) const;
    void checkFiledCount() const;

    OdGePoint3dArray m_points;
    OdGePoint3d m_start;
    OdGePoint3d m_end;
    OdGeVector3d m_up{0.0, 1.0, 0.0};
    OdDbObjectId m_sectionId;
    bool m_hasSection = false;
};

using ExDbStretchPtr = OdSmartPtr<ExDbStretch>;
