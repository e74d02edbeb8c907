#pragma once

// Turns lengths, angles and colours into text for prompts and parses what the
// user types. Every parser throws OdError(eInvalidInput) for text it cannot
// read: input loops catch exactly that code to ask again.

#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

class OdCmColor;

class OdUnitsFormatter : public OdRxObject
{
    DRX_DECLARE_MEMBERS(OdUnitsFormatter);

public:
    virtual OdString formatLinear(double value) const = 0;
    virtual double unformatLinear(const OdString& text) const = 0;
    // Angles are radians in the program and what the formatter shows in text.
    virtual OdString formatAngle(double radians) const = 0;
    virtual double unformatAngle(const OdString& text) const = 0;
    virtual OdString formatCmColor(const OdCmColor& color) const = 0;
    virtual OdCmColor unformatCmColor(const OdString& text) const = 0;
};

using OdUnitsFormatterPtr = OdSmartPtr<OdUnitsFormatter>;

// The formatter of a drawing: decimal lengths, decimal degrees, and the colour
// notations "ByLayer", "ByBlock", "Foreground", "None", a palette index ("1" or
// "Color 1") or name ("red" .. "white"), and a true colour "r,g,b". Letter case
// and surrounding blanks do not matter.
class OdDbUnitsFormatter : public OdUnitsFormatter
{
    DRX_DECLARE_MEMBERS(OdDbUnitsFormatter);

public:
    // Digits after the decimal point when formatting (parsing takes any).
    int linearPrecision() const { return m_linearPrecision; }
    void setLinearPrecision(int digits);
    int anglePrecision() const { return m_anglePrecision; }
    void setAnglePrecision(int digits);

    OdString formatLinear(double value) const override;
    double unformatLinear(const OdString& text) const override;
    OdString formatAngle(double radians) const override;
    double unformatAngle(const OdString& text) const override;
    OdString formatCmColor(const OdCmColor& color) const override;
    OdCmColor unformatCmColor(const OdString& text) const override;

private:
    int m_linearPrecision = 4;
    int m_anglePrecision = 0;
};

using OdDbUnitsFormatterPtr = OdSmartPtr<OdDbUnitsFormatter>;
