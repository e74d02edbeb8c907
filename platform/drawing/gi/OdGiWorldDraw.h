#pragma once

// What a drawable draws through: the geometry, the sub-entity traits and the context
// of the drawing, for world drawing (once for every view) or viewport drawing (once
// per view, with the view at hand).

#include "OdGiCommon.h"
#include "OdGiGeometry.h"
#include "OdGiSubEntityTraits.h"
#include "OdGiViewport.h"
#include "OdRxObject.h"

class OdDbDatabase;
class OdGiDrawable;
using OdGiDrawablePtr = OdSmartPtr<OdGiDrawable>;

// Where drawables come from and how the drawing is to look. Reference counting is
// the implementer's (a view embedding its context counts nothing).
class OdGiContext : public OdRxObject {
public:
    virtual OdDbDatabase* database() const = 0;
    // The drawable of a persistent id (null when it cannot be opened).
    virtual OdGiDrawablePtr openDrawable(OdDbStub* id);
    // Draw lineweights (a drawing's LWDISPLAY decides by default).
    virtual bool isLineWeightDisplayOn() const;
    // The family shape-font and unknown font names map to.
    virtual OdString textFontFamily() const;
    virtual bool isPlotGeneration() const { return false; }
};

class OdGiCommonDraw {
public:
    virtual ~OdGiCommonDraw() = default;
    virtual OdGiGeometry& rawGeometry() const = 0;
    virtual OdGiSubEntityTraits& subEntityTraits() const = 0;
    virtual OdGiContext* context() const = 0;
    virtual OdGiRegenType regenType() const { return kOdGiStandardDisplay; }
    virtual bool regenAbort() const { return false; }
    virtual bool isDragging() const { return false; }
    virtual OdUInt32 numberOfIsolines() const { return 4; }
};

class OdGiWorldDraw : public OdGiCommonDraw {
public:
    virtual OdGiWorldGeometry& geometry() const = 0;
};

class OdGiViewportDraw : public OdGiCommonDraw {
public:
    virtual OdGiViewportGeometry& geometry() const = 0;
    virtual OdGiViewport& viewport() const = 0;
    virtual OdUInt32 sequenceNumber() const { return 0; }
};
