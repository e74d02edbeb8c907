#pragma once

// The usual implementation of a transient drawable: no id, not persistent, and the
// graphics-system node that caches its drawing kept for the graphics system.

#include "OdGiDrawable.h"

template <class T = OdGiDrawable>
class OdGiDrawableImpl : public T {
public:
    void setGsNode(OdGsCache* node) override { m_gsNode = node; }
    OdGsCache* gsNode() const override { return m_gsNode; }
    bool isPersistent() const override { return false; }
    OdDbStub* id() const override { return nullptr; }

private:
    OdGsCache* m_gsNode = nullptr;
};
