#include "Markup.h"

namespace {

int g_markupPenLineWeight = 0;

} // namespace

CMarkup* CMarkupList::find(const OdString& markupId) const
{
    for (const std::unique_ptr<CMarkup>& markup : m_markups) {
        if (markup->markupId == markupId)
            return markup.get();
    }
    return nullptr;
}

CMarkup* CMarkupList::append(std::unique_ptr<CMarkup> markup)
{
    m_markups.push_back(std::move(markup));
    return m_markups.back().get();
}

OdCmColor& markupPenColor()
{
    static OdCmColor color;
    return color;
}

int markupPenLineWeight()
{
    return g_markupPenLineWeight;
}

void InitMarkupPen()
{
    markupPenColor().setRGB(255, 0, 0);
    g_markupPenLineWeight = 35;
}
