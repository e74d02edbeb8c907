#pragma once

// An attribute of a block reference: a text with a tag and the flags of its
// definition, owned by the reference.

#include "OdDbText.h"

class OdDbAttributeDefinition;

class OdDbAttribute : public OdDbText {
    DRX_DECLARE_MEMBERS(OdDbAttribute);

public:
    OdDbAttribute() = default;
    OdString tag() const;
    void setTag(const OdString& tag);
    bool isInvisible() const;
    void setInvisible(bool on);
    bool isConstant() const;
    void setConstant(bool on);
    bool isVerifiable() const;
    void setVerifiable(bool on);
    bool isPreset() const;
    void setPreset(bool on);
    OdUInt16 fieldLength() const;
    void setFieldLength(OdUInt16 length);
    // Takes the text properties, tag and flags of the definition, moved by the
    // reference's transformation.
    void setAttributeFromBlock(const OdDbAttributeDefinition* definition, const OdGeMatrix3d& blockTransform);

    bool subWorldDraw(OdGiWorldDraw* worldDraw) const override;

    OdResult dwgInFields(OdDbDwgFiler* filer) override;
    void dwgOutFields(OdDbDwgFiler* filer) const override;
    OdResult dxfInFields(OdDbDxfFiler* filer) override;
    void dxfOutFields(OdDbDxfFiler* filer) const override;

protected:
    bool dxfInTextGroup(OdDbDxfFiler* filer, int groupCode) override;

private:
    void setFlag(OdInt16 flag, bool on);

    OdString m_tag;
    OdInt16 m_flags = 0;
    OdUInt16 m_fieldLength = 0;
};

using OdDbAttributePtr = OdSmartPtr<OdDbAttribute>;
