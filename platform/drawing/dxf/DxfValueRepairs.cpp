#include "DxfValueRepairs.h"

#include "OdDbMText.h"
#include "OdDbText.h"

#include <cmath>

namespace DrawingRuntime {

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// One group's rule: what is allowed, what it becomes otherwise, and how to say so.
struct Rule {
    int code;
    bool (*allowed)(double);
    double replacement;
    const char* name;
};

bool anyFinite(double value)
{
    return std::isfinite(value);
}

bool aboveZero(double value)
{
    return std::isfinite(value) && value > 0.0;
}

// Single-line texts and attributes: a width factor is a stretch, above zero; the
// height and angles are numbers. A text of no known height is kept at height 0,
// which draws nothing.
const Rule kTextRules[] = {
    {40, anyFinite, 0.0, "height"},
    {41, aboveZero, 1.0, "width factor"},
    {50, anyFinite, 0.0, "rotation"},
    {51, anyFinite, 0.0, "oblique angle"},
};

// Paragraph texts: 41 is the width of the box to wrap in, where 0 means none.
const Rule kParagraphRules[] = {
    {40, anyFinite, 0.0, "height"},
    {50, anyFinite, 0.0, "rotation"},
};

template <std::size_t N>
bool apply(const Rule (&rules)[N], const std::vector<DxfItem>& items, std::vector<DxfItem>& repaired,
           QStringList& changes)
{
    bool any = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DxfItem& item = items[i];
        // An embedded object (an attribute's paragraph text) has groups of its own.
        if (item.code == 101)
            break;
        if (item.type != OdResBuf::kDouble)
            continue;
        for (const Rule& rule : rules) {
            if (item.code != rule.code || rule.allowed(item.x))
                continue;
            if (!any)
                repaired = items;
            any = true;
            repaired[i].x = rule.replacement;
            changes << QStringLiteral("%1 %2 kept as %3").arg(QLatin1String(rule.name), number(item.x),
                                                                 number(rule.replacement));
        }
    }
    return any;
}

} // namespace

bool repairEntityValues(const OdRxClass* cls, const std::vector<DxfItem>& items, std::vector<DxfItem>& repaired,
                        QStringList& changes)
{
    if (!cls)
        return false;
    if (cls->isDerivedFrom(OdDbText::desc()))
        return apply(kTextRules, items, repaired, changes);
    if (cls->isDerivedFrom(OdDbMText::desc()))
        return apply(kParagraphRules, items, repaired, changes);
    return false;
}

} // namespace DrawingRuntime
