#pragma once

// The shape tag commands: two points picked at the command line, a red shape that
// follows the cursor after the first, appended on "Layer_tag" and recorded as an
// annotation of the document's current markup. The builders make the same shapes from
// two points without asking.

#include "CloudGeometry.h"

#include "OdDbObjectId.h"
#include "OdDbText.h"
#include "OdEdCommand.h"
#include "OdEdInputTracker.h"
#include "OdGePoint3d.h"
#include "OdGsModel.h"
#include "TrackerPreview.h"

#include <functional>
#include <string>
#include <vector>

class OdDbDatabase;
class OdDbEllipse;
class OdDbEntity;
class OdDbPolyline;
class OdDbText;
class OdDbUserIO;

// Shape geometry of two points, shared by the preview and the builders.
void setArrowGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline);
void setRectGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline);
void setCircleGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbEllipse* ellipse);
void setCrossGeometry(const OdGePoint3d& first, const OdGePoint3d& second, OdDbPolyline* polyline);

// Appends the entity to the active space on "Layer_tag" (made when missing).
OdDbObjectId appendTagEntity(OdDbDatabase* database, OdDbEntity* entity);

OdDbObjectId buildArrowTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second);
OdDbObjectId buildRectTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second);
OdDbObjectId buildCircleTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second);
OdDbObjectId buildCrossTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second);
OdDbObjectId buildRectCloudTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second);
OdDbObjectId buildEllipseCloudTag(OdDbDatabase* database, const OdGePoint3d& first, const OdGePoint3d& second);

// Follows the cursor once the first point is taken: the shape is recomputed from the
// first point and the cursor, and only the overlay it is drawn in is drawn again. The
// shape shows whatever state the current layer is in.
class Cr3PointTracker : public OdEdPointTracker {
public:
    using Update = std::function<void(const OdGePoint3d& first, const OdGePoint3d& cursor)>;
    Cr3PointTracker(OdDbEntity* entity, Update update) : m_entity(entity), m_preview(entity), m_update(std::move(update))
    {
    }

    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }

    int addDrawables(OdGsView* view) override;
    void removeDrawables(OdGsView* view) override;
    void setValue(const OdGePoint3d& value) override;

    OdGsModel* model() const { return m_model.get(); }

    OdGePoint3d firstPoint;
    OdGePoint3d secondPoint;
    int hasFirst = 0;

private:
    OdDbEntity* m_entity;
    OdStaticRxObject<TrackerPreview> m_preview;
    Update m_update;
    OdGsModelPtr m_model;
};

// The two points of a shape: false when the input was ended (Esc, right button, an
// empty entry or text that is not a point).
bool track2Points(OdDbUserIO* io, Cr3PointTracker& tracker);

#define SKETVON_DECLARE_TAG_COMMAND(ClassName)                                                                         \
    class ClassName : public OdEdCommand {                                                                             \
    public:                                                                                                            \
        const OdString groupName() const override;                                                                    \
        const OdString globalName() const override;                                                                   \
        void execute(OdEdCommandContext* context) override;                                                           \
    };

SKETVON_DECLARE_TAG_COMMAND(Cmd_ArrowTag)
SKETVON_DECLARE_TAG_COMMAND(Cmd_RectTag)
SKETVON_DECLARE_TAG_COMMAND(Cmd_CircleTag)
SKETVON_DECLARE_TAG_COMMAND(Cmd_CrossTag)
SKETVON_DECLARE_TAG_COMMAND(Cmd_RectCloudTag)
SKETVON_DECLARE_TAG_COMMAND(Cmd_EllipseCloudTag)

SKETVON_DECLARE_TAG_COMMAND(Cmd_TextTag)

#undef SKETVON_DECLARE_TAG_COMMAND

// A text tag: left and baseline at the point, the markup pen, height 16; the text is
// UTF-8.
void setTextGeometry(const OdGePoint3d& point, const std::string& text, OdDbText* entity);
// A text tag appended like the shapes, on "Layer_tag".
OdDbObjectId buildTextTag(OdDbDatabase* database, const OdGePoint3d& point, const std::string& text);

// Shows the text being typed and, after its last character, a caret "I" that each
// value change and each cursor call shows or hides, in an overlay of their own,
// whatever state the current layer is in.
class StringTracker : public OdEdStringTracker {
public:
    // `text` stays the caller's; the caret is a copy of it, left and bottom aligned.
    explicit StringTracker(OdDbText* text);
    ~StringTracker() override;

    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }

    int addDrawables(OdGsView* view) override;
    void removeDrawables(OdGsView* view) override;
    void setValue(const OdString& value) override;
    void setCursor(bool visible) override;

    OdDbText* caret() const { return m_caret.get(); }
    bool caretShown() const { return m_caretShown; }
    OdGsModel* model() const { return m_model.get(); }

private:
    void moveCaret();

    OdDbText* m_text;
    OdDbTextPtr m_caret;
    OdStaticRxObject<TrackerPreview> m_textPreview;
    OdStaticRxObject<TrackerPreview> m_caretPreview;
    bool m_caretShown = false;
    OdGsModelPtr m_model;
};

// The static command object of a tag command by its global name, else null; the
// application registers these in place of the stand-ins of the same names.
OdEdCommand* tagCommandFor(const OdString& globalName);
