#pragma once

// Layer filters: a tree of filters under the root "All", which the runtime makes
// and which accepts every layer. The filters a drawing stores are id filters (a
// fixed set of layers); they live as LAYER_FILTER records in the dictionary
// "ACAD_LAYERFILTERS" of the layer table's extension dictionary.

#include "OdArray.h"
#include "OdDbDatabase.h"
#include "OdDbObject.h"
#include "OdRxObject.h"
#include "OdString.h"

#include <vector>

class OdDbDatabase;
class OdDbLayerTableRecord;
class OdLyLayerFilter;
using OdLyLayerFilterPtr = OdSmartPtr<OdLyLayerFilter>;
using OdLyLayerFilterArray = OdArray<OdLyLayerFilterPtr>;

class OdLyLayerFilter : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdLyLayerFilter);

public:
    OdLyLayerFilter() = default;
    ~OdLyLayerFilter() override;
    virtual OdString name() const { return m_name; }
    virtual OdResult setName(const OdString& name);
    // The filter holding this one (null for the root); not counted.
    OdLyLayerFilter* parent() const { return m_parent; }
    const OdLyLayerFilterArray& getNestedFilters() const { return m_nested; }
    // Takes the filter into this one's list (out of the one that held it).
    void addNested(OdLyLayerFilter* filter);
    // eKeyNotFound when the filter is not nested here.
    OdResult removeNested(OdLyLayerFilter* filter);
    // Made by the runtime rather than stored in the drawing.
    virtual bool dynamicallyGenerated() const { return m_generated; }
    void setDynamicallyGenerated(bool generated) { m_generated = generated; }
    virtual bool isIdFilter() const { return false; }
    // Whether the layer passes; the plain filter accepts every layer.
    virtual bool filter(OdDbLayerTableRecord* layer) const;
    // No editor here: eNotApplicable.
    virtual OdResult showEditor() { return eNotApplicable; }

private:
    OdString m_name;
    OdLyLayerFilter* m_parent = nullptr;
    OdLyLayerFilterArray m_nested;
    bool m_generated = false;
};

// A filter of a fixed set of layers.
class OdLyLayerGroup : public OdLyLayerFilter {
    DRX_DECLARE_MEMBERS(OdLyLayerGroup);

public:
    OdLyLayerGroup() = default;
    bool isIdFilter() const override { return true; }
    bool filter(OdDbLayerTableRecord* layer) const override;
    void addLayerId(const OdDbObjectId& id);
    void removeLayerId(const OdDbObjectId& id);
    const OdDbObjectIdArray& layerIds() const { return m_ids; }

private:
    OdDbObjectIdArray m_ids;
};

using OdLyLayerGroupPtr = OdSmartPtr<OdLyLayerGroup>;

// A filter as the drawing stores it: the names of its layers.
class OdDbLayerFilter : public OdDbObject {
    DRX_DECLARE_MEMBERS(OdDbLayerFilter);

public:
    OdDbLayerFilter() = default;
    int layerCount() const;
    OdString getAt(int index) const;
    void add(const OdString& layerName);
    void remove(const OdString& layerName);

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

private:
    std::vector<OdString> m_names;
};

using OdDbLayerFilterPtr = OdSmartPtr<OdDbLayerFilter>;

class OdLyLayerFilterManager : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdLyLayerFilterManager);

public:
    OdLyLayerFilterManager() = default;
    // A fresh tree: the root "All" with the stored filters nested, in name order;
    // the current filter is the root. Stored filters that cannot be read, and
    // layer names no layer has, are left out and traced.
    OdResult getFilters(OdLyLayerFilterPtr& root, OdLyLayerFilterPtr& current);
    // Stores the id filters of the tree in place of those stored before, inside
    // the database's undo record; the current filter is not stored.
    OdResult setFilters(const OdLyLayerFilterPtr& root, const OdLyLayerFilterPtr& current);

private:
    friend OdSmartPtr<OdLyLayerFilterManager> odlyGetLayerFilterManager(OdDbDatabase* database);
    // Counted: the manager may outlive the caller's hold on the database.
    OdSmartPtr<OdDbDatabase> m_database;
};

using OdLyLayerFilterManagerPtr = OdSmartPtr<OdLyLayerFilterManager>;

// The filter manager of the database; null for a null database.
OdLyLayerFilterManagerPtr odlyGetLayerFilterManager(OdDbDatabase* database);
