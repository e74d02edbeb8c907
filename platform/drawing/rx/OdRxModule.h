#pragma once

// Modules of the runtime. All of them are built in: loadModule answers from the table
// of built-in modules, and a name without an entry gives a null module.

#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

#include <functional>
#include <map>
#include <mutex>

class OdRxModule : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdRxModule);

public:
    virtual OdString moduleName() const = 0;
    // Called once when the module is loaded and once when it is unloaded.
    virtual void initApp() {}
    virtual void uninitApp() {}
};

using OdRxModulePtr = OdSmartPtr<OdRxModule>;

class OdRxDynamicLinker : public OdRxObject {
public:
    using ModuleFactory = std::function<OdRxModulePtr()>;

    // The loaded module of that name (loading it on first use), or null when no
    // built-in module has the name. Silent loads report nothing; others trace the miss.
    OdRxModulePtr loadModule(const OdString& name, bool silent = true);
    // True when the module was loaded; it is uninitialised and forgotten.
    bool unloadModule(const OdString& name);
    OdRxModulePtr getModule(const OdString& name) const;
    void unloadAll();

    // Adds a module to the built-in table (replacing one of the same name).
    void registerBuiltInModule(const OdString& name, ModuleFactory factory);
    void unregisterBuiltInModule(const OdString& name);

    void addRef() override {}
    void release() override {}

private:
    mutable std::recursive_mutex m_mutex;
    std::map<QString, ModuleFactory> m_builtIn;
    std::map<QString, OdRxModulePtr> m_loaded;
};

OdRxDynamicLinker* odrxDynamicLinker();
