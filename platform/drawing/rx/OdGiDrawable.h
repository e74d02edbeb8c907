#pragma once

// Anything the graphics system can draw. The drawing contexts come with the graphics
// layer; here are the entry points every database object answers.

#include "OdRxClass.h"
#include "OdRxObject.h"

class OdGiDrawableTraits;
class OdGiWorldDraw;
class OdGiViewportDraw;
class OdDbStub;
// The graphics system's cache of a drawable's drawing.
class OdGsCache;

class OdGiDrawable : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdGiDrawable);

public:
    enum SetAttributesFlags {
        kDrawableNone = 0,
        kDrawableIsAnEntity = 1,
        kDrawableUsesNesting = 2,
        // Not drawn at all (an invisible entity).
        kDrawableIsInvisible = 0x10
    };

    OdUInt32 setAttributes(OdGiDrawableTraits* traits) const { return subSetAttributes(traits); }
    bool worldDraw(OdGiWorldDraw* worldDraw) const { return subWorldDraw(worldDraw); }
    void viewportDraw(OdGiViewportDraw* viewportDraw) const { subViewportDraw(viewportDraw); }

    virtual bool isPersistent() const { return false; }
    virtual OdDbStub* id() const { return nullptr; }

    // The cache node the graphics system keeps for this drawable; database objects
    // keep none (their views find them by id).
    virtual void setGsNode(OdGsCache*) {}
    virtual OdGsCache* gsNode() const { return nullptr; }

    // Drawing as the object's class does it. The default sets no attributes, draws
    // nothing in world drawing and leaves nothing for viewport drawing.
    virtual OdUInt32 subSetAttributes(OdGiDrawableTraits* traits) const;
    virtual bool subWorldDraw(OdGiWorldDraw* worldDraw) const;
    virtual void subViewportDraw(OdGiViewportDraw* viewportDraw) const;
};

using OdGiDrawablePtr = OdSmartPtr<OdGiDrawable>;
