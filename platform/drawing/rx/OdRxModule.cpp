/*
 * Loads modules on demand from a table of factory functions keyed by name, keeping each loaded
 * module until it is unloaded. One recursive mutex guards both tables. initApp runs while the lock
 * is held, and uninitApp runs after it is released. The linker is a single process-wide object
 * whose reference counting does nothing.
 */
#include "OdRxModule.h"

#include "OdDiagnostics.h"

DRX_DEFINE_ABSTRACT(OdRxModule, OdRxObject)

OdRxModulePtr OdRxDynamicLinker::loadModule(const OdString& name, bool silent)
{
    // Recursive, so an initApp that loads or queries modules on the same thread can lock again
    // without deadlock.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const QString key = name.toQString();
    auto loaded = m_loaded.find(key);
    if (loaded != m_loaded.end())
        return loaded->second;
    auto factory = m_builtIn.find(key);
    if (factory == m_builtIn.end()) {
        if (!silent)
            OdTrace(OD_T("Module %ls is not available\n"), name.toStdWString().c_str());
        return OdRxModulePtr();
    }
    // A null result is not recorded, so the next load calls the factory again.
    OdRxModulePtr module = factory->second();
    if (module.isNull())
        return module;
    // The module is recorded only after initApp returns, so one whose initApp throws is not kept.
    module->initApp();
    m_loaded[key] = module;
    return module;
}

bool OdRxDynamicLinker::unloadModule(const OdString& name)
{
    OdRxModulePtr module;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto loaded = m_loaded.find(name.toQString());
        if (loaded == m_loaded.end())
            return false;
        module = loaded->second;
        m_loaded.erase(loaded);
    }
    // This runs after the module is forgotten and outside the lock, so a load of the same name
    // made meanwhile creates a new instance.
    module->uninitApp();
    return true;
}

OdRxModulePtr OdRxDynamicLinker::getModule(const OdString& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto loaded = m_loaded.find(name.toQString());
    return loaded == m_loaded.end() ? OdRxModulePtr() : loaded->second;
}

void OdRxDynamicLinker::unloadAll()
{
    std::map<QString, OdRxModulePtr> loaded;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Swapping empties the table at once; the modules are then uninitialised outside the lock,
        // in key order.
        loaded.swap(m_loaded);
    }
    for (auto& entry : loaded)
        entry.second->uninitApp();
}

void OdRxDynamicLinker::registerBuiltInModule(const OdString& name, ModuleFactory factory)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // This only affects later loads; an already loaded module of that name stays as it is.
    m_builtIn[name.toQString()] = std::move(factory);
}

void OdRxDynamicLinker::unregisterBuiltInModule(const OdString& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_builtIn.erase(name.toQString());
}

OdRxDynamicLinker* odrxDynamicLinker()
{
    // Never destroyed: modules may still be asked for from static destructors.
    static OdRxDynamicLinker* const linker = new OdRxDynamicLinker;
    return linker;
}
