/*
 * Implements the leader entity's accessors, geometry operations and DWG/DXF filing. Reads assert
 * read access and writes assert write access before they change state, and vertex access is
 * bounds-checked with eInvalidIndex. The dimension style is held either as an object id or, when
 * the id is null, as a bare name. DXF filing converts between the two through the database's
 * dimension style table. DWG filing writes and reads every field in one fixed order, so the two
 * methods must change together.
 */
#include "OdDbLeader.h"

#include "DbProperty.h"
#include "EntityDxf.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"

using namespace DrawingRuntime;

DRX_DEFINE_DB_CLASS(OdDbLeader, OdDbCurve, OD_T("LEADER"))

namespace {

// Returns the name of the symbol table record that the id opens to, or an empty string when the
// object is not such a record; dxfOutFields uses it to write the style by name.
OdString recordName(const OdDbObjectId& id)
{
    OdDbObjectPtr object = id.openObject();
    const OdDbSymbolTableRecord* record = dynamic_cast<const OdDbSymbolTableRecord*>(object.get());
    return record ? record->getName() : OdString();
}

} // namespace

int OdDbLeader::numVertices() const
{
    assertReadEnabled();
    return static_cast<int>(m_vertices.size());
}

OdGePoint3d OdDbLeader::vertexAt(int index) const
{
    assertReadEnabled();
    // Valid indices run from 0 to numVertices() - 1, so with three vertices both 3 and -1 throw.
    if (index < 0 || index >= static_cast<int>(m_vertices.size()))
        throw OdError(eInvalidIndex);
    return m_vertices[static_cast<unsigned>(index)];
}

void OdDbLeader::setVertexAt(int index, const OdGePoint3d& point)
{
    // The index is checked before write access is asserted, so a bad index throws eInvalidIndex
    // whatever the open mode.
    if (index < 0 || index >= static_cast<int>(m_vertices.size()))
        throw OdError(eInvalidIndex);
    assertWriteEnabled();
    m_vertices[static_cast<unsigned>(index)] = point;
}

void OdDbLeader::appendVertex(const OdGePoint3d& point)
{
    assertWriteEnabled();
    m_vertices.push_back(point);
}

void OdDbLeader::removeLastVertex()
{
    assertWriteEnabled();
    // Removing from an empty leader throws instead of doing nothing.
    if (m_vertices.isEmpty())
        throw OdError(eInvalidIndex);
    m_vertices.removeLast();
}

bool OdDbLeader::hasArrowHead() const
{
    assertReadEnabled();
    return m_arrowHead;
}

void OdDbLeader::enableArrowHead()
{
    assertWriteEnabled();
    m_arrowHead = true;
}

void OdDbLeader::disableArrowHead()
{
    assertWriteEnabled();
    m_arrowHead = false;
}

bool OdDbLeader::isSplined() const
{
    assertReadEnabled();
    return m_splined;
}

void OdDbLeader::setToSplineLeader()
{
    assertWriteEnabled();
    m_splined = true;
}

void OdDbLeader::setToStraightLeader()
{
    assertWriteEnabled();
    m_splined = false;
}

OdGeVector3d OdDbLeader::normal() const
{
    assertReadEnabled();
    return m_normal;
}

void OdDbLeader::setNormal(const OdGeVector3d& normal)
{
    // The value stored is whatever checkedNormal returns, not the vector as passed.
    const OdGeVector3d checked = checkedNormal(normal);
    assertWriteEnabled();
    m_normal = checked;
}

OdDbObjectId OdDbLeader::dimensionStyle() const
{
    assertReadEnabled();
    return m_style;
}

// Once the id is set it decides the style: dxfOutFields writes the record's name instead of
// m_styleName whenever the id is not null.
void OdDbLeader::setDimensionStyle(const OdDbObjectId& styleId)
{
    assertWriteEnabled();
    m_style = styleId;
    m_styleName.empty();
}

OdDbObjectId OdDbLeader::annotationObjId() const
{
    assertReadEnabled();
    return m_annotation;
}

void OdDbLeader::attachAnnotation(const OdDbObjectId& annotationId)
{
    assertWriteEnabled();
    m_annotation = annotationId;
}

void OdDbLeader::detachAnnotation()
{
    assertWriteEnabled();
    m_annotation = OdDbObjectId();
}

OdResult OdDbLeader::getStartPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    // The first vertex is the start point and the last is the end point; with no vertices both
    // getters return eInvalidIndex and leave point untouched.
    if (m_vertices.isEmpty())
        return eInvalidIndex;
    point = m_vertices.first();
    return eOk;
}

OdResult OdDbLeader::getEndPoint(OdGePoint3d& point) const
{
    assertReadEnabled();
    if (m_vertices.isEmpty())
        return eInvalidIndex;
    point = m_vertices.last();
    return eOk;
}

OdResult OdDbLeader::transformBy(const OdGeMatrix3d& transform)
{
    assertWriteEnabled();
    if (!DrawingRuntime::isUsableTransform(transform))
        return eInvalidInput;
    // The normal is transformed and checked before any vertex moves, so a transform that maps it
    // to zero length returns eNotApplicable and leaves the entity unchanged.
    const OdGeVector3d normal = transform * m_normal;
    if (normal.isZeroLength())
        return eNotApplicable;
    for (OdGePoint3d& point : m_vertices)
        point.transformBy(transform);
    m_normal = normal.normal();
    // The horizontal direction follows the transform and is renormalized; if it maps to zero
    // length, the old direction is kept and the call still succeeds.
    const OdGeVector3d horizontal = transform * m_horizontal;
    if (!horizontal.isZeroLength())
        m_horizontal = horizontal.normal();
    return eOk;
}

OdResult OdDbLeader::getGeomExtents(OdGeExtents3d& extents) const
{
    assertReadEnabled();
    // An empty leader has no extents; otherwise the box spans the vertices alone, with no
    // allowance for the arrowhead or for the curve between splined vertices.
    if (m_vertices.isEmpty())
        return eInvalidExtents;
    extents = OdGeExtents3d();
    for (const OdGePoint3d& point : m_vertices)
        extents.addPoint(point);
    return eOk;
}

void OdDbLeader::dwgOutFields(OdDbDwgFiler* filer) const
{
    // Fields are written in exactly the order dwgInFields reads them back.
    OdDbEntity::dwgOutFields(filer);
    filer->wrCount(m_vertices.size());
    for (const OdGePoint3d& point : m_vertices)
        filer->wrPoint3d(point);
    filer->wrVector3d(m_normal);
    filer->wrVector3d(m_horizontal);
    filer->wrHardPointerId(m_style);
    filer->wrString(m_styleName);
    filer->wrHardPointerId(m_annotation);
    filer->wrDouble(m_textHeight);
    filer->wrDouble(m_textWidth);
    filer->wrInt16(m_creation);
    filer->wrBool(m_arrowHead);
    filer->wrBool(m_splined);
    filer->wrBool(m_hookline);
}

OdResult OdDbLeader::dwgInFields(OdDbDwgFiler* filer)
{
    const OdResult base = OdDbEntity::dwgInFields(filer);
    if (base != eOk)
        return base;
    // The count comes first and each point is pushed in turn; m_vertices is replaced only after
    // all of them have been read.
    const OdUInt32 n = filer->rdCount(24);
    OdGePoint3dArray vertices(n);
    for (OdUInt32 i = 0; i < n; ++i)
        vertices.push_back(filer->rdPoint3d());
    m_vertices = vertices;
    m_normal = filer->rdVector3d();
    m_horizontal = filer->rdVector3d();
    m_style = filer->rdHardPointerId();
    m_styleName = filer->rdString();
    m_annotation = filer->rdHardPointerId();
    m_textHeight = filer->rdDouble();
    m_textWidth = filer->rdDouble();
    m_creation = filer->rdInt16();
    m_arrowHead = filer->rdBool();
    m_splined = filer->rdBool();
    m_hookline = filer->rdBool();
    return eOk;
}

void OdDbLeader::dxfOutFields(OdDbDxfFiler* filer) const
{
    OdDbEntity::dxfOutFields(filer);
    filer->wrSubclassMarker(OD_T("AcDbLeader"));
    // With an id, the record's current name is written; with a null id, the stored name is
    // written; if the result is empty, Standard is written. For example, a style read from DXF as
    // MyStyle that was missing from the table is written back as MyStyle.
    const OdString style = m_style.isNull() ? m_styleName : recordName(m_style);
    filer->wrString(3, style.isEmpty() ? OdString(OD_T("Standard")) : style);
    filer->wrInt16(71, m_arrowHead ? 1 : 0);
    filer->wrInt16(72, m_splined ? 1 : 0);
    filer->wrInt16(73, m_creation);
    filer->wrInt16(74, 1);
    filer->wrInt16(75, m_hookline ? 1 : 0);
    filer->wrDouble(40, m_textHeight);
    filer->wrDouble(41, m_textWidth);
    filer->wrInt16(76, static_cast<OdInt16>(m_vertices.size()));
    for (const OdGePoint3d& point : m_vertices)
        filer->wrPoint3d(10, point);
    // The annotation reference is written only when one is attached; on reading, m_annotation
    // keeps its old value when group 340 is absent.
    if (!m_annotation.isNull())
        filer->wrObjectId(340, m_annotation);
    filer->wrVector3d(210, m_normal);
    filer->wrVector3d(211, m_horizontal);
}

OdResult OdDbLeader::dxfInFields(OdDbDxfFiler* filer)
{
    const OdResult base = OdDbEntity::dxfInFields(filer);
    if (base != eOk)
        return base;
    // Points are collected locally, so a non-finite vertex leaves m_vertices as it was, although
    // fields read earlier in the same call have already been assigned.
    OdGePoint3dArray vertices;
    bool finite = true;
    OdDbDatabase* db = filer->database();
    readRest(filer, [&](int code) {
        switch (code) {
        case 3: {
            m_styleName = filer->rdString();
            // The name is looked up in the database's dimension style table; with no database, no
            // table or no matching record, the id becomes null and the name is kept, so
            // dxfOutFields can still write it.
            OdDbObjectPtr object = db ? db->getDimStyleTableId().openObject() : OdDbObjectPtr();
            const OdDbSymbolTable* table = dynamic_cast<const OdDbSymbolTable*>(object.get());
            m_style = table ? table->getAt(m_styleName) : OdDbObjectId();
            if (!m_style.isNull())
                m_styleName.empty();
            break;
        }
        case 71: m_arrowHead = filer->rdInt16() != 0; break;
        case 72: m_splined = filer->rdInt16() != 0; break;
        case 73: m_creation = filer->rdInt16(); break;
        case 75: m_hookline = filer->rdInt16() != 0; break;
        case 40: m_textHeight = filer->rdDouble(); break;
        case 41: m_textWidth = filer->rdDouble(); break;
        case 10: {
            const OdGePoint3d point = filer->rdPoint3d();
            finite = finite && isFinite(point);
            vertices.push_back(point);
            break;
        }
        case 340: m_annotation = filer->rdObjectId(); break;
        case 210: m_normal = fileNormal(filer->rdPoint3d()); break;
        case 211: {
            // A zero or non-finite horizontal direction is ignored and the previous one is kept; a
            // usable one is stored normalized, so (2,0,0) becomes (1,0,0).
            const OdGeVector3d horizontal = asVector(filer->rdPoint3d());
            if (!horizontal.isZeroLength() && isFinite(asPoint(horizontal)))
                m_horizontal = horizontal.normal();
            break;
        }
        default: break;
        }
    });
    if (!finite)
        return eInvalidInput;
    m_vertices = vertices;
    return eOk;
}
