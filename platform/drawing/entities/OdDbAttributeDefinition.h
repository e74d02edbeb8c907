#pragma once

// The definition of an attribute in a block: a text with a tag, a prompt and the
// flags (invisible, constant, verify, preset) that inserts of the block copy.

#include "OdDbText.h"

class OdDbAttributeDefinition : public OdDbText {
    DRX_DECLARE_MEMBERS(OdDbAttributeDefinition);

public:
    OdDbAttributeDefinition() = default;
    OdString tag() const;
    void setTag(const OdString& tag);
    OdString prompt() const;
    void setPrompt(const OdString& prompt);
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
    OdString m_prompt;
    OdInt16 m_flags = 0;
    OdUInt16 m_fieldLength = 0;
};

using OdDbAttributeDefinitionPtr = OdSmartPtr<OdDbAttributeDefinition>;
