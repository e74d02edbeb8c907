// The document's markup handlers, kept with the markup code.

#include "SketvonDoc.h"

#include "OdDbEllipse.h"
#include "OdDbLayout.h"
#include "OdDbPolyline.h"
#include "OdDbText.h"
#include "SketvonApp.h"
#include "StringConvert.h"

#include <cmath>
#include <cstdlib>

void CSketvonDoc::OnMarkupNew()
{
    m_markupEditing = true;
}

void CSketvonDoc::OnMarkupSave()
{
    m_markupEditing = false;
}

void CSketvonDoc::OnMarkupCancel()
{
    m_markupEditing = false;
}

void CSketvonDoc::ShowMarkup(CMarkup*, bool)
{
}

bool CSketvonDoc::DeleteMarkup(CMarkup*)
{
    return false;
}

bool CSketvonDoc::RequestViewToken(CSketvonDoc*)
{
    return false;
}

bool CSketvonDoc::RequestMarkupList()
{
    return false;
}

bool CSketvonDoc::ParseMarkupList(const QString&)
{
    return false;
}

bool CSketvonDoc::RequestMarkupScreenshots()
{
    return false;
}

void CSketvonDoc::UpdateZoomLevel(double scale, bool reset)
{
    // A scale that is no size would divide by nothing or count without end.
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    if (reset) {
        m_zoom.base = scale;
        m_zoom.level = 1;
        m_zoom.scale = 1.0;
        return;
    }
    if (!std::isfinite(m_zoom.base) || m_zoom.base <= 0.0)
        return;
    const double zoom = scale / m_zoom.base;
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return;
    int level = 1;
    for (double power = 2.0; !(power > zoom) && std::isfinite(power); power *= 2.0)
        ++level;
    m_zoom.scale = zoom;
    m_zoom.level = level;
}

CString CSketvonDoc::AnsiToWide(const std::string& text)
{
    CString wide = StdStringToCString(text);
    if (wide.startsWith(QChar(0xFEFF)))
        wide.remove(0, 1);
    return wide;
}

namespace {

// The entity class each shape type draws with.
bool entityFitsShape(int shapeType, const OdDbEntity* entity)
{
    switch (shapeType) {
    case 0:
    case 1:
    case 3: return OdDbPolyline::cast(entity).get() != nullptr;
    case 2: return OdDbEllipse::cast(entity).get() != nullptr;
    case 5: return OdDbText::cast(entity).get() != nullptr;
    case 4:
    case 6: return entity != nullptr;
    default: return false;
    }
}

} // namespace

void CSketvonDoc::AddAnnotation(int shapeType, const OdDbObjectId& entityId, const std::vector<CloudArc>* arcs)
{
    CAnnotation annotation;
    annotation.shapeType = shapeType;
    OdDbEntityPtr entity = OdDbEntity::cast(entityId.openObject(OdDb::kForRead).get());
    if (!entityFitsShape(shapeType, entity.get()))
        return;
    OdGeExtents3d extents;
    // A shape without geometry has nothing to show and no place to be shown at.
    if (entity->getGeomExtents(extents) != eOk || !extents.isValidExtents())
        return;
    const OdGePoint3d& low = extents.minPoint();
    const OdGePoint3d& high = extents.maxPoint();
    int lowX = 0, lowY = 0, highX = 0, highY = 0, centreX = 0, centreY = 0;
    DrawingToMarkupPoint(low, lowX, lowY);
    DrawingToMarkupPoint(high, highX, highY);
    DrawingToMarkupPoint(OdGePoint3d((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.0), centreX, centreY);

    if (shapeType == 0) {
        const double length = std::hypot(double(highX - lowX), double(highY - lowY));
        annotation.size = {length - 12.0, 12.0};
        annotation.defaultSize = {length, 12.0};
        OdDbPolylinePtr arrow = OdDbPolyline::cast(entity.get());
        if (arrow->numVerts() >= 2) {
            OdGePoint2d start, next;
            arrow->getPointAt(0, start);
            arrow->getPointAt(1, next);
            annotation.rotation = -std::atan2(next.y - start.y, next.x - start.x);
        }
    } else {
        annotation.size = {double(std::abs(highX - lowX)), double(std::abs(highY - lowY))};
        annotation.defaultSize = annotation.size;
        annotation.rotation = 0.0;
        annotation.positionX = centreX;
        annotation.positionY = centreY;
        annotation.positionZ = 0;
    }
    annotation.worldPosition = {centreX, centreY};
    annotation.originSize = {0.0, 0.0};
    if ((shapeType == 4 || shapeType == 6) && arcs && !arcs->empty()) {
        const auto markupPoint = [this](const OdGePoint2d& point) {
            CMarkupPoint result;
            DrawingToMarkupPoint(OdGePoint3d(point.x, point.y, 0.0), result.x, result.y);
            return result;
        };
        std::vector<CMarkupPoint> points;
        points.reserve(arcs->size() * 2 + 1);
        for (const CloudArc& arc : *arcs) {
            points.push_back(markupPoint(arc.start));
            points.push_back(markupPoint(arc.apex));
        }
        points.push_back(markupPoint(arcs->front().start));
        annotation.AddShapePoints(points);
    }
    if (shapeType == 5)
        annotation.text = CStringToStdString(OdStringToCString(OdDbText::cast(entity.get())->textString()));
    annotation.style.strokeWidth = 3;
    annotation.style.strokeColor = "#FF0000";
    annotation.style.strokeOpacity = 1;
    annotation.style.fillColor = "#FF0000";
    annotation.style.fillOpacity = 0;
    annotation.style.fontFamily = "Arial";
    annotation.style.fontSize = 16;
    annotation.entity = entityId;
    m_currentMarkup.GetXData().AddAnnotation(annotation);
}

CString CSketvonDoc::GetCurrentLayoutName() const
{
    if (m_database.isNull())
        return CString();
    OdDbLayoutPtr layout = OdDbLayout::cast(m_database->currentLayoutId().openObject(OdDb::kForRead).get());
    if (layout.isNull())
        return CString();
    return OdStringToCString(layout->getLayoutName()).toLower();
}

CString CSketvonDoc::GetCurrentViewId() const
{
    CSketvonApp* app = CSketvonApp::instance();
    if (!app)
        return CString();
    return app->GetLaunchInfo()->viewIdByName.value(GetCurrentLayoutName());
}
