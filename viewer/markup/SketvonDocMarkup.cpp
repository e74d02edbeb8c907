// The document's markup handlers, kept with the markup code.

#include "SketvonDoc.h"

#include "OdDbEllipse.h"
#include "OdDbLayout.h"
#include "OdDbPolyline.h"
#include "OdDbText.h"
#include "CallBack.h"
#include "SketvonApp.h"
#include "SketvonCommands.h"
#include "StringConvert.h"
#include "ViewRequests.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Returns the launch info from the application object, or null when there is none. Each request
// method below that needs it returns false without it.
CLaunchInfo* launchInfo()
{
    CSketvonApp* app = CSketvonApp::instance();
    return app ? app->GetLaunchInfo() : nullptr;
}

// At 10 markups per page and at most 1000 pages, a list fetch brings no more than 10000 markups.
const int kMarkupPageSize = 10;
const int kMarkupPageLimit = 1000;

} // namespace

// Runs one prepared exchange. On failure, the message goes out through the output signal and false
// is returned. A null callback is refused without any output.
bool CSketvonDoc::RunRequest(CCallBack* callBack)
{
    if (!callBack)
        return false;
    QString failure;
    if (RunCallBackExchange(*callBack, failure))
        return true;
    emit output(failure);
    return false;
}

bool CSketvonDoc::RequestViewToken()
{
    CLaunchInfo* launch = launchInfo();
    if (!launch)
        return false;
    // The token exchange is done by ViewRequests using the configured hosts. Its requests pass
    // through RunRequest, so their failures are reported the same way, and its progress lines go
    // to output.
    return ViewRequests::run(
        *launch, ViewRequests::Hosts::configured(), [this](CCallBack& callBack) { return RunRequest(&callBack); },
        [this](const QString& line) { emit output(line); });
}

bool CSketvonDoc::RequestMarkupList()
{
    CLaunchInfo* launch = launchInfo();
    if (!launch)
        return false;
    // Pages until they have brought the "total" the service announces, or one brings
    // none; the bound keeps a service that always announces more from holding us.
    int brought = 0;
    for (int page = 1; page <= kMarkupPageLimit; ++page) {
        // Each page gets a new callback, so no reply data carries over from the page before.
        CGetMarkupCallBack callBack(Frame::MessagePort::Handle(), this);
        MarkupRequests::prepareListPage(callBack, *launch, page, kMarkupPageSize);
        if (!RunRequest(&callBack))
            return false;
        // A reply that came back but did not parse as a list fails the whole fetch, and the
        // message names the URL path.
        if (!callBack.parsed()) {
            emit output(QUrl(callBack.GetUrl()).path() + QStringLiteral(": the answer is no markup list"));
            return false;
        }
        if (callBack.pageCount() == 0)
            break;
        brought += callBack.pageCount();
        // For example, with a total of 23 and pages of 10, the pages bring 10, 10 and 3; after
        // page 3, brought is 23 and the loop stops. A total of 0 stops after the first page.
        if (brought >= callBack.total())
            break;
    }
    return true;
}

bool CSketvonDoc::ParseMarkupList(const QString& reply)
{
    // The reply is converted to a std::string, and the markup list's JSON reader decides the
    // result.
    return m_markupList.ReadJson(CStringToStdString(reply), this);
}

bool CSketvonDoc::RequestMarkupScreenshots()
{
    CLaunchInfo* launch = launchInfo();
    std::list<CMarkup>& markups = m_markupList.GetMarkups();
    if (!launch || markups.empty())
        return false;
    // The ids first: a handler may not change the list, but the loop need not rely on it.
    std::vector<std::string> ids;
    for (const CMarkup& markup : markups)
        ids.push_back(markup.markupId);
    bool result = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        CGetMarkupPicCallBack callBack(Frame::MessagePort::Handle(), this);
        // The final flag is true only for the last id; with three ids, that is i = 2.
        MarkupRequests::prepareScreenshot(callBack, *launch, StdStringToCString(ids[i]), i + 1 == ids.size());
        // The loop stops at the first failed request. True comes back only when every screenshot
        // request succeeded.
        result = RunRequest(&callBack);
        if (!result)
            break;
    }
    return result;
}

bool CSketvonDoc::PostMarkup()
{
    CLaunchInfo* launch = launchInfo();
    if (!launch)
        return false;
    CAddMarkupCallBack callBack(Frame::MessagePort::Handle(), this);
    // This is a POST to the markups URL with path "/", carrying a JSON body and the launch token
    // as a Bearer credential.
    callBack.SetType(CCallBack::Post);
    callBack.SetUrl(MarkupRequests::markupsUrl(*launch, QStringLiteral("/")));
    CHttpClientT* client = callBack.GetHttpClient();
    client->SetUseUtf8(true);
    client->SetHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    client->SetHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + launch->token);

    const std::vector<unsigned char>& shot = m_currentMarkup.screenshot;
    Json::Value body(Json::objectValue);
    body["fileId"] = CStringToStdString(launch->fileId);
    body["rev"] = CStringToStdString(launch->rev());
    // Name, description and xdata pass through AnsiToUtf8; the other fields are taken as they are.
    body["name"] = AnsiToUtf8(CStringToStdString(launch->name));
    body["version"] = CStringToStdString(launch->version);
    body["description"] = AnsiToUtf8(m_currentMarkup.description);
    body["screenshotName"] = CStringToStdString(launch->screenshotName);
    body["screenshotType"] = CStringToStdString(launch->screenshotType);
    body["subjectType"] = CStringToStdString(launch->subjectType);
    body["xdata"] = AnsiToUtf8(m_currentMarkup.GetXData().ToJsonString(this));
    // The screenshot bytes are sent as Base64. An empty screenshot passes a null pointer and a
    // length of 0.
    body["base64"] = CStringToStdString(
        OdStringToCString(Base64Encode(shot.empty() ? nullptr : shot.data(), static_cast<int>(shot.size()))));
    Json::StreamWriterBuilder builder;
    builder["commentStyle"] = "All";
    // With empty indentation, the object is written without line breaks. The appended newline, and
    // any CR or LF left in the text, are then removed, so the body goes out as one line.
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, body) + "\n";
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }), text.end());
    // The body goes out as a single pre-encoded parameter with an empty name.
    client->AddParam(AnsiToWide(text), QString(), CHttpClientT::ParamEncoded);

    if (!RunRequest(&callBack))
        return false;
    // The list's copy of this markup needs the id the service gave it, or its delete
    // would name another markup or none.
    if (!callBack.markupId().empty())
        m_currentMarkup.markupId = callBack.markupId();
    return true;
}

bool CSketvonDoc::RequestDeleteMarkup(const std::string& markupId)
{
    CLaunchInfo* launch = launchInfo();
    if (!launch)
        return false;
    CDelelteMarkupCallBack callBack(Frame::MessagePort::Handle(), this);
    MarkupRequests::prepareDelete(callBack, *launch, StdStringToCString(markupId));
    return RunRequest(&callBack);
}

void CSketvonDoc::UpdateZoomLevel(double scale, bool reset)
{
    // A scale that is no size would divide by nothing or count without end.
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    // A reset stores this scale as the base that later scales are measured against. It also sets
    // level 1 and ratio 1.
    if (reset) {
        m_zoom.base = scale;
        m_zoom.level = 1;
        m_zoom.scale = 1.0;
        return;
    }
    if (!std::isfinite(m_zoom.base) || m_zoom.base <= 0.0)
        return;
    // The ratio of the new scale to the base decides the level.
    const double zoom = scale / m_zoom.base;
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return;
    // Tracing the loop: ratio 0.5 gives level 1, ratio 1 gives level 2, and ratio 3 gives level 3
    // (powers 1 and 2 count, 4 stops). The isfinite test ends the doubling if power overflows.
    int level = 1;
    // The smallest n with 2^n above the ratio gives level n + 1.
    for (double power = 1.0; !(power > zoom) && std::isfinite(power); power *= 2.0)
        ++level;
    m_zoom.scale = zoom;
    m_zoom.level = level;
}

CString CSketvonDoc::AnsiToWide(const std::string& text)
{
    CString wide = StdStringToCString(text);
    // A leading byte-order mark, U+FEFF, is dropped so it does not become the first character of
    // the value.
    if (wide.startsWith(QChar(0xFEFF)))
        wide.remove(0, 1);
    return wide;
}

namespace {

// The entity class each shape type draws with.
bool entityFitsShape(int shapeType, const OdDbEntity* entity)
{
    // Types 4 and 6 accept any non-null entity. An unknown type, or a null entity, fails, so
    // AddAnnotation records nothing.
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
    // The entity is opened only for reading. A null or mismatched entity ends the call before any
    // annotation is stored.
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
    // Both corners of the extents are converted to markup coordinates, and so is their midpoint,
    // taken in drawing space at z 0.
    DrawingToMarkupPoint(low, lowX, lowY);
    DrawingToMarkupPoint(high, highX, highY);
    DrawingToMarkupPoint(OdGePoint3d((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.0), centreX, centreY);

    if (shapeType == 0) {
        // For an arrow, the length of the extents diagonal in markup units gives the sizes.
        // Corners (0,0) and (30,40) give length 50, so the size is 38 by 12 and the default size
        // is 50 by 12.
        const double length = std::hypot(double(highX - lowX), double(highY - lowY));
        annotation.size = {length - 12.0, 12.0};
        annotation.defaultSize = {length, 12.0};
        OdDbPolylinePtr arrow = OdDbPolyline::cast(entity.get());
        // Arrows set no positionX/Y, only the worldPosition below. With fewer than two vertices,
        // the rotation stays as CAnnotation sets it.
        if (arrow->numVerts() >= 2) {
            OdGePoint2d start, next;
            arrow->getPointAt(0, start);
            arrow->getPointAt(1, next);
            // The rotation is the negated angle of the first segment, from vertex 0 toward vertex
            // 1. A segment pointing straight up in drawing space gives -π/2.
            annotation.rotation = -std::atan2(next.y - start.y, next.x - start.x);
        }
    } else {
        // Other shapes take the absolute width and height, so the order of the corners after
        // conversion does not matter.
        annotation.size = {double(std::abs(highX - lowX)), double(std::abs(highY - lowY))};
        annotation.defaultSize = annotation.size;
        annotation.rotation = 0.0;
        annotation.positionX = centreX;
        annotation.positionY = centreY;
        annotation.positionZ = 0;
    }
    annotation.worldPosition = {centreX, centreY};
    annotation.originSize = {0.0, 0.0};
    // Cloud shapes store their outline as points: the start and apex of each arc in turn, then the
    // first start again to close it. Three arcs give 7 points.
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
    // entityFitsShape has already confirmed that a shape 5 entity is an OdDbText, so this cast
    // does not fail.
    if (shapeType == 5)
        annotation.text = CStringToStdString(OdStringToCString(OdDbText::cast(entity.get())->textString()));
    // Every annotation gets the same style: a red stroke 3 wide, a fill with opacity 0, and Arial
    // at size 16.
    annotation.style.strokeWidth = 3;
    annotation.style.strokeColor = "#FF0000";
    annotation.style.strokeOpacity = 1;
    annotation.style.fillColor = "#FF0000";
    annotation.style.fillOpacity = 0;
    annotation.style.fontFamily = "Arial";
    annotation.style.fontSize = 16;
    annotation.entity = entityId;
    // The annotation goes into the current markup's xdata, which PostMarkup later turns into JSON.
    m_currentMarkup.GetXData().AddAnnotation(annotation);
}

CString CSketvonDoc::GetCurrentLayoutName() const
{
    if (m_database.isNull())
        return CString();
    OdDbLayoutPtr layout = OdDbLayout::cast(m_database->currentLayoutId().openObject(OdDb::kForRead).get());
    if (layout.isNull())
        return CString();
    // The layout name is lower-cased before GetCurrentViewId uses it as a lookup key.
    return OdStringToCString(layout->getLayoutName()).toLower();
}

CString CSketvonDoc::GetCurrentViewId() const
{
    CSketvonApp* app = CSketvonApp::instance();
    if (!app)
        return CString();
    // An unknown layout name, or the empty name given when there is no database, yields a
    // default-constructed value from value().
    return app->GetLaunchInfo()->viewIdByName.value(GetCurrentLayoutName());
}
