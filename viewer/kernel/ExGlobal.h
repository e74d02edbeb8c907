#pragma once

// The kernel's global operations: registering its classes with the drawing runtime,
// finding or making a drawing's project dictionary, project and layers, and the
// editor object of each view.

#include "Editor/ExEditorObject.h"
#include "ExDbProject.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"

#include <map>
#include <memory>

class ExGlobal {
public:
    ExGlobal() = delete;

    // True registers, false unregisters, the ten classes the program uses, in one
    // order both ways. A second registration throws OdError 313 from ExDbObject, an
    // unregistration without one OdError 255.
    static void RxInit(bool init);

    // The project dictionary ("SketvonProjectDic" in the named objects), made when
    // missing. OdError_NotThatKindOfClass when either is no dictionary.
    static OdDbObjectId _GetNamedDictionaryId(OdDbDatabase* database);
    // The named objects dictionary, open for read, the project dictionary made sure of.
    static OdDbDictionaryPtr _GetDictionary(OdDbDatabase* database);
    // The database's project ("SketvonProject"), made when missing.
    static OdDbObjectId _CreateProject(OdDbDatabase* database);
    // The database's project, open for read.
    static ExDbProjectPtr _GetProject(OdDbDatabase* database);
    // The layer of a layer type, made when missing: "SketvonLayer<type>", colour index
    // 6 for type 0, 3 for type 2 and 7 for any other, linetype CONTINUOUS.
    static OdDbObjectId addLayer(OdDbDatabase* database, int layerType);

    // The projects made in this process by database. Keyed by the database's address
    // and holding the project's handle, never its id: a database made later at the
    // same address resolves the handle in itself and is checked before use.
    static std::map<const OdDbDatabase*, OdDbHandle> _mapDatabase2Project;

    // The view's editor, made on the view's first request; the same one until
    // removeViewEditor.
    static OdExEditorObject* getViewEditor(const CView* view);
    // Destroys the view's editor; a view without one is passed over.
    static void removeViewEditor(const CView* view);

    // The editors by view; the map owns them.
    static std::map<const CView*, std::unique_ptr<OdExEditorObject>> _mapView2Editor;
};
