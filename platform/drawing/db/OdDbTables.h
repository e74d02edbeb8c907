/*
 * Declares the record and table classes for seven symbol tables, each record keeping its settings
 * in private fields with default values behind getter and setter pairs, and filing them through
 * dwgInFields and dwgOutFields. The viewport and view records share their view geometry through
 * OdDbAbstractViewTableRecord, whose protected constructor means it is only ever built as part of
 * one of them. The linetype record keeps its dashes in a vector of Dash entries reached by index
 * through a private dashAt lookup. Most table classes add nothing beyond their declaring macro;
 * the viewport table also holds the id of its active viewport.
 */
#pragma once

// The other symbol tables: linetypes, text styles, viewports, views, user
// coordinate systems, dimension styles and application ids.

#include "OdDbSymbolTable.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"

#include <vector>

// Pattern-wide values (comments, pattern length, scaled-to-fit) sit in fields of their own, while
// every per-dash value lives in one Dash entry of m_dashes.
class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbLinetypeTableRecord);

public:
    OdDbLinetypeTableRecord() = default;
    OdString comments() const;
    void setComments(const OdString& comments);
    double patternLength() const;
    void setPatternLength(double length);
    int numDashes() const;
    void setNumDashes(int count);
    // Dashes by index; an index outside 0..numDashes()-1 throws OdError_InvalidIndex.
    double dashLengthAt(int index) const;
    void setDashLengthAt(int index, double length);
    OdUInt16 shapeNumberAt(int index) const;
    void setShapeNumberAt(int index, OdUInt16 shapeNumber);
    OdString textAt(int index) const;
    void setTextAt(int index, const OdString& text);
    OdGeVector2d shapeOffsetAt(int index) const;
    void setShapeOffsetAt(int index, const OdGeVector2d& offset);
    double shapeScaleAt(int index) const;
    void setShapeScaleAt(int index, double scale);
    double shapeRotationAt(int index) const;
    void setShapeRotationAt(int index, double angle);
    bool shapeIsUcsOrientedAt(int index) const;
    void setShapeIsUcsOrientedAt(int index, bool ucsOriented);
    bool shapeIsUprightAt(int index) const;
    void setShapeIsUprightAt(int index, bool upright);
    OdDbObjectId shapeStyleAt(int index) const;
    void setShapeStyleAt(int index, const OdDbObjectId& styleId);
    bool isScaledToFit() const;
    void setIsScaledToFit(bool scaled);

    // Reading returns an OdResult so a bad file can be reported, while writing returns nothing;
    // the same split holds for every record in this header.
    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    // One dash of the pattern: its length plus an optional shape or text element with its own
    // offset, scale, rotation, orientation flags and style; a new entry starts with length 0,
    // scale 1.0 and no rotation.
    struct Dash {
        double length = 0.0;
        OdUInt16 shapeNumber = 0;
        OdString text;
        OdGeVector2d shapeOffset;
        double shapeScale = 1.0;
        double shapeRotation = 0.0;
        bool ucsOriented = false;
        bool upright = false;
        OdDbObjectId shapeStyle;
    };
    // Const and non-const overloads of one lookup by index, so the indexed getters and setters can
    // share a single place that resolves an index to a Dash.
    const Dash& dashAt(int index) const;
    Dash& dashAt(int index);

    OdString m_comments;
    double m_patternLength = 0.0;
    std::vector<Dash> m_dashes;
    // Filed with the record but independent of the dash vector: changing the dash count leaves
    // this flag as it was.
    bool m_scaledToFit = false;
};

class OdDbLinetypeTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbLinetypeTable)
};

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbTextStyleTableRecord);

public:
    OdDbTextStyleTableRecord() = default;
    bool isShapeFile() const;
    void setIsShapeFile(bool shapeFile);
    bool isVertical() const;
    void setIsVertical(bool vertical);
    OdString fileName() const;
    void setFileName(const OdString& fileName);
    OdString bigFontFileName() const;
    void setBigFontFileName(const OdString& fileName);
    double textSize() const;
    void setTextSize(double size);
    double xScale() const;
    void setXScale(double scale);
    double obliquingAngle() const;
    void setObliquingAngle(double angle);
    // The height last used with the style.
    double priorSize() const;
    void setPriorSize(double size);
    // A TrueType font by typeface (empty for none: the font files count), style,
    // character set and pitch and family.
    void setFont(const OdString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);
    // Returns all five values through out-parameters in one call, matching setFont, which takes
    // all five together.
    void font(OdString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    bool m_shapeFile = false;
    bool m_vertical = false;
    OdString m_fileName;
    OdString m_bigFontFileName;
    double m_textSize = 0.0;
    double m_xScale = 1.0;
    double m_obliquingAngle = 0.0;
    double m_priorSize = 0.2;
    // This field and the four after it have no setters of their own: only setFont changes them,
    // and always all at once.
    OdString m_typeface;
    bool m_bold = false;
    bool m_italic = false;
    int m_charset = 0;
    int m_pitchAndFamily = 0;
};

class OdDbTextStyleTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbTextStyleTable)
};

// The view settings shared by viewports and named views.
class OdDbAbstractViewTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbAbstractViewTableRecord);

public:
    OdGePoint2d centerPoint() const;
    void setCenterPoint(const OdGePoint2d& point);
    double height() const;
    void setHeight(double height);
    double width() const;
    void setWidth(double width);
    OdGePoint3d target() const;
    void setTarget(const OdGePoint3d& target);
    OdGeVector3d viewDirection() const;
    void setViewDirection(const OdGeVector3d& direction);
    double viewTwist() const;
    void setViewTwist(double angle);
    double lensLength() const;
    void setLensLength(double length);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

protected:
    // Protected, so the shared view settings can only be built as the base of a viewport or view
    // record.
    OdDbAbstractViewTableRecord() = default;

private:
    OdGePoint2d m_center;
    // Height and width both start at 1.0, so a fresh record has a nonzero extent; the direction
    // below starts along +Z and the twist at 0.
    double m_height = 1.0;
    double m_width = 1.0;
    OdGePoint3d m_target;
    OdGeVector3d m_direction{0.0, 0.0, 1.0};
    double m_twist = 0.0;
    double m_lensLength = 50.0;
};

class OdDbViewportTableRecord : public OdDbAbstractViewTableRecord {
    DRX_DECLARE_MEMBERS(OdDbViewportTableRecord);

public:
    OdDbViewportTableRecord() = default;
    OdUInt16 circleSides() const;
    void setCircleSides(OdUInt16 sides);
    OdGePoint2d lowerLeftCorner() const;
    void setLowerLeftCorner(const OdGePoint2d& point);
    OdGePoint2d upperRightCorner() const;
    void setUpperRightCorner(const OdGePoint2d& point);
    // The viewport's user coordinate system (filed), elevation and render mode (not filed).
    void getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const
    {
        assertReadEnabled();
        origin = m_ucsOrigin;
        xAxis = m_ucsXAxis;
        yAxis = m_ucsYAxis;
    }
    // Stores the three values exactly as given, without normalizing or checking them, and requires
    // the record to be open for write.
    void setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis, const OdGeVector3d& yAxis)
    {
        assertWriteEnabled();
        m_ucsOrigin = origin;
        m_ucsXAxis = xAxis;
        m_ucsYAxis = yAxis;
    }
    double elevation() const { assertReadEnabled(); return m_elevation; }
    void setElevation(double elevation) { assertWriteEnabled(); m_elevation = elevation; }
    // The mode is kept as a raw OdInt16 with no range check; a new record holds 0.
    OdInt16 renderMode() const { assertReadEnabled(); return m_renderMode; }
    void setRenderMode(OdInt16 mode) { assertWriteEnabled(); m_renderMode = mode; }

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    // A new viewport has 1000 circle sides and spans the square from (0,0) to (1,1) in its corner
    // coordinates.
    OdUInt16 m_circleSides = 1000;
    OdGePoint2d m_lowerLeft{0.0, 0.0};
    OdGePoint2d m_upperRight{1.0, 1.0};
    OdGePoint3d m_ucsOrigin;
    // The UCS axes start as the unit X and Y vectors, so an untouched record's UCS axes match the
    // world axes.
    OdGeVector3d m_ucsXAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_ucsYAxis{0.0, 1.0, 0.0};
    double m_elevation = 0.0;
    OdInt16 m_renderMode = 0;
};

using OdDbViewportTableRecordPtr = OdSmartPtr<OdDbViewportTableRecord>;

class OdDbViewportTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbViewportTable)

public:
    // The active viewport: the one made active, else the first named "*Active".
    OdDbObjectId getActiveViewportId() const;
    void SetActiveViewport(const OdDbObjectId& viewportId);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    // Starts as a default id, so getActiveViewportId falls back to its name search until
    // SetActiveViewport is called.
    OdDbObjectId m_active;
};

// A named view adds nothing to the shared view settings, so it files exactly what the abstract
// record files.
class OdDbViewTableRecord : public OdDbAbstractViewTableRecord {
    DRX_DECLARE_MEMBERS(OdDbViewTableRecord);

public:
    OdDbViewTableRecord() = default;
};

class OdDbViewTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbViewTable)
};

// The same origin-and-two-axes shape as a viewport's UCS, but each part has its own setter here
// instead of one call for all three.
class OdDbUCSTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbUCSTableRecord);

public:
    OdDbUCSTableRecord() = default;
    OdGePoint3d origin() const;
    void setOrigin(const OdGePoint3d& origin);
    OdGeVector3d xAxis() const;
    void setXAxis(const OdGeVector3d& axis);
    OdGeVector3d yAxis() const;
    void setYAxis(const OdGeVector3d& axis);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdGePoint3d m_origin;
    // The axes start as unit X and Y, the same defaults the viewport record uses for its UCS.
    OdGeVector3d m_xAxis{1.0, 0.0, 0.0};
    OdGeVector3d m_yAxis{0.0, 1.0, 0.0};
};

class OdDbUCSTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbUCSTable)
};

// The public accessors follow the dimension-variable names while the fields use descriptive names;
// other dimension settings read from a file are only reachable through keptValue.
class OdDbDimStyleTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbDimStyleTableRecord);

public:
    OdDbDimStyleTableRecord() = default;
    double dimscale() const;
    void setDimscale(double scale);
    double dimtxt() const;
    void setDimtxt(double height);
    double dimasz() const;
    void setDimasz(double size);
    OdDbObjectId dimtxsty() const;
    void setDimtxsty(const OdDbObjectId& styleId);
    bool dimfxlon() const;
    void setDimfxlon(bool on);
    double dimfxl() const;
    void setDimfxl(double length);
    OdInt16 dimarcsym() const;
    void setDimarcsym(OdInt16 type);
    double dimjogang() const;
    void setDimjogang(double angle);
    OdDbObjectId dimltype() const;
    void setDimltype(const OdDbObjectId& linetypeId);
    OdDbObjectId dimltex1() const;
    void setDimltex1(const OdDbObjectId& linetypeId);
    OdDbObjectId dimltex2() const;
    void setDimltex2(const OdDbObjectId& linetypeId);
    // Separate arrowheads: DIMBLK1 and DIMBLK2 in place of the default arrow.
    bool dimsah() const;
    void setDimsah(bool on);
    // The arrowhead blocks (null: the default closed filled arrow). By name, the
    // record must be in a database: "" is the default, "_OBLIQUE" finds or makes
    // its block of ticks, another name must name a block (eKeyNotFound).
    OdDbObjectId dimblk1() const;
    void setDimblk1(const OdDbObjectId& blockId);
    void setDimblk1(const OdString& arrowName);
    OdDbObjectId dimblk2() const;
    void setDimblk2(const OdDbObjectId& blockId);
    void setDimblk2(const OdString& arrowName);
    // The gap between the measured point and the extension line.
    double dimexo() const;
    void setDimexo(double offset);
    // A setting kept as read from a file (the style's other dimension variables,
    // by group code), or the fallback when the file did not give it.
    double keptValue(int groupCode, double fallback) const;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    // Non-const, unlike keptArrow, since resolving a name through the string setters may add a
    // block to the database.
    OdDbObjectId arrowBlockByName(const OdString& arrowName);
    OdDbObjectId keptArrow(int groupCode) const;

    // Defaults of a new style: scale 1.0, text height and arrow size 0.18, extension offset
    // 0.0625, fixed extension off with a length of 1.0 kept ready.
    double m_scale = 1.0;
    double m_textHeight = 0.18;
    double m_arrowSize = 0.18;
    OdDbObjectId m_textStyle;
    bool m_fixedExtensionOn = false;
    double m_fixedExtension = 1.0;
    OdInt16 m_arcSymbol = 0;
    double m_jogAngle = 0.7853981633974483;
    OdDbObjectId m_linetype;
    OdDbObjectId m_extension1Linetype;
    OdDbObjectId m_extension2Linetype;
    bool m_separateArrows = false;
    // Both arrow ids start null, which the comment on dimblk1 gives as the default closed filled
    // arrow.
    OdDbObjectId m_arrow1;
    OdDbObjectId m_arrow2;
    double m_extensionOffset = 0.0625;
};

class OdDbDimStyleTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbDimStyleTable)
};

class OdDbRegAppTableRecord : public OdDbSymbolTableRecord {
    DRX_DECLARE_MEMBERS(OdDbRegAppTableRecord);

public:
    OdDbRegAppTableRecord() = default;
};

class OdDbRegAppTable : public OdDbSymbolTable {
    DRX_DECLARE_SYMBOL_TABLE(OdDbRegAppTable)
};

using OdDbLinetypeTableRecordPtr = OdSmartPtr<OdDbLinetypeTableRecord>;
using OdDbLinetypeTablePtr = OdSmartPtr<OdDbLinetypeTable>;
using OdDbTextStyleTableRecordPtr = OdSmartPtr<OdDbTextStyleTableRecord>;
using OdDbTextStyleTablePtr = OdSmartPtr<OdDbTextStyleTable>;
using OdDbViewportTablePtr = OdSmartPtr<OdDbViewportTable>;
using OdDbViewTableRecordPtr = OdSmartPtr<OdDbViewTableRecord>;
using OdDbViewTablePtr = OdSmartPtr<OdDbViewTable>;
using OdDbUCSTableRecordPtr = OdSmartPtr<OdDbUCSTableRecord>;
using OdDbUCSTablePtr = OdSmartPtr<OdDbUCSTable>;
using OdDbDimStyleTableRecordPtr = OdSmartPtr<OdDbDimStyleTableRecord>;
using OdDbDimStyleTablePtr = OdSmartPtr<OdDbDimStyleTable>;
using OdDbRegAppTableRecordPtr = OdSmartPtr<OdDbRegAppTableRecord>;
using OdDbRegAppTablePtr = OdSmartPtr<OdDbRegAppTable>;
