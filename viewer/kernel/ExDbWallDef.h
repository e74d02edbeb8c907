#pragma once

// A wall definition: a shape code and two dimensions. The library does not register
// the class.

#include "ExDbObject.h"

class ExDbWallDef : public ExDbObject {
    EX_DECLARE_MEMBERS(ExDbWallDef)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbWallDef();
    ~ExDbWallDef() override;

    virtual int GetKind() const;
    virtual OdInt32 GetShape() const { return m_shape; }

    void Set(OdInt32 shape, OdInt32 t, OdInt32 m);
    void Get(OdInt32& shape, OdInt32& t, OdInt32& m) const;
    OdInt32 GetT() const { return m_t; }
    OdInt32 GetM() const { return m_m; }

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdInt32 m_shape = 0;
    OdInt32 m_t = 0;
    OdInt32 m_m = 0;
};

using ExDbWallDefPtr = OdSmartPtr<ExDbWallDef>;
