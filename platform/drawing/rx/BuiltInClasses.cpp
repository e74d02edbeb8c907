#include "BuiltInClasses.h"

#include "OdGiDrawable.h"
#include "OdRxDictionary.h"
#include "OdRxModule.h"
#include "OdStreamBuf.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace DrawingRuntime {

namespace {

using LayerRegistration = std::pair<ClassLayer, void (*)()>;

// Filled while the library's static objects are constructed, before any caller can
// look a class up; a function-local static so that it exists for the first of them.
std::vector<LayerRegistration>& layerRegistrations()
{
    static std::vector<LayerRegistration> registrations;
    return registrations;
}

std::atomic<bool> g_registered{false};

} // namespace

LayerClasses::LayerClasses(ClassLayer layer, void (*registerClasses)())
{
    if (g_registered.load()) {
        // Too late to be part of the registry's first filling: a programming error
        // that would leave classes unknown by name, so it is told, never hidden.
        std::fprintf(stderr, "DrawingRuntime: classes of layer %d registered after the first lookup\n",
                     static_cast<int>(layer));
        registerClasses();
        return;
    }
    layerRegistrations().emplace_back(layer, registerClasses);
}

void registerBuiltInClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Parents first, as the registered chain needs them.
        OdRxClass* (*const records[])() = {
            &OdRxObject::desc, &OdRxClass::desc, &OdRxDictionary::desc, &OdRxDictionaryIterator::desc,
            &OdRxModule::desc, &OdStreamBuf::desc, &OdGiDrawable::desc};
        for (auto record : records)
            record();
        std::vector<LayerRegistration> layers = layerRegistrations();
        std::stable_sort(layers.begin(), layers.end(),
                         [](const LayerRegistration& a, const LayerRegistration& b) { return a.first < b.first; });
        for (const LayerRegistration& layer : layers)
            layer.second();
        g_registered.store(true);
    });
}

} // namespace DrawingRuntime
