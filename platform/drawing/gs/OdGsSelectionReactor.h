#pragma once

// What picking reports: the path of each drawable found (the drawable, its
// persistent id, the drawables it is nested in through block references, the
// selection marker of the part that was hit), and the reactor that receives it.

#include "OdGiCommon.h"
#include "OdPlatform.h"

class OdDbStub;
class OdGiDrawable;
class OdGiViewport;

// One step of a path, from the drawable that was hit up through its containers.
class OdGiPathNode {
public:
    virtual ~OdGiPathNode() = default;
    // The container this drawable is nested in; null at the outermost drawable.
    virtual const OdGiPathNode* parent() const = 0;
    // The database object drawn, or null for a transient drawable.
    virtual OdDbStub* persistentDrawableId() const = 0;
    // The drawable itself when it is transient (not a database object), else null.
    virtual const OdGiDrawable* transientDrawable() const = 0;
    // The part of the drawable that was hit; kNullSubentIndex when it marks none.
    virtual OdGsMarker selectionMarker() const = 0;
};

// The same path as plain data, for reactors that do not take path nodes.
struct OdGiDrawableDesc {
    const OdGiDrawableDesc* pParent = nullptr;
    OdDbStub* persistId = nullptr;
    const OdGiDrawable* pTransientDrawable = nullptr;
    OdGsMarker selectionMarker = kNullSubentIndex;
};

class OdGsSelectionReactor {
public:
    enum Result {
        kContinue = 0,      // go on with the next drawable
        kBreak = 1,         // end the selection
        kSkipDrawable = 2,  // report nothing more of this drawable
        kNotImplemented = 3 // ask the drawable description overload instead
    };

    virtual ~OdGsSelectionReactor() = default;
    // A drawable under the selection; the viewport's model transform is the path's
    // (model to world through the block references on it).
    virtual OdUInt32 selected(const OdGiPathNode& pathNode, const OdGiViewport& viewInfo)
    {
        (void)pathNode;
        (void)viewInfo;
        return kNotImplemented;
    }
    virtual OdUInt32 selected(const OdGiDrawableDesc& drawableDesc)
    {
        (void)drawableDesc;
        return kContinue;
    }
};
