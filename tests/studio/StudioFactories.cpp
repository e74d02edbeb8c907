#include "StudioFactories.h"

#include "TRVStudio.h"

namespace Studio = Brevik::Pav::TRVStudio;

namespace StudioTest {

namespace {

template <typename T>
WidgetMaker plain()
{
    return [] { return std::unique_ptr<QWidget>(new T()); };
}

} // namespace

const std::vector<StudioFactory>& studioFactories()
{
    // One row per styled class: {"<Class>", maker}.
    static const std::vector<StudioFactory> table = {
    };
    return table;
}

std::unique_ptr<QWidget> makeStudioWidget(const QString& className)
{
    for (const StudioFactory& factory : studioFactories()) {
        if (factory.className == className)
            return factory.make();
    }
    return nullptr;
}

} // namespace StudioTest
