/*
 * Holds the kernel's process-wide state and its drawing-level lookups. RxInit runs one table of
 * class registrations or unregistrations. The project helpers find or make the project dictionary
 * under the named objects dictionary, and the project entry inside it. _GetProject uses a
 * remembered handle only after checking it against the database, and otherwise falls back to
 * _CreateProject, which records the handle of each project it adds. addLayer finds or makes one
 * layer per type, and view editors are made on first request and owned by a map keyed by view.
 */
#include "ExGlobal.h"

#include "ExDbAxis.h"
#include "ExDbEntity.h"
#include "ExDbGrid.h"
#include "ExDbLevel.h"
#include "ExDbNode.h"
#include "ExDbObject.h"
#include "ExDbProject.h"
#include "ExDbSection.h"
#include "ExDbSectionCalLine.h"
#include "ExDbStretch.h"
#include "OdDbLayerTable.h"
#include "OdDbSymbolTable.h"
#include "OdDbTables.h"

#include <QString>

// In this file, entries are added only by _CreateProject and are never erased.
std::map<const OdDbDatabase*, OdDbHandle> ExGlobal::_mapDatabase2Project;

namespace {

const OdChar* const kProjectDictionary = OD_T("SketvonProjectDic");
const OdChar* const kProjectKey = OD_T("SketvonProject");

// Any object that is not a dictionary throws OdError_NotThatKindOfClass, naming its real class.
// The object must not be null, because the throw path calls isA on it.
OdDbDictionaryPtr asDictionary(const OdDbObjectPtr& object)
{
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get());
    if (dictionary.isNull())
        throw OdError_NotThatKindOfClass(object->isA(), OdDbDictionary::desc());
    return dictionary;
}

// Makes the project dictionary when it is missing, then opens it for read.
OdDbDictionaryPtr openProjectDictionary(OdDbDatabase* database)
{
    return asDictionary(ExGlobal::_GetNamedDictionaryId(database).safeOpenObject());
}

} // namespace

void ExGlobal::RxInit(bool init)
{
    // Unregistration takes the same order: ExDbObject goes first although three
    // classes are registered under it.
    using Step = void (*)();
    static const Step registerSteps[] = {
        [] { ExDbObject::rxInit(); },  [] { ExDbEntity::rxInit(); }, [] { ExDbProject::rxInit(); },
        [] { ExDbLevel::rxInit(); },   [] { ExDbNode::rxInit(); },   [] { ExDbAxis::rxInit(); },
        [] { ExDbGrid::rxInit(); },    [] { ExDbSection::rxInit(); }, [] { ExDbStretch::rxInit(); },
        [] { ExDbSectionCalLine::rxInit(); },
    };
    static const Step unregisterSteps[] = {
        &ExDbObject::rxUninit, &ExDbEntity::rxUninit, &ExDbProject::rxUninit, &ExDbLevel::rxUninit,
        &ExDbNode::rxUninit,   &ExDbAxis::rxUninit,   &ExDbGrid::rxUninit,    &ExDbSection::rxUninit,
        &ExDbStretch::rxUninit, &ExDbSectionCalLine::rxUninit,
    };
    // init picks which table runs. If a step throws, the steps after it are not run, while the
    // earlier ones stay done.
    for (Step step : init ? registerSteps : unregisterSteps)
        step();
}

OdDbObjectId ExGlobal::_GetNamedDictionaryId(OdDbDatabase* database)
{
    OdDbDictionaryPtr named = asDictionary(database->getNamedObjectsDictionaryId().safeOpenObject());
    const OdDbObjectId found = named->getAt(kProjectDictionary);
    if (!found.isNull()) {
        // The found entry is opened only to check its kind: a non-dictionary under the name throws
        // instead of being returned.
        asDictionary(found.safeOpenObject());
        return found;
    }
    OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
    // named was opened for read and setAt needs write access; downgradeOpen returns it to read
    // once it owns the new dictionary.
    named->upgradeOpen();
    const OdDbObjectId id = named->setAt(kProjectDictionary, dictionary.get());
    named->downgradeOpen();
    return id;
}

OdDbDictionaryPtr ExGlobal::_GetDictionary(OdDbDatabase* database)
{
    // Called only to make the project dictionary if it is missing; the id it returns is not used.
    _GetNamedDictionaryId(database);
    return asDictionary(database->getNamedObjectsDictionaryId().safeOpenObject());
}

OdDbObjectId ExGlobal::_CreateProject(OdDbDatabase* database)
{
    OdDbDictionaryPtr dictionary = openProjectDictionary(database);
    ExDbProjectPtr project;
    if (OdDbObjectPtr found = dictionary->getAt(kProjectKey, OdDb::kForRead); !found.isNull()) {
        project = ExDbProject::cast(found.get());
        if (project.isNull())
            throw OdError_NotThatKindOfClass(found->isA(), ExDbProject::desc());
        project->upgradeOpen();
    } else {
        project = ExDbProject::createObject();
    }
    // Only a project made just now is outside the database. It is added under the key, which gives
    // it a handle, and that handle is recorded. A project already in the dictionary leaves both
    // the dictionary and the map unchanged.
    if (!project->isDBRO()) {
        dictionary->upgradeOpen();
        dictionary->setAt(kProjectKey, project.get());
        _mapDatabase2Project[database] = project->getDbHandle();
    }
    return project->objectId();
}

ExDbProjectPtr ExGlobal::_GetProject(OdDbDatabase* database)
{
    OdDbObjectId id;
    const auto recorded = _mapDatabase2Project.find(database);
    if (recorded != _mapDatabase2Project.end()) {
        // The address may belong to a database made after the recorded one died: the
        // handle counts only where it names this database's project entry.
        const OdDbObjectId candidate = database->getOdDbObjectId(recorded->second);
        // All three checks must hold: the handle resolves, the object is an ExDbProject, and it is
        // the entry under the project key. Otherwise the project is looked up or made anew.
        if (candidate.isValid() && !ExDbProject::cast(candidate.openObject().get()).isNull()
            && openProjectDictionary(database)->getAt(kProjectKey) == candidate)
            id = candidate;
    }
    if (id.isNull())
        id = _CreateProject(database);
    OdDbObjectPtr object = id.safeOpenObject();
    ExDbProjectPtr project = ExDbProject::cast(object.get());
    if (project.isNull())
        throw OdError_NotThatKindOfClass(object->isA(), ExDbProject::desc());
    return project;
}

OdDbObjectId ExGlobal::addLayer(OdDbDatabase* database, int layerType)
{
    OdInt16 colorIndex = 7;
    if (layerType == 0)
        colorIndex = 6;
    else if (layerType == 2)
        colorIndex = 3;
    // The runtime refuses a nameless layer: each type is named after its number.
    const OdString name(QStringLiteral("SketvonLayer%1").arg(layerType));
    OdDbLayerTablePtr layers = database->getLayerTableId().safeOpenObject();
    // Searches from the first record, skipping erased ones, and returns the first layer with this
    // name without changing anything.
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(true, true); !it->done(); it->step(true, true)) {
        if (it->getRecord()->getName() == name)
            return it->getRecordId();
    }
    // The table was opened for read, and adding a record needs write access.
    layers->upgradeOpen();
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(name);
    layer->setColorIndex(colorIndex);
    OdDbSymbolTablePtr linetypes = database->getLinetypeTableId().safeOpenObject();
    layer->setLinetypeObjectId(linetypes->getAt(OD_T("CONTINUOUS")));
    return layers->add(layer.get());
}

std::map<const CView*, std::unique_ptr<OdExEditorObject>> ExGlobal::_mapView2Editor;

OdExEditorObject* ExGlobal::getViewEditor(const CView* view)
{
    // operator[] inserts an empty pointer for a view not seen before, which is then filled; later
    // calls find the same editor.
    std::unique_ptr<OdExEditorObject>& editor = _mapView2Editor[view];
    if (!editor)
        editor = std::make_unique<OdExEditorObject>();
    return editor.get();
}

void ExGlobal::removeViewEditor(const CView* view)
{
    const auto it = _mapView2Editor.find(view);
    if (it == _mapView2Editor.end())
        return;
    // Out of the map first: the editor's end may run code that asks for editors.
    std::unique_ptr<OdExEditorObject> editor = std::move(it->second);
    // The editor is destroyed when the local pointer goes out of scope, after this erase.
    _mapView2Editor.erase(it);
}
