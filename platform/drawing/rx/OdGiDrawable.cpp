/*
 * Registers OdGiDrawable as an abstract class and defines its default drawing hooks, which draw
 * nothing.
 */
#include "OdGiDrawable.h"

DRX_DEFINE_ABSTRACT(OdGiDrawable, OdRxObject)

OdUInt32 OdGiDrawable::subSetAttributes(OdGiDrawableTraits*) const
{
    return kDrawableNone;
}

bool OdGiDrawable::subWorldDraw(OdGiWorldDraw*) const
{
    return true;
}

void OdGiDrawable::subViewportDraw(OdGiViewportDraw*) const {}
