// Figures of many timed steps of the viewer benchmarks (cursor steps, snaps), and how
// much the drawing's own display lists recorded meanwhile.
#pragma once

#include "OdGsView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BenchSteps {

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
    double max = 0.0;
};

inline Figures figuresOf(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.p99 = ms[std::min(ms.size() - 1, std::size_t(std::ceil(ms.size() * 0.99)) - 1)];
    f.max = ms.back();
    return f;
}

// Records made by the view's main models: it stays the same while only overlays change.
inline OdUInt64 mainRecords(OdGsView* view)
{
    OdUInt64 records = 0;
    for (const OdGsView::DrawableEntry& entry : view->drawables())
        if (!entry.model.isNull() && entry.model->renderType() == OdGsModel::kMain)
            records += entry.model->recordCount();
    return records;
}

} // namespace BenchSteps
