#pragma once

// A drawing: its objects by handle, its tables and dictionaries, its header values,
// its undo records and transactions.

#include "OdCmColor.h"
#include "OdDbDate.h"
#include "OdDbObject.h"
#include "OdDbObjectId.h"
#include "OdGeExtents3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdRxClass.h"

#include <memory>

class OdDbHostAppServices;

namespace DrawingRuntime {
class DatabaseImpl;
class DatabaseHeader;
}

class OdDbUnitsFormatter;

class OdDbDatabase : public OdRxObject {
    DRX_DECLARE_MEMBERS(OdDbDatabase);

public:
    OdDbDatabase();
    ~OdDbDatabase() override;

    // Makes the default objects: the tables with their standard records, layer "0",
    // the model and paper space blocks with their layouts, the named-objects,
    // layout, material and plot-settings dictionaries and the header values.
    void initialize(OdDb::MeasurementValue measurement = OdDb::kEnglish);

    OdDbHostAppServices* appServices() const;
    void setAppServices(OdDbHostAppServices* services);
    OdString getFilename() const;
    void setFilename(const OdString& fileName);

    // Objects and handles.
    // Adds an object to the database under the owner and returns its id; a null handle
    // takes the next free one. Throws OdError(eAlreadyInDb) for a resident object and
    // OdError(eHandleInUse) for a handle that is taken.
    OdDbObjectId addOdDbObject(OdDbObject* object, OdDbObjectId ownerId = OdDbObjectId(),
                               const OdDbHandle& handle = OdDbHandle());
    // The id of a handle; null when the database has no such object (unless asked to
    // make an id for it, as readers do for references to objects read later).
    OdDbObjectId getOdDbObjectId(const OdDbHandle& handle, bool createIfNotFound = false);
    OdDbHandle handseed() const;
    OdUInt64 numberOfObjects() const;

    // Tables, dictionaries and standard records.
    OdDbObjectId getBlockTableId() const;
    OdDbObjectId getLayerTableId() const;
    OdDbObjectId getLinetypeTableId() const;
    OdDbObjectId getTextStyleTableId() const;
    OdDbObjectId getViewportTableId() const;
    OdDbObjectId getViewTableId() const;
    OdDbObjectId getUCSTableId() const;
    OdDbObjectId getDimStyleTableId() const;
    OdDbObjectId getRegAppTableId() const;
    OdDbObjectId getNamedObjectsDictionaryId() const;
    // The layout dictionary; made (and entered in the named objects) when asked with
    // createIfNotFound and missing.
    OdDbObjectId getLayoutDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getMaterialDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getPlotSettingsDictionaryId(bool createIfNotFound = false);
    OdDbObjectId getModelSpaceId() const;
    OdDbObjectId getPaperSpaceId() const;
    OdDbObjectId getLayerZeroId() const;
    OdDbObjectId getLinetypeByLayerId() const;
    OdDbObjectId getLinetypeByBlockId() const;
    OdDbObjectId getLinetypeContinuousId() const;
    OdDbObjectId getTextStyleStandardId() const;
    OdDbObjectId getDimStyleStandardId() const;
    OdDbObjectId getMaterialByLayerId() const;
    OdDbObjectId getMaterialByBlockId() const;
    OdDbObjectId getMaterialGlobalId() const;

    // Layouts.
    OdDbObjectId currentLayoutId() const;
    OdDbObjectId findLayoutNamed(const OdString& name) const;
    // Makes the layout current; the model layout turns TILEMODE on, any other off.
    // Throws OdError(eKeyNotFound) for a name or id that is no layout.
    void setCurrentLayout(const OdString& name);
    void setCurrentLayout(const OdDbObjectId& layoutId);
    // The block of the current layout.
    OdDbObjectId getActiveLayoutBTRId() const;
    // The viewport the user works in: with TILEMODE on the viewport table's active
    // record, otherwise the current layout's active viewport entity (else its first
    // viewport entity). Null when there is none.
    OdDbObjectId activeViewportId() const;
    // A new paper-space layout with its own block; throws OdError(eDuplicateKey) for a
    // name in use.
    OdDbObjectId createLayout(const OdString& name, OdDbObjectId* blockId = nullptr);

    // Header values.
    bool getTILEMODE() const;
    void setTILEMODE(bool on);
    OdDbObjectId getCLAYER() const;
    void setCLAYER(const OdDbObjectId& layerId);
    OdCmColor getCECOLOR() const;
    void setCECOLOR(const OdCmColor& color);
    OdDbObjectId getCELTYPE() const;
    void setCELTYPE(const OdDbObjectId& linetypeId);
    double getCELTSCALE() const;
    void setCELTSCALE(double scale);
    OdDb::LineWeight getCELWEIGHT() const;
    void setCELWEIGHT(OdDb::LineWeight weight);
    double getLTSCALE() const;
    void setLTSCALE(double scale);
    bool getPSLTSCALE() const;
    void setPSLTSCALE(bool on);
    OdGePoint3d getEXTMIN() const;
    OdGePoint3d getEXTMAX() const;
    void setEXTMIN(const OdGePoint3d& point);
    void setEXTMAX(const OdGePoint3d& point);
    OdGePoint2d getLIMMIN() const;
    OdGePoint2d getLIMMAX() const;
    void setLIMMIN(const OdGePoint2d& point);
    void setLIMMAX(const OdGePoint2d& point);
    bool getLIMCHECK() const;
    void setLIMCHECK(bool on);
    double getANGBASE() const;
    void setANGBASE(double angle);
    double getTEXTSIZE() const;
    void setTEXTSIZE(double size);
    OdDbObjectId getTEXTSTYLE() const;
    void setTEXTSTYLE(const OdDbObjectId& styleId);
    OdInt16 getPDMODE() const;
    void setPDMODE(OdInt16 mode);
    double getPDSIZE() const;
    void setPDSIZE(double size);
    bool getLWDISPLAY() const;
    void setLWDISPLAY(bool on);
    int getDWGCODEPAGE() const;
    void setDWGCODEPAGE(int codePage);
    OdDb::MeasurementValue getMEASUREMENT() const;
    void setMEASUREMENT(OdDb::MeasurementValue value);
    // 1: colour-dependent plot styles, 0: named plot styles.
    bool getPSTYLEMODE() const;
    void setPSTYLEMODE(bool colorDependent);
    OdGePoint3d getINSBASE() const;
    void setINSBASE(const OdGePoint3d& point);
    OdDbDate getTDCREATE() const;
    OdDbDate getTDUPDATE() const;
    void setTDCREATE(const OdDbDate& date);
    void setTDUPDATE(const OdDbDate& date);
    // Creation and update in universal time ($TDUCREATE, $TDUUPDATE).
    OdDbDate getTDUCREATE() const;
    OdDbDate getTDUUPDATE() const;
    void setTDUCREATE(const OdDbDate& date);
    void setTDUUPDATE(const OdDbDate& date);

    // Undo. Changes are recorded only inside an undo record: the first write open of
    // an object in a record keeps its state; undo restores the last record as a
    // whole or, when an object refuses its state, reports the error and leaves every
    // object as it was before the undo.
    void startUndoRecord();
    bool hasUndo() const;
    void undo();
    void clearUndo();
    bool isUndoRecording() const;
    void disableUndoRecording(bool disable);

    // Transactions: changes between start and end belong to the enclosing undo
    // record; abort puts the objects back as they were at the start.
    void startTransaction();
    void endTransaction();
    void abortTransaction();
    int numActiveTransactions() const;

    DrawingRuntime::DatabaseImpl& impl() const { return *m_impl; }

    // The units formatter of the drawing (also given by its OdDbBaseDatabasePE).
    OdDbUnitsFormatter& formatter();

private:
    friend class DrawingRuntime::DatabaseImpl;
    std::unique_ptr<DrawingRuntime::DatabaseImpl> m_impl;
};

using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;

// The universal creation and update dates of the drawing, as its header keeps them.
void odDbSetTDUCREATE(OdDbDatabase& database, const OdDbDate& date);
void odDbSetTDUUPDATE(OdDbDatabase& database, const OdDbDate& date);
