/*
 * Turns markup records into JSON and back with JsonCpp. CMarkupList::ReadJson parses a list reply
 * and reads each CMarkup. A markup carries its drawing payload as a JSON text in "xdata", which
 * CMarkupXData::ReadJson parses a second time into annotations and a view state. Writing runs the
 * other way: ToJsonString writes the state, then has each annotation's WriteJson fill its own
 * slot, all in one compact text. The markup pen is held in a function-local colour and a
 * file-scope line weight, both set by InitMarkupPen.
 */
#include "Markup.h"

#include <QtGlobal>

#include <iostream>
#include <memory>
#include <new>
#include <sstream>

namespace {

// Zero until InitMarkupPen sets it; markupPenLineWeight returns it as it stands.
int g_markupPenLineWeight = 0;

// With kWorldHalfUnits, maps markup units to world pixels in WriteJson: x is shifted by 256 and y
// is flipped about 256, and both are then scaled by 16.
const int kWorldPixelsPerUnit = 16;
const int kWorldHalfUnits = 256;

Json::Value sizeValue(const CMarkupSize& size)
{
    Json::Value value(Json::objectValue);
    value["width"] = size.width;
    value["height"] = size.height;
    return value;
}

// A missing member reads as 0.0; a member of a non-numeric kind throws, and the caller's catch
// handles it.
CMarkupSize readDoubleSize(const Json::Value& value)
{
    return CMarkupSize{value["width"].asDouble(), value["height"].asDouble()};
}

} // namespace

void CAnnotation::AddShapePoints(const std::vector<CMarkupPoint>& points)
{
    shapePoints.insert(shapePoints.end(), points.begin(), points.end());
}

// Returns false when JsonCpp throws; members set before the throw stay in object.
bool CAnnotation::WriteJson(Json::Value& object, CSketvonDoc* /*document*/) const
{
    try {
        object["id"] = id;
        object["shapeType"] = shapeType;
        Json::Value position(Json::objectValue);
        position["x"] = positionX;
        position["y"] = positionY;
        position["z"] = positionZ;
        object["position"] = position;
        object["size"] = sizeValue(size);
        object["rotation"] = rotation;
        // Points go out as one flat text of x,y pairs, so (3,4),(5,6) becomes "3,4,5,6"; with no
        // points the member is left out.
        if (!shapePoints.empty()) {
            std::string points;
            for (const CMarkupPoint& point : shapePoints) {
                if (!points.empty())
                    points += ',';
                points += std::to_string(point.x) + ',' + std::to_string(point.y);
            }
            object["shapePoints"] = points;
        }
        object["originSize"] = sizeValue(originSize);
        Json::Value styleValue(Json::objectValue);
        styleValue["stroke-width"] = style.strokeWidth;
        styleValue["stroke-color"] = style.strokeColor;
        styleValue["stroke-opacity"] = style.strokeOpacity;
        styleValue["fill-color"] = style.fillColor;
        styleValue["fill-opacity"] = style.fillOpacity;
        styleValue["font-family"] = style.fontFamily;
        styleValue["font-size"] = style.fontSize;
        styleValue["font-style"] = style.fontStyle;
        styleValue["font-weight"] = style.fontWeight;
        object["style"] = styleValue;
        object["text"] = text;
        // Readers take this member in world pixels; an anchor drawn here is in markup units.
        Json::Value world(Json::objectValue);
        if (worldPositionInPixels) {
            world["x"] = worldPosition.x;
            world["y"] = worldPosition.y;
        } else {
            // Example: a markup anchor (10, 10) is written as x (10 + 256) * 16 = 4256 and y (256
            // - 10) * 16 = 3936.
            world["x"] = (worldPosition.x + kWorldHalfUnits) * kWorldPixelsPerUnit;
            world["y"] = (kWorldHalfUnits - worldPosition.y) * kWorldPixelsPerUnit;
        }
        object["worldPosition"] = world;
        object["defaultSize"] = sizeValue(defaultSize);
    } catch (const Json::Exception& error) {
        qWarning("markup annotation %s not written: %s", id.c_str(), error.what());
        return false;
    }
    return true;
}

// Members are read in order, so a throw leaves those before it set and the rest as they were; id
// is read first, so the warning can name the annotation.
bool CAnnotation::ReadJson(const Json::Value& object, CSketvonDoc* /*document*/)
{
    try {
        id = object["id"].asString();
        shapeType = object["shapeType"].asInt();
        const Json::Value& position = object["position"];
        positionX = position["x"].asInt();
        positionY = position["y"].asInt();
        positionZ = position["z"].asInt();
        const Json::Value& sizeMember = object["size"];
        // Read with asInt although stored as double: 12.7 becomes 12, and a number beyond int
        // range throws.
        size.width = sizeMember["width"].asInt();
        size.height = sizeMember["height"].asInt();
        rotation = object["rotation"].asDouble();
        // Looked at and not kept: a read annotation has no outline points.
        (void)object["shapePoints"].asString();
        shapePoints.clear();
        originSize = readDoubleSize(object["originSize"]);
        const Json::Value& styleMember = object["style"];
        style.strokeWidth = styleMember["stroke-width"].asInt();
        style.strokeColor = styleMember["stroke-color"].asString();
        style.strokeOpacity = styleMember["stroke-opacity"].asInt();
        style.fillColor = styleMember["fill-color"].asString();
        style.fillOpacity = styleMember["fill-opacity"].asInt();
        style.fontFamily = styleMember["font-family"].asString();
        style.fontSize = styleMember["font-size"].asInt();
        style.fontStyle = styleMember["font-style"].asString();
        style.fontWeight = styleMember["font-weight"].asString();
        text = object["text"].asString();
        const Json::Value& world = object["worldPosition"];
        // Taken as world pixels with no conversion; the flag set below makes WriteJson send them
        // back unconverted.
        worldPosition.x = world["x"].asInt();
        worldPosition.y = world["y"].asInt();
        worldPositionInPixels = true;
        defaultSize = readDoubleSize(object["defaultSize"]);
    } catch (const Json::Exception& error) {
        qWarning("markup annotation %s read in part: %s", id.c_str(), error.what());
        return false;
    }
    return true;
}

// The id given is replaced by the 1-based position the annotation takes: with two held, the new
// one gets "3". After ClearAnnotations the numbering starts again at "1".
void CMarkupXData::AddAnnotation(CAnnotation annotation)
{
    annotation.id = std::to_string(annotationList.size() + 1);
    annotationList.push_back(std::move(annotation));
}

// Comments are not collected in parsing. The old annotations are dropped only after the text
// parses.
bool CMarkupXData::ReadJson(const std::string& text, CSketvonDoc* doc)
{
    Json::Value root;
    Json::Reader reader;
    if (!reader.parse(text, root, false))
        return false;
    annotationList.clear();
    try {
        const Json::Value& list = root["annotationList"];
        // A missing or non-array member reads no annotations, and the list then stays empty.
        for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
            CAnnotation annotation;
            annotation.ReadJson(list[i], doc); // a partly read annotation is still kept
            annotationList.push_back(std::move(annotation));
        }
    } catch (const Json::Exception& error) {
        qWarning("markup annotation list not read: %s", error.what());
    }
    // The state is read into a local and assigned only when every member has been read, so it is
    // never left part old and part new.
    try {
        const Json::Value& stateMember = root["state"];
        CMarkupViewState read;
        read.viewTop = stateMember["viewTop"].asInt();
        read.viewLeft = stateMember["viewLeft"].asInt();
        read.level = stateMember["level"].asInt();
        read.zoomScale = stateMember["zoomScale"].asInt();
        const Json::Value& viewId = stateMember["viewId"];
        // A missing viewId is null rather than text, so a state without one falls back entirely to
        // the default, even when its numbers read.
        if (!viewId.isString())
            throw Json::LogicError("the view state has no text viewId");
        read.viewId = Utf8ToAnsi(viewId.asString());
        state = read;
    } catch (const Json::Exception& error) {
        qWarning("markup view state not read, the default kept: %s", error.what());
        state = CMarkupViewState();
        return false;
    }
    return true;
}

// The payload is nested as a string member, not an object; CMarkup::ReadJson reads it back with
// asString and parses it again.
bool CMarkupXData::WriteJson(Json::Value& object, CSketvonDoc* doc) const
{
    object["xdata"] = ToJsonString(doc);
    return true;
}

std::string CMarkupXData::ToJsonString(CSketvonDoc* doc) const
{
    Json::Value root(Json::objectValue);
    Json::Value stateValue(Json::objectValue);
    stateValue["viewTop"] = state.viewTop;
    stateValue["viewLeft"] = state.viewLeft;
    stateValue["level"] = state.level;
    stateValue["zoomScale"] = state.zoomScale;
    stateValue["viewId"] = AnsiToUtf8(state.viewId);
    root["state"] = stateValue;
    Json::Value list(Json::arrayValue);
    // Each slot is made an object before WriteJson fills it, so an annotation that stops part way
    // still leaves an object in the list.
    list.resize(static_cast<Json::ArrayIndex>(annotationList.size()));
    for (std::size_t i = 0; i < annotationList.size(); ++i) {
        Json::Value& element = list[static_cast<Json::ArrayIndex>(i)];
        element = Json::Value(Json::objectValue);
        annotationList[i].WriteJson(element, doc);
    }
    root["annotationList"] = list;

    // Empty indentation gives single-line output; a newline is then added after it.
    Json::StreamWriterBuilder builder;
    builder["commentStyle"] = "All";
    builder["indentation"] = "";
    return Json::writeString(builder, root) + "\n";
}

// Members are read in order; a wrong kind throws and leaves the members before it set. A payload
// that fails to parse does not fail the markup, because the result of xdata.ReadJson is not
// checked.
bool CMarkup::ReadJson(const Json::Value& object, CSketvonDoc* doc)
{
    try {
        markupId = object["markupId"].asString();
        workspaceId = object["workspaceId"].asString();
        fileId = object["fileId"].asString();
        rev = object["rev"].asInt();
        name = object["name"].asString();
        subjectType = object["subjectType"].asString();
        description = object["description"].asString();
        screenshotName = object["screenshotName"].asString();
        screenshotType = object["screenshotType"].asString();
        creatorId = object["creatorId"].asString();
        creatorName = object["creatorName"].asString();
        createTime = object["createTime"].asString();
        updateTime = object["updateTime"].asString();
        canDelete = object["canDelete"].asBool();
        state = object["state"].asInt();
        fileVersionCreatorName = object["fileVersionCreatorName"].asString();
        // An empty or unreadable payload leaves the default view state and no annotations.
        xdata.ReadJson(object["xdata"].asString(), doc);
        (void)object["commonList"];
    } catch (const Json::Exception& error) {
        qWarning("markup %s skipped: %s", markupId.c_str(), error.what());
        return false;
    } catch (const std::bad_alloc&) {
        qWarning("markup %s skipped: out of memory", markupId.c_str());
        return false;
    }
    return true;
}

// The markup keeps its own copy, so bytes may be freed after the call; a null pointer or a length
// of zero or less clears the picture.
void CMarkup::SetScreenshot(const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0) {
        screenshot.clear();
        return;
    }
    screenshot.assign(bytes, bytes + length);
}

// Markups already held are kept, so each reply read adds to the list.
bool CMarkupList::ReadJson(const std::string& text, CSketvonDoc* document)
{
    Json::Value root;
    Json::Reader reader;
    if (!reader.parse(text, root, false)) {
        std::cout << "bad json format!" << std::endl;
        return false;
    }
    try {
        m_total = root["total"].asInt();
        const Json::Value& list = root["list"];
        for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
            CMarkup markup;
            if (!markup.ReadJson(list[i], document))
                continue;
            // A linear scan of every held markup, including those added from this same reply, so
            // for an id repeated within one reply the first is kept; an empty id is never treated
            // as a repeat.
            if (!markup.markupId.empty()) {
                bool listed = false;
                for (const CMarkup& held : m_markups)
                    listed = listed || held.markupId == markup.markupId;
                if (listed)
                    continue;
            }
            markup.SetDocument(document);
            m_markups.push_back(std::move(markup));
        }
    } catch (const Json::Exception& error) {
        qWarning("markup list reply not read: %s", error.what());
        return false;
    }
    return true;
}

// Function-local static, holding the default colour until InitMarkupPen sets it; callers get a
// reference, so a change made through it holds for every later caller.
OdCmColor& markupPenColor()
{
    static OdCmColor color;
    return color;
}

int markupPenLineWeight()
{
    return g_markupPenLineWeight;
}

// Sets both pen values; code that reads them before this runs sees the default colour and weight
// 0.
void InitMarkupPen()
{
    markupPenColor().setRGB(255, 0, 0);
    g_markupPenLineWeight = 35;
}
