#pragma once

// A drawing context over a drawing database: drawables are the database's objects,
// lineweights follow the drawing's LWDISPLAY, and the palette follows the background
// colour the device is given.

#include "OdDbDatabase.h"
#include "OdGiCommon.h"
#include "OdGiWorldDraw.h"

class OdGiContextForDbDatabase : public OdGiContext {
public:
    OdGiContextForDbDatabase() = default;
    ~OdGiContextForDbDatabase() override;

    // With holdReference the context keeps the database alive.
    void setDatabase(OdDbDatabase* database, bool holdReference = true);
    OdDbDatabase* getDatabase() const { return m_database; }
    OdDbDatabase* database() const override { return m_database; }

    // Whether views cache the drawing in a graphics-system model.
    void enableGsModel(bool enable) { m_gsModel = enable; }
    bool useGsModel() const { return m_gsModel; }

    virtual void setPaletteBackground(ODCOLORREF background) { m_background = background; }
    virtual ODCOLORREF paletteBackground() const { return m_background; }

    bool isLineWeightDisplayOn() const override;
    OdString textFontFamily() const override { return m_fontFamily; }
    void setTextFontFamily(const OdString& family) { m_fontFamily = family; }

private:
    OdDbDatabase* m_database = nullptr;
    OdDbDatabasePtr m_heldDatabase;
    bool m_gsModel = true;
    ODCOLORREF m_background = ODRGB(0, 0, 0);
    OdString m_fontFamily;
};
