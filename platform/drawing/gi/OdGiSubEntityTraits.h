#pragma once

// The display properties a drawable sets before it draws: first for the whole
// drawable (its attributes), then per part while it draws.

#include "OdCmColor.h"
#include "OdGiCommon.h"

class OdDbStub;

class OdGiDrawableTraits {
public:
    virtual ~OdGiDrawableTraits() = default;
};

class OdGiSubEntityTraits : public OdGiDrawableTraits {
public:
    enum DrawFlags : OdUInt32 {
        kNoDrawFlags = 0,
        kDrawBackfaces = 0x1,
        kDrawSolidFill = 0x10,
        // Always one pixel wide, whatever the lineweight (rubber bands, markers).
        kDrawNoLineWeight = 0x80
    };

    // A palette index (0 ByBlock, 256 ByLayer, 1..255).
    virtual void setColor(OdUInt16 colorIndex) = 0;
    virtual void setTrueColor(const OdCmColor& color) = 0;
    virtual void setLayer(OdDbStub* layerId) = 0;
    virtual void setLineType(OdDbStub* linetypeId) = 0;
    virtual void setLineTypeScale(double scale) = 0;
    virtual void setLineWeight(OdDb::LineWeight weight) = 0;
    virtual void setFillType(OdGiFillType fillType) = 0;
    virtual void setSelectionMarker(OdGsMarker marker) = 0;
    virtual void setTransparency(const OdCmTransparency& transparency) = 0;
    virtual void setThickness(double thickness) = 0;
    virtual void setDrawFlags(OdUInt32 flags) = 0;

    virtual OdUInt16 color() const = 0;
    virtual OdCmColor trueColor() const = 0;
    virtual OdDbStub* layer() const = 0;
    virtual OdDbStub* lineType() const = 0;
    virtual double lineTypeScale() const = 0;
    virtual OdDb::LineWeight lineWeight() const = 0;
    virtual OdGiFillType fillType() const = 0;
    virtual OdGsMarker selectionMarker() const = 0;
    virtual OdCmTransparency transparency() const = 0;
    virtual double thickness() const = 0;
    virtual OdUInt32 drawFlags() const = 0;
};
