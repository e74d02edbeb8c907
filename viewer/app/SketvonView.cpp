#include "SketvonView.h"

#include "DocumentBase.h"
#include "OdEdExceptions.h"

OdString CSketvonView::getString(const OdString&, int, OdEdStringTracker*)
{
    throw OdEdCancel();
}

OdGePoint3d CSketvonView::getPoint(const OdString&, int, OdEdPointTracker*)
{
    throw OdEdCancel();
}

void CSketvonView::ShowPrompt(bool) {}

void CSketvonView::Refresh()
{
    update();
}
