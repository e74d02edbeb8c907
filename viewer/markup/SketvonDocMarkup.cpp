// The document's markup handlers, kept with the markup code.

#include "SketvonDoc.h"

#include <cmath>

void CSketvonDoc::OnMarkupNew()
{
    m_markupEditing = true;
}

void CSketvonDoc::OnMarkupSave()
{
    m_markupEditing = false;
}

void CSketvonDoc::OnMarkupCancel()
{
    m_markupEditing = false;
}

bool CSketvonDoc::RequestViewToken(CSketvonDoc*)
{
    return false;
}

bool CSketvonDoc::RequestMarkupList()
{
    return false;
}

bool CSketvonDoc::ParseMarkupList(const QString&)
{
    return false;
}

bool CSketvonDoc::RequestMarkupScreenshots()
{
    return false;
}

void CSketvonDoc::UpdateZoomLevel(double scale, bool reset)
{
    // A scale that is no size would divide by nothing or count without end.
    if (!std::isfinite(scale) || scale <= 0.0)
        return;
    if (reset) {
        m_zoom.base = scale;
        m_zoom.level = 1;
        m_zoom.scale = 1.0;
        return;
    }
    if (!std::isfinite(m_zoom.base) || m_zoom.base <= 0.0)
        return;
    const double zoom = scale / m_zoom.base;
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return;
    int level = 1;
    for (double power = 2.0; !(power > zoom) && std::isfinite(power); power *= 2.0)
        ++level;
    m_zoom.scale = zoom;
    m_zoom.level = level;
}
