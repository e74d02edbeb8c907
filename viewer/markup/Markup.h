#pragma once

// The markup records (a markup, its drawing payload, its view state and its
// annotations), their JSON form, and the pen of the markup entities.

#include "CloudGeometry.h"
#include "MarkupText.h"

#include "OdCmColor.h"
#include "OdDbObjectId.h"
#include "OdGePoint3d.h"

#include <json/json.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

class CSketvonDoc;
class OdDbDatabase;

struct CMarkupPoint {
    int x = 0;
    int y = 0;
};

struct CMarkupSize {
    double width = 0.0;
    double height = 0.0;
};

class CAnnotationStyle {
public:
    int strokeWidth = 0;
    std::string strokeColor;
    int strokeOpacity = 0;
    std::string fillColor;
    int fillOpacity = 0;
    std::string fontFamily;
    int fontSize = 0;
    std::string fontStyle;
    std::string fontWeight;
};

class CAnnotation {
public:
    std::string id;
    int shapeType = 0;
    int positionX = 0;
    int positionY = 0;
    int positionZ = 0;
    CMarkupSize size;
    double rotation = 0.0;
    std::vector<CMarkupPoint> shapePoints;
    CMarkupSize originSize;
    CAnnotationStyle style;
    std::string text;
    // Markup coordinates when made here; world pixels as read from the service, which
    // the flag below tells, so that a read annotation is written back as it came.
    CMarkupPoint worldPosition;
    bool worldPositionInPixels = false;
    CMarkupSize defaultSize;
    OdDbObjectId entity;

    void AddShapePoints(const std::vector<CMarkupPoint>& points);
    bool WriteJson(Json::Value& object, CSketvonDoc* document) const;
    bool ReadJson(const Json::Value& object, CSketvonDoc* document);

    // Builds the shape again from worldPosition (world pixels) and defaultSize in the
    // document's current layout; keeps and returns the new id. Null, with the id
    // unchanged, when the builder fails; the id unchanged for an unknown shape type.
    OdDbObjectId MakeEntity(CSketvonDoc* document);
    // Erases the entity when the id refers to one; the id is cleared.
    void EraseEntity(CSketvonDoc* document);

    // The builder MakeEntity calls in place of the tag builders (tests); empty uses
    // the tag builders. Given the annotation, the database and the two points.
    using Builder = std::function<OdDbObjectId(const CAnnotation&, OdDbDatabase*, const OdGePoint3d&, const OdGePoint3d&)>;
    static Builder& builderOverride();
};

class CMarkupViewState {
public:
    int viewTop = -704;
    int viewLeft = -198;
    int level = 1;
    int zoomScale = 1;
    std::string viewId = "dzq4g3as-Active-Model";
};

class CMarkupXData {
public:
    std::vector<CAnnotation> annotationList;
    CSketvonDoc* document = nullptr;
    CMarkupViewState state;

    void AddAnnotation(CAnnotation annotation);
    void ClearAnnotations() { annotationList.clear(); }
    void SetDocument(CSketvonDoc* doc) { document = doc; }
    // False, with the record unchanged, for a text that is not JSON. A "state" that
    // cannot be read leaves the default view state beside the annotations read.
    bool ReadJson(const std::string& text, CSketvonDoc* doc);
    bool WriteJson(Json::Value& object, CSketvonDoc* doc) const;
    std::string ToJsonString(CSketvonDoc* doc) const;
};

class CMarkup {
public:
    explicit CMarkup(CSketvonDoc* doc = nullptr) { SetDocument(doc); }

    std::string markupId;
    std::string workspaceId;
    std::string fileId;
    int rev = 0;
    CMarkupXData xdata;
    std::string name;
    std::string subjectType;
    std::string description;
    std::string screenshotName;
    std::string screenshotType;
    std::string creatorId;
    std::string creatorName;
    std::string createTime;
    std::string updateTime;
    bool canDelete = false;
    int state = 0;
    std::string fileVersionCreatorName;
    std::vector<unsigned char> screenshot;
    CSketvonDoc* document = nullptr;

    // False when a member has the wrong kind; the markup is then incomplete.
    bool ReadJson(const Json::Value& object, CSketvonDoc* doc);
    void SetDocument(CSketvonDoc* doc)
    {
        document = doc;
        xdata.SetDocument(doc);
    }
    CSketvonDoc* GetDocument() const { return document; }
    CMarkupXData& GetXData() { return xdata; }
    const CMarkupXData& GetXData() const { return xdata; }
    void ClearAnnotations() { xdata.ClearAnnotations(); }
    void SetScreenshot(const unsigned char* bytes, int length);
    std::string& GetDescription() { return description; }
    std::string& GetCreatorName() { return creatorName; }
    std::string& GetCreateTime() { return createTime; }
    std::vector<unsigned char>& GetScreenshot() { return screenshot; }
};

// The markups of one file in reply order. Node storage: appending never moves a
// markup that someone points at.
class CMarkupList {
public:
    CMarkupList() = default;
    CMarkupList(const CMarkupList&) = delete;
    CMarkupList& operator=(const CMarkupList&) = delete;

    // False, with "bad json format!" on the standard output, for a reply that is not
    // JSON. A markup that cannot be read is skipped; one whose id is listed already
    // is not appended again.
    bool ReadJson(const std::string& text, CSketvonDoc* document);
    std::list<CMarkup>& GetMarkups() { return m_markups; }
    const std::list<CMarkup>& GetMarkups() const { return m_markups; }
    // The "total" of the last reply read, for the pager.
    int total() const { return m_total; }

private:
    std::list<CMarkup> m_markups;
    int m_total = 0;
};

// The pen of the markup entities: red, lineweight 35 once InitMarkupPen ran.
OdCmColor& markupPenColor();
int markupPenLineWeight();
void InitMarkupPen();
