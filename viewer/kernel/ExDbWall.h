#pragma once

// The integer parameters of a wall: the number of its definition, the number of a
// grid and end and elevation codes the library stores without reading them. The
// library does not register the class.

#include "ExDbObject.h"

class ExDbWall : public ExDbObject {
    EX_DECLARE_MEMBERS(ExDbWall)

public:
    static const OdInt16 lastKnownVersion = 2;

    ExDbWall();
    ~ExDbWall() override;

    // Placeholders other code never calls.
    virtual void MakeMesh(OdDbObjectId id);
    virtual int GetKind() const;
    virtual OdInt32 GetDefineID() const { return m_defineId; }
    virtual void SetDefineID(OdInt32 value) { m_defineId = value; }
    virtual void Redrw();
    virtual void ShowTip(OdString& tip);
    virtual OdInt32 GetGridID() const { return m_gridId; }

    // KS comes last here, not in field order.
    void Set(OdInt32 defineId, OdInt32 gridId, OdInt32 ea, OdInt32 ezb1, OdInt32 ezb2, OdInt32 ezt1, OdInt32 ezt2,
             OdInt32 ks);
    void Get(OdInt32& defineId, OdInt32& gridId, OdInt32& ea, OdInt32& ezb1, OdInt32& ezb2, OdInt32& ezt1,
             OdInt32& ezt2, OdInt32& ks) const;
    OdInt32 GetKS() const { return m_ks; }
    void SetKS(OdInt32 value) { m_ks = value; }
    OdInt32 GetEA() const { return m_ea; }
    void SetEA(OdInt32 value) { m_ea = value; }
    OdInt32 GetEZB1() const { return m_ezb1; }
    void SetEZB1(OdInt32 value) { m_ezb1 = value; }
    OdInt32 GetEZB2() const { return m_ezb2; }
    void SetEZB2(OdInt32 value) { m_ezb2 = value; }
    OdInt32 GetEZT1() const { return m_ezt1; }
    void SetEZT1(OdInt32 value) { m_ezt1 = value; }
    OdInt32 GetEZT2() const { return m_ezt2; }
    void SetEZT2(OdInt32 value) { m_ezt2 = value; }
    int IsOutWall() const { return 0; }

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;

private:
    OdInt32 m_defineId = 0;
    OdInt32 m_ks = 0;
    OdInt32 m_gridId = 0;
    OdInt32 m_ea = 0;
    OdInt32 m_ezb1 = 0;
    OdInt32 m_ezb2 = 0;
    OdInt32 m_ezt1 = 0;
    OdInt32 m_ezt2 = 0;
};

using ExDbWallPtr = OdSmartPtr<ExDbWall>;
