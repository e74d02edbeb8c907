/*
 * Builds one comparison drawing by copying the symbol-table records and entities of two drawings,
 * a source and a destination, into a result database. It then lets the viewer show or hide each
 * set, move the destination set, and switch copies by category. Record copies fill m_idMap, which
 * sends ids from either input drawing to result records; the entity copies look up layers,
 * dimension styles, linetypes and text styles there. So linetypes and materials must be copied
 * before layers, linetypes before dimension styles, and the tables before any entities. Each
 * entity copy is also recorded by the handle of its original in m_sourceMap or m_destMap; when the
 * copy is visible its id also goes to m_sourceIds or m_destIds, which the show and transform
 * switches walk. m_copyPath follows nested block definitions while they are being copied, and one
 * console hook is shared by every engine.
 */
#include "CompareEngine.h"

#include "FrameApplication.h"
#include "MainFrameBase.h"
#include "dialogs/MessageBox.h"

#include "OdDb2dPolyline.h"
#include "OdDb3dPolyline.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDimension.h"
#include "OdDbEllipse.h"
#include "OdDbHatch.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayerTable.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbMText.h"
#include "OdDbMaterial.h"
#include "OdDbPolyline.h"
#include "OdDbProxy.h"
#include "OdDbSolid.h"
#include "OdDbSpline.h"
#include "OdDbTables.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "OdError.h"

#include <set>

namespace {

// A function-local static, so the hook exists on first use and all engines share it.
CCompareEngine::ConsoleHook& consoleHook()
{
    static CCompareEngine::ConsoleHook hook;
    return hook;
}

// The error of one reference or hatch goes to the user; the run goes on.
void showCopyError(const OdError& error, const char* caption)
{
    // With no application instance the message box gets no owner window.
    QWidget* owner = nullptr;
    if (Frame::FrameApplication* app = Frame::FrameApplication::instance())
        owner = app->mainFrame();
    Frame::FrameMessageBox::show(owner, error.description().toQString(), QString::fromLatin1(caption),
                                 Frame::MessageIcon::Exclamation, Frame::MessageButtons::Ok);
}

// Builds a true-colour OdCmColor from three 0–255 channel values.
OdCmColor rgb(OdUInt8 red, OdUInt8 green, OdUInt8 blue)
{
    OdCmColor color;
    color.setRGB(red, green, blue);
    return color;
}

// Used as the end parameter of copied ellipses, so each copy runs a full turn from 0.
constexpr double kTwoPi = 6.283185307179586;

} // namespace

// Replaces the shared hook for every engine, not just this one.
void CCompareEngine::setConsoleHook(ConsoleHook hook)
{
    consoleHook() = std::move(hook);
}

// An empty hook tests false, so printing does nothing until setConsoleHook has given a callable.
void CCompareEngine::printConsole(const OdString& text)
{
    if (consoleHook())
        consoleHook()(text);
}

// Fills m_categoryColors with six fixed colours; the third and sixth are the same grey.
CCompareEngine::CCompareEngine()
    : m_categoryColors{rgb(255, 48, 48), rgb(255, 0, 255), rgb(136, 136, 136),
                       rgb(0, 255, 0),   rgb(28, 134, 238), rgb(136, 136, 136)}
{
}

// Takes its flag and does nothing.
void CCompareEngine::EmptyToggle(bool) {}

// ---------------------------------------------------------------------------------------
// View and switches

void CCompareEngine::SetResultView(OdDbDatabase* result)
{
    // Sentinels kept when the extents call fails; min minus max is then -2e20 on each axis.
    OdGePoint3d minimum(1e20, 1e20, 1e20);
    OdGePoint3d maximum(-1e20, -1e20, -1e20);
    {
        // Model space is opened read-only in its own scope, so it is closed before the viewport
        // table is opened for write.
        OdDbBlockTableRecordPtr space = result->getModelSpaceId().safeOpenObject();
        OdGeExtents3d extents;
        // Extents (0,0)–(100,50) give centre (50,25), height 52.5 and width 105 below. If the call
        // fails, the sentinels give centre (0,0) and a view 2.1e20 wide and high.
        if (space->getGeomExtents(extents) == eOk) {
            minimum = extents.minPoint();
            maximum = extents.maxPoint();
        }
    }
    // Only the active viewport record of the viewport table is changed; other viewports keep their
    // views.
    OdDbViewportTablePtr table = result->getViewportTableId().safeOpenObject(OdDb::kForWrite);
    OdDbViewportTableRecordPtr active = table->getActiveViewportId().safeOpenObject(OdDb::kForWrite);
    const OdGePoint3d centre = minimum + (maximum - minimum) * 0.5;
    active->setCenterPoint(OdGePoint2d(centre.x, centre.y));
    // The 1.05 factor leaves a 5% margin around the drawn extents in each direction.
    active->setHeight(1.05 * std::fabs(maximum.y - minimum.y));
    active->setWidth(1.05 * std::fabs(maximum.x - minimum.x));
    // A high circle-sides value draws arcs and circles with many segments, so curved copies look
    // smooth when zoomed.
    active->setCircleSides(20000);
}

// Only ids gathered while copying are switched, and those hold just the copies that were visible
// when made. Copies that began invisible stay hidden.
void CCompareEngine::setVisibility(const std::vector<OdDbObjectId>& ids, bool show)
{
    for (const OdDbObjectId& id : ids) {
        // A command in the result document may have erased a copy: the others still switch.
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
        // A null cast also skips ids whose object is no longer an entity.
        if (!entity.isNull())
            entity->setVisibility(show ? OdDb::kVisible : OdDb::kInvisible);
    }
}

// Acts on every visible copy taken from the source drawing, including copies inside copied block
// definitions.
void CCompareEngine::ShowSource(bool show)
{
    setVisibility(m_sourceIds, show);
}

// Same as ShowSource, for the copies taken from the destination drawing.
void CCompareEngine::ShowDest(bool show)
{
    setVisibility(m_destIds, show);
}

// Calling it with true and then false applies m_forwardMatrix and m_inverseMatrix in turn, which
// returns the copies to their place if the two matrices are inverses.
void CCompareEngine::TransformDest(bool forward)
{
    for (const OdDbObjectId& id : m_destIds) {
        OdDbEntityPtr entity = OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
        if (entity.isNull())
            continue;
        // Contents of block definitions lie in block coordinates and move with their
        // references; only the copies in the result's model space are moved.
        if (entity->ownerId() != entity->database()->getModelSpaceId())
            continue;
        // m_destIds also holds the copies made inside block definitions, which is why the owner
        // check above is needed. Moving them as well would move each reference's contents twice.
        entity->transformBy(forward ? m_forwardMatrix : m_inverseMatrix);
    }
}

// Walks the whole map on each call. Every entry whose value equals category gets the given
// visibility, cast straight to OdDb::Visibility, so the caller must pass one of that enum's
// values.
void CCompareEngine::SetCategoryVisibility(int category, int visibility)
{
    // Entries map an entity id to its category number; the key is opened for write.
    for (const auto& entry : m_categoryMap) {
        if (entry.second != category)
            continue;
        OdDbEntityPtr entity = OdDbEntity::cast(entry.first.openObject(OdDb::kForWrite).get());
        if (!entity.isNull())
            entity->setVisibility(static_cast<OdDb::Visibility>(visibility));
    }
}

// ---------------------------------------------------------------------------------------
// Tables

OdDbObjectId CCompareEngine::mapped(const OdDbObjectId& id) const
{
    // A null id means the record was never mapped. Every caller tests for null and then keeps the
    // result's default instead of setting the property.
    const auto found = m_idMap.find(id);
    return found == m_idMap.end() ? OdDbObjectId() : found->second;
}

// For each linetype of from, maps it to the result's linetype of the same name, or adds a full
// copy. The layer and dimension-style copies look up these mappings later.
void CCompareEngine::CopyLinetypes(OdDbDatabase* from, OdDbDatabase* result)
{
    OdDbLinetypeTablePtr table = from->getLinetypeTableId().safeOpenObject();
    OdDbLinetypeTablePtr target = result->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    // The source table is only read; the target stays open for write for the whole walk so each
    // add goes straight in.
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbLinetypeTableRecordPtr record = it->getRecordId().safeOpenObject();
        const OdDbObjectId recordId = record->objectId();
        try {
            // Names are unique ignoring case, so the table's lookup finds the one match.
            const OdDbObjectId existing = target->getAt(record->getName());
            // An existing name wins: the result's own pattern is used and the source's dashes are
            // not compared.
            if (!existing.isNull()) {
                m_idMap[recordId] = existing;
                continue;
            }
            OdDbLinetypeTableRecordPtr copy = OdDbLinetypeTableRecord::createObject();
            copy->setName(record->getName());
            copy->setComments(record->comments());
            copy->setIsScaledToFit(record->isScaledToFit());
            copy->setPatternLength(record->patternLength());
            copy->setNumDashes(record->numDashes());
            // setNumDashes comes before this loop so that the per-dash setters address indices 0
            // to numDashes-1 of the copy.
            for (int i = 0; i < record->numDashes(); ++i) {
                copy->setDashLengthAt(i, record->dashLengthAt(i));
                copy->setShapeNumberAt(i, record->shapeNumberAt(i));
                copy->setTextAt(i, record->textAt(i));
                copy->setShapeOffsetAt(i, record->shapeOffsetAt(i));
                copy->setShapeScaleAt(i, record->shapeScaleAt(i));
                copy->setShapeRotationAt(i, record->shapeRotationAt(i));
                copy->setShapeIsUcsOrientedAt(i, record->shapeIsUcsOrientedAt(i));
                copy->setShapeIsUprightAt(i, record->shapeIsUprightAt(i));
            }
            // add returns the new record's id in the result, which becomes the mapping for the
            // source record.
            m_idMap[recordId] = target->add(copy);
        } catch (const OdError&) {
            // This record stays unmapped; its users keep the result's defaults.
        }
    }
}

// A record of the result with exactly this name serves the source's; one whose name
// differs only in letter case does not (and refuses the copy's name).
bool CCompareEngine::mapToExactName(const OdDbSymbolTable& target, const OdString& name, const OdDbObjectId& recordId)
{
    // The table lookup ignores letter case. Source "Walls" against result "WALLS" finds a record
    // here, fails the name test below and returns false; the caller's add of "Walls" is then
    // refused and the record stays unmapped.
    const OdDbObjectId existing = target.getAt(name);
    if (existing.isNull())
        return false;
    // The match is opened only to read its stored spelling for the case-sensitive comparison.
    OdDbSymbolTableRecordPtr match = existing.safeOpenObject();
    if (match->getName() != name)
        return false;
    m_idMap[recordId] = existing;
    return true;
}

// Copies each layer of from into result unless a layer with exactly the same name is already
// there. It reads the linetype and material mappings, so CopyLinetypes and CopyMaterials must have
// run first for the copy to get them.
void CCompareEngine::CopyLayers(OdDbDatabase* from, OdDbDatabase* result)
{
    OdDbLayerTablePtr table = from->getLayerTableId().safeOpenObject();
    OdDbLayerTablePtr target = result->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbLayerTableRecordPtr record = it->getRecordId().safeOpenObject();
        const OdDbObjectId recordId = record->objectId();
        try {
            const OdString name = record->getName();
            // On an exact match the source layer maps to the result's own layer, whose settings
            // are kept unchanged.
            if (mapToExactName(*target, name, recordId))
                continue;
            OdDbLayerTableRecordPtr copy = OdDbLayerTableRecord::createObject();
            copy->setName(name);
            copy->setIsFrozen(record->isFrozen());
            copy->setIsOff(record->isOff());
            copy->setVPDFLT(record->VPDFLT());
            copy->setIsLocked(record->isLocked());
            copy->setIsPlottable(record->isPlottable());
            copy->setIsHidden(record->isHidden());
            copy->setTransparency(record->transparency());
            // A true colour is carried by setColor alone; an indexed colour is set again by index
            // below.
            copy->setColor(record->color());
            // Setting the index after a true colour would replace it by the nearest palette colour.
            if (record->color().isByACI())
                copy->setColorIndex(record->colorIndex());
            copy->setLineWeight(record->lineWeight());
            // An unmapped linetype leaves the new layer on the result's default linetype.
            const OdDbObjectId linetype = mapped(record->linetypeObjectId());
            if (!linetype.isNull())
                copy->setLinetypeObjectId(linetype);
            // As with the linetype, a material with no mapping leaves the layer's default
            // material.
            const OdDbObjectId material = mapped(record->materialId());
            if (!material.isNull())
                copy->setMaterialId(material);
            copy->setPlotStyleName(record->plotStyleName());
            copy->setDescription(record->description());
            m_idMap[recordId] = target->add(copy);
        } catch (const OdError&) {
            // Refused (a name differing only in case, for one): unmapped, the walk goes on.
        }
    }
}

// Copies only a few settings of each dimension style: the fixed extension line length, arc symbol,
// jog angle and the three linetypes. All other dimension variables of the copy keep the values of
// a new record.
void CCompareEngine::CopyDimStyles(OdDbDatabase* from, OdDbDatabase* result)
{
    OdDbDimStyleTablePtr table = from->getDimStyleTableId().safeOpenObject();
    OdDbDimStyleTablePtr target = result->getDimStyleTableId().safeOpenObject(OdDb::kForWrite);
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbDimStyleTableRecordPtr record = it->getRecordId().safeOpenObject();
        const OdDbObjectId recordId = record->objectId();
        try {
            const OdString name = record->getName();
            if (mapToExactName(*target, name, recordId))
                continue;
            OdDbDimStyleTableRecordPtr copy = OdDbDimStyleTableRecord::createObject();
            copy->setName(name);
            // The fixed-length switch is turned on whenever the source length is non-zero; for
            // example 2.5 gives on with 2.5, and 0.0 gives off.
            copy->setDimfxlon(record->dimfxl() != 0.0);
            copy->setDimfxl(record->dimfxl());
            copy->setDimarcsym(record->dimarcsym());
            copy->setDimjogang(record->dimjogang());
            // The three linetypes rely on CopyLinetypes having filled m_idMap first; otherwise
            // they stay at the record's defaults.
            const OdDbObjectId linetype = mapped(record->dimltype());
            if (!linetype.isNull())
                copy->setDimltype(linetype);
            const OdDbObjectId extension1 = mapped(record->dimltex1());
            if (!extension1.isNull())
                copy->setDimltex1(extension1);
            const OdDbObjectId extension2 = mapped(record->dimltex2());
            if (!extension2.isNull())
                copy->setDimltex2(extension2);
            // A refused add throws into the empty catch below, which leaves the style unmapped so
            // dimensions that use it keep the result's default style.
            m_idMap[recordId] = target->add(copy);
        } catch (const OdError&) {
        }
    }
}

// Matches materials by name ignoring case and copies the rest, with their colour and map channels.
// An entry of either dictionary that is not a material throws out of this method, because nothing
// here catches it.
void CCompareEngine::CopyMaterials(OdDbDatabase* from, OdDbDatabase* result)
{
    // The true argument asks for the material dictionary to be created when the drawing has none,
    // so both dictionaries exist from here on.
    OdDbDictionaryPtr materials = from->getMaterialDictionaryId(true).safeOpenObject();
    OdDbDictionaryPtr target = result->getMaterialDictionaryId(true).safeOpenObject(OdDb::kForWrite);
    // For each source material the whole target dictionary is scanned, so the cost grows with the
    // product of the two counts.
    for (OdDbDictionaryIteratorPtr it = materials->newIterator(OdRx::kDictSorted); !it->done(); it->next()) {
        OdDbMaterialPtr material = OdDbMaterial::cast(it->getObject().get());
        if (material.isNull())
            throw OdError_NotThatKindOfClass(it->getObject()->isA(), OdDbMaterial::desc());
        const OdString name = material->name();
        const OdDbObjectId materialId = material->objectId();
        bool matched = false;
        for (OdDbDictionaryIteratorPtr other = target->newIterator(OdRx::kDictSorted); !other->done();
             other->next()) {
            OdDbMaterialPtr existing = OdDbMaterial::cast(other->getObject().get());
            if (existing.isNull())
                throw OdError_NotThatKindOfClass(other->getObject()->isA(), OdDbMaterial::desc());
            // The names are lower-cased through QString on both sides, so "Steel" matches an
            // existing "STEEL" and maps to it.
            if (existing->name().toQString().toLower() == name.toQString().toLower()) {
                m_idMap[materialId] = existing->objectId();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // The output arguments are filled by each getter and then passed to the matching setter,
        // reusing color, map and value from one channel to the next.
        OdDbMaterialPtr copy = OdDbMaterial::createObject();
        copy->setName(name);
        copy->setDescription(material->description());
        OdGiMaterialColor color;
        OdGiMaterialMap map;
        material->ambient(color);
        copy->setAmbient(color);
        material->diffuse(color, map);
        copy->setDiffuse(color, map);
        double value = 0.0;
        material->specular(color, map, value);
        copy->setSpecular(color, map, value);
        material->reflection(map);
        copy->setReflection(map);
        material->opacity(value, map);
        copy->setOpacity(value, map);
        material->bump(map);
        copy->setBump(map);
        material->refraction(value, map);
        copy->setRefraction(value, map);
        // setAt stores the copy under its source name and returns its id, which becomes the
        // mapping.
        m_idMap[materialId] = target->setAt(name, copy);
    }
}

// Compares layout names exactly, by walking every layout; a name differing only in letter case is
// not found here.
bool CCompareEngine::LayoutExists(OdDbDatabase* database, const OdString& name)
{
    OdDbDictionaryPtr layouts = database->getLayoutDictionaryId(true).safeOpenObject();
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(OdRx::kDictSorted); !it->done(); it->next()) {
        OdDbLayoutPtr layout = it->getObject();
        // Returns on the first exact match; the dictionary walk is in sorted key order.
        if (layout->getLayoutName() == name)
            return true;
    }
    return false;
}

// Adds to result each source layout that result does not already hold, with its limits, extents,
// insertion base and flags, and copies its viewports onto the new sheet. Only viewport geometry
// and clipping switches are copied, not the entities of the layout's block.
void CCompareEngine::CopyLayouts(OdDbDatabase* source, OdDbDatabase* result)
{
    OdDbDictionaryPtr layouts = source->getLayoutDictionaryId(true).safeOpenObject();
    for (OdDbDictionaryIteratorPtr it = layouts->newIterator(OdRx::kDictSorted); !it->done(); it->next()) {
        OdDbLayoutPtr layout = it->getObject();
        const OdString name = layout->getLayoutName();
        // The exact-name check comes first; the has() lookup below also catches names that differ
        // only in letter case.
        if (LayoutExists(result, name))
            continue;
        // The result's layout dictionary takes names differing only in case for one
        // ("layout1" beside the result's "Layout1"): that layout stands for it, as the
        // model layout does, instead of a refusal ending the run.
        {
            OdDbDictionaryPtr resultLayouts = result->getLayoutDictionaryId(true).safeOpenObject();
            if (resultLayouts->has(name))
                continue;
        }
        // createLayout fills blockId, but it is read again from the layout below, so the id the
        // layout itself names is the one used.
        OdDbObjectId blockId;
        const OdDbObjectId layoutId = result->createLayout(name, &blockId);
        // The new layout is made current while its viewports are added; setTILEMODE at the end of
        // the loop switches back to model space.
        result->setCurrentLayout(layoutId);
        {
            OdDbLayoutPtr copy = layoutId.safeOpenObject(OdDb::kForWrite);
            copy->setLIMMIN(layout->getLIMMIN());
            copy->setLIMMAX(layout->getLIMMAX());
            copy->setEXTMIN(layout->getEXTMIN());
            copy->setEXTMAX(layout->getEXTMAX());
            copy->setINSBASE(layout->getINSBASE());
            copy->setLIMCHECK(layout->getLIMCHECK());
            copy->setPSLTSCALE(layout->getPSLTSCALE());
            // The layout is opened in its own scope so it is closed before its paper-space block
            // is opened for write.
            blockId = copy->getBlockTableRecordId();
        }
        OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
        const OdDbObjectIdArray viewports = layout->getViewportArray();
        // Holds the ids already copied for this layout only; it starts empty for each layout.
        std::set<OdDbObjectId> copied;
        for (const OdDbObjectId& viewportId : viewports) {
            // A list that names a viewport twice still puts one copy on the sheet.
            if (!copied.insert(viewportId).second)
                continue;
            // Any error opening a listed viewport is not caught here and ends the whole layout
            // copy.
            OdDbViewportPtr viewport = viewportId.safeOpenObject();
            OdDbViewportPtr copy = OdDbViewport::createObject();
            copy->setDatabaseDefaults(result);
            // The copy is appended with the result's defaults before its view settings are
            // written.
            block->appendOdDbEntity(copy);
            copy->setHeight(viewport->height());
            copy->setWidth(viewport->width());
            copy->setCenterPoint(viewport->centerPoint());
            copy->setViewTarget(viewport->viewTarget());
            copy->setViewDirection(viewport->viewDirection());
            copy->setViewHeight(viewport->viewHeight());
            copy->setViewCenter(viewport->viewCenter());
            copy->setTwistAngle(viewport->twistAngle());
            copy->setLensLength(viewport->lensLength());
            // The two clip flags are copied through their on and off setters because the copy has
            // no single setter taking a bool.
            if (viewport->isFrontClipOn())
                copy->setFrontClipOn();
            else
                copy->setFrontClipOff();
            if (viewport->isBackClipOn())
                copy->setBackClipOn();
            else
                copy->setBackClipOff();
        }
        // Restores model space as the current space after each layout has been made current above.
        result->setTILEMODE(true);
    }
}

// ---------------------------------------------------------------------------------------
// Entities

void CCompareEngine::ApplyMappedLayer(const OdDbEntity* entity, OdDbEntity* copy)
{
    // A layer the table copies never mapped leaves the copy on the layer given by
    // setDatabaseDefaults.
    const OdDbObjectId layer = mapped(entity->layerId());
    if (layer.isNull())
        return;
    // A hidden layer is not taken: the copy stays on the default layer.
    OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::cast(layer.openObject().get());
    // A null cast also covers a mapped id that does not open as a layer.
    if (record.isNull() || record->isHidden())
        return;
    // A dimension's drawn parts go with it.
    copy->setLayer(layer, true);
}

// Copies the display properties shared by all entity kinds. It then records the copy under the
// handle of its original, in the source or destination map chosen by fromSource. Each branch of
// CopyEntity calls it after the copy is in a block, because objectId() must be valid by then.
void CCompareEngine::CopyEntityProperties(const OdDbEntity* entity, OdDbEntity* copy, bool fromSource)
{
    // The colour goes first so that the index set after it can restore the exact palette index of
    // indexed colours.
    copy->setColor(entity->color(), true);
    // After a true colour the index would replace it by the nearest palette colour.
    if (entity->color().isByACI())
        copy->setColorIndex(entity->colorIndex());
    // Plot style name, material and the other settings below are taken as stored on the original,
    // not through m_idMap.
    copy->setTransparency(entity->transparency());
    copy->setPlotStyleName(entity->plotStyleName());
    // The colour id is not carried: it names an object of the other drawing.
    ApplyMappedLayer(entity, copy);
    // By name: the material copies gave the result every material of both drawings. A
    // name the result lacks (eKeyNotFound) leaves the default, as a missing mapping does.
    (void)copy->setMaterial(entity->material());
    copy->setLinetypeScale(entity->linetypeScale());
    copy->setVisibility(entity->visibility());
    copy->setTemporaryVisibility(entity->temporaryVisibility());
    copy->setLineWeight(entity->lineWeight());
    copy->setCastShadows(entity->castShadows());
    copy->setReceiveShadows(entity->receiveShadows());

    // Handles are unique only within one drawing, so the source and destination originals are kept
    // in separate maps. A source and a destination entity with equal handles therefore do not
    // overwrite each other.
    const OdUInt64 key = entity->objectId().getHandle();
    // Read from the copy after setVisibility above, so it reflects the original's visibility.
    const bool visible = copy->visibility() == OdDb::kVisible;
    // Only copies visible here enter the id lists that ShowSource, ShowDest and TransformDest
    // walk.
    if (fromSource) {
        m_sourceMap[key] = copy->objectId();
        if (visible)
            m_sourceIds.push_back(copy->objectId());
    } else {
        m_destMap[key] = copy->objectId();
        if (visible)
            m_destIds.push_back(copy->objectId());
    }
}

// Copies the settings shared by aligned and rotated dimensions. The dimension style and the three
// linetypes are replaced by their mappings and left at the copy's defaults when unmapped.
void CCompareEngine::CopyDimensionProperties(const OdDbDimension* dimension, OdDbDimension* copy)
{
    copy->setTextPosition(dimension->textPosition());
    copy->setNormal(dimension->normal());
    copy->setElevation(dimension->elevation());
    copy->setDimensionText(dimension->dimensionText());
    copy->setTextRotation(dimension->textRotation());
    // Needs CopyDimStyles to have run first; otherwise every dimension copy keeps the result's
    // default style.
    const OdDbObjectId style = mapped(dimension->dimensionStyle());
    if (!style.isNull())
        copy->setDimensionStyle(style);
    copy->setTextAttachment(dimension->textAttachment());
    copy->setTextLineSpacingStyle(dimension->textLineSpacingStyle());
    copy->setTextLineSpacingFactor(dimension->textLineSpacingFactor());
    copy->setHorizontalRotation(dimension->horizontalRotation());
    copy->setDimBlockPosition(dimension->dimBlockPosition());
    copy->setDimBlockRotation(dimension->dimBlockRotation());
    copy->setDimBlockScale(dimension->dimBlockScale());
    copy->setExtLineFixLen(dimension->extLineFixLen());
    const OdDbObjectId linetype = mapped(dimension->dimLinetype());
    if (!linetype.isNull())
        copy->setDimLinetype(linetype);
    const OdDbObjectId extension1 = mapped(dimension->dimExt1Linetype());
    if (!extension1.isNull())
        copy->setDimExt1Linetype(extension1);
    const OdDbObjectId extension2 = mapped(dimension->dimExt2Linetype());
    if (!extension2.isNull())
        copy->setDimExt2Linetype(extension2);
}

// Makes a new entity of the same kind in targetBlockId's block, chosen by the first cast that
// succeeds, and copies its geometry and then its common properties. Block references and hatches
// go to their own methods, and proxies and any unlisted class get no copy. textStyleId is applied
// as given to plain text only, while multiline text uses the text-style mapping.
void CCompareEngine::CopyEntity(const OdDbObjectId& targetBlockId, const OdDbEntityPtr& entityPtr,
                                const OdDbObjectId& textStyleId, bool fromSource)
{
    const OdDbEntity* entity = entityPtr.get();
    // A null pointer from a block iterator or caller is skipped without a copy.
    if (entity == nullptr)
        return;
    // The result database is taken from the target block's id, so the copy always lands in the
    // drawing that owns that block.
    OdDbDatabase* result = targetBlockId.database();
    OdDbBlockTableRecordPtr target = targetBlockId.safeOpenObject(OdDb::kForWrite);

    // Adds a new entity with the result's defaults to the target block.
    auto append = [&](OdDbEntity* copy) {
        copy->setDatabaseDefaults(result);
        target->appendOdDbEntity(copy);
    };

    // Each branch declares its cast pointer in the if-initialiser, so each name is visible only in
    // its own branch and the ones after it.
    if (const OdDbLinePtr line = OdDbLine::cast(entity); !line.isNull()) {
        OdDbLinePtr copy = OdDbLine::createObject();
        append(copy);
        copy->setStartPoint(line->startPoint());
        copy->setEndPoint(line->endPoint());
        copy->setThickness(line->thickness());
        copy->setNormal(line->normal());
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(entity); !polyline.isNull()) {
        OdDb2dPolylinePtr copy = OdDb2dPolyline::createObject();
        append(copy);
        copy->setThickness(polyline->thickness());
        copy->setNormal(polyline->normal());
        copy->setElevation(polyline->elevation());
        if (polyline->isLinetypeGenerationOn())
            copy->setLinetypeGenerationOn();
        else
            copy->setLinetypeGenerationOff();
        // Only live 2D vertices are copied, and only their positions; widths and bulges of the
        // vertices are not read.
        for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
            OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity().get());
            // Erased vertices are skipped, so the copy has just the vertices still in use.
            if (vertex.isNull() || vertex->isErased())
                continue;
            OdDb2dVertexPtr newVertex = OdDb2dVertex::createObject();
            newVertex->setPosition(vertex->position());
            newVertex->setDatabaseDefaults(result);
            copy->appendVertex(newVertex);
        }
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDb3dPolylinePtr polyline3d = OdDb3dPolyline::cast(entity); !polyline3d.isNull()) {
        OdDb3dPolylinePtr copy = OdDb3dPolyline::createObject();
        append(copy);
        // Each new vertex is added to the polyline before its position is set; vertices that fail
        // the cast are skipped.
        for (OdDbObjectIteratorPtr it = polyline3d->vertexIterator(); !it->done(); it->step()) {
            OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::cast(it->entity().get());
            if (vertex.isNull())
                continue;
            OdDb3dPolylineVertexPtr newVertex = OdDb3dPolylineVertex::createObject();
            newVertex->setDatabaseDefaults(result);
            copy->appendVertex(newVertex);
            newVertex->setPosition(vertex->position());
        }
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbTextPtr text = OdDbText::cast(entity); !text.isNull()) {
        OdDbTextPtr copy = OdDbText::createObject();
        append(copy);
        copy->setPosition(text->position());
        copy->setAlignmentPoint(text->alignmentPoint());
        copy->setNormal(text->normal());
        copy->setThickness(text->thickness());
        copy->setOblique(text->oblique());
        copy->setRotation(text->rotation());
        copy->setHeight(text->height());
        copy->setWidthFactor(text->widthFactor());
        copy->setTextString(text->textString());
        // A null textStyleId leaves the copy on the result's default text style.
        if (!textStyleId.isNull())
            copy->setTextStyle(textStyleId);
        copy->setHorizontalMode(text->horizontalMode());
        copy->setVerticalMode(text->verticalMode());
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbSolidPtr solid = OdDbSolid::cast(entity); !solid.isNull()) {
        OdDbSolidPtr copy = OdDbSolid::createObject();
        append(copy);
        copy->setThickness(solid->thickness());
        copy->setNormal(solid->normal());
        // A solid always has four corner points, indices 0 to 3; a three-corner solid repeats one
        // of them.
        for (OdUInt16 i = 0; i < 4; ++i) {
            OdGePoint3d corner;
            solid->getPointAt(i, corner);
            copy->setPointAt(i, corner);
        }
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbPolylinePtr lw = OdDbPolyline::cast(entity); !lw.isNull()) {
        OdDbPolylinePtr copy = OdDbPolyline::createObject();
        append(copy);
        copy->setElevation(lw->elevation());
        copy->setThickness(lw->thickness());
        copy->setNormal(lw->normal());
        copy->setClosed(lw->isClosed());
        copy->setConstantWidth(lw->getConstantWidth());
        // Vertex j of the copy is added at index j, so after the loop the copy has the same count
        // and order as the original.
        for (unsigned int j = 0; j < lw->numVerts(); ++j) {
            // The polyline's own plane coordinates: the world point would place a copy
            // with another normal or an elevation elsewhere.
            OdGePoint2d vertex;
            lw->getPointAt(j, vertex);
            // The vertex is added with a zero bulge and the original bulge is then set separately
            // by setBulgeAt.
            copy->addVertexAt(j, vertex, 0.0, -1.0, -1.0);
            copy->setBulgeAt(j, lw->getBulgeAt(j));
        }
        CopyEntityProperties(entity, copy, fromSource);
    } else if (OdDbBlockReference::cast(entity).get() != nullptr) {
        copyBlockReference(result, targetBlockId, entity, textStyleId, fromSource);
    } else if (OdDbHatch::cast(entity).get() != nullptr) {
        copyHatch(result, targetBlockId, entity, fromSource);
    } else if (const OdDbEllipsePtr ellipse = OdDbEllipse::cast(entity); !ellipse.isNull()) {
        OdDbEllipsePtr copy = OdDbEllipse::createObject();
        append(copy);
        // The start parameter 0 and end parameter kTwoPi make every copy a full ellipse, whatever
        // the original's start and end parameters.
        copy->set(ellipse->center(), ellipse->normal(), ellipse->majorAxis(), ellipse->radiusRatio(), 0.0, kTwoPi);
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbSplinePtr spline = OdDbSpline::cast(entity); !spline.isNull()) {
        OdDbSplinePtr copy = OdDbSpline::createObject();
        append(copy);
        // Fit data and NURBS data are read through output arguments; fit data carries its own
        // degree and tolerance.
        if (spline->hasFitData()) {
            OdGePoint3dArray fitPoints;
            int degree = 0;
            double tolerance = 0.0;
            bool tangentsExist = false;
            OdGeVector3d startTangent;
            OdGeVector3d endTangent;
            spline->getFitData(fitPoints, degree, tolerance, tangentsExist, startTangent, endTangent);
            copy->setFitData(fitPoints, degree, tolerance, startTangent, endTangent);
        } else {
            // Without fit points the curve is its NURBS data; copying nothing lost it.
            int degree = 0;
            bool rational = false;
            bool closed = false;
            bool periodic = false;
            OdGePoint3dArray controlPoints;
            OdGeDoubleArray knots;
            OdGeDoubleArray weights;
            double controlTolerance = 0.0;
            double knotTolerance = 0.0;
            spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlTolerance,
                                 knotTolerance);
            // With no control points setNurbsData is not called, and the copy keeps the new
            // spline's empty data.
            if (!controlPoints.empty())
                copy->setNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights,
                                   controlTolerance, knotTolerance);
        }
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbAlignedDimensionPtr aligned = OdDbAlignedDimension::cast(entity); !aligned.isNull()) {
        OdDbAlignedDimensionPtr copy = OdDbAlignedDimension::createObject();
        append(copy);
        CopyDimensionProperties(aligned, copy);
        copy->setXLine1Point(aligned->xLine1Point());
        copy->setXLine2Point(aligned->xLine2Point());
        copy->setDimLinePoint(aligned->dimLinePoint());
        copy->setOblique(aligned->oblique());
        copy->setJogSymbolOn(aligned->jogSymbolOn());
        copy->setJogSymbolPosition(aligned->jogSymbolPosition());
        copy->setJogSymbolHeight(aligned->jogSymbolHeight());
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbCirclePtr circle = OdDbCircle::cast(entity); !circle.isNull()) {
        // Circle and arc copies are built in full and appended only afterwards; the other kinds
        // are appended first and then filled.
        OdDbCirclePtr copy = OdDbCircle::createObject();
        copy->setCenter(circle->center());
        copy->setRadius(circle->radius());
        copy->setThickness(circle->thickness());
        copy->setNormal(circle->normal());
        append(copy);
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbRotatedDimensionPtr rotated = OdDbRotatedDimension::cast(entity); !rotated.isNull()) {
        OdDbRotatedDimensionPtr copy = OdDbRotatedDimension::createObject();
        // Here the dimension properties are set before the copy is appended, the reverse of the
        // aligned branch.
        CopyDimensionProperties(rotated, copy);
        append(copy);
        copy->setXLine1Point(rotated->xLine1Point());
        copy->setXLine2Point(rotated->xLine2Point());
        copy->setDimLinePoint(rotated->dimLinePoint());
        copy->setOblique(rotated->oblique());
        copy->setRotation(rotated->rotation());
        copy->setJogSymbolOn(rotated->jogSymbolOn());
        copy->setJogSymbolPosition(rotated->jogSymbolPosition());
        copy->setJogSymbolHeight(rotated->jogSymbolHeight());
        CopyEntityProperties(entity, copy, fromSource);
    } else if (const OdDbArcPtr arc = OdDbArc::cast(entity); !arc.isNull()) {
        OdDbArcPtr copy = OdDbArc::createObject();
        copy->setCenter(arc->center());
        copy->setRadius(arc->radius());
        copy->setStartAngle(arc->startAngle());
        copy->setEndAngle(arc->endAngle());
        copy->setThickness(arc->thickness());
        copy->setNormal(arc->normal());
        append(copy);
        CopyEntityProperties(entity, copy, fromSource);
    } else if (OdDbProxyEntity::cast(entity).get() != nullptr) {
        // Proxies are not copied.
    } else if (const OdDbMTextPtr mtext = OdDbMText::cast(entity); !mtext.isNull()) {
        OdDbMTextPtr copy = OdDbMText::createObject();
        append(copy);
        copy->setLocation(mtext->location());
        copy->setNormal(mtext->normal());
        copy->setDirection(mtext->direction());
        copy->setRotation(mtext->rotation());
        copy->setWidth(mtext->width());
        // The text style comes from m_idMap and is left at the default when unmapped; the
        // textStyleId argument is not used for multiline text.
        const OdDbObjectId style = mapped(mtext->textStyle());
        if (!style.isNull())
            copy->setTextStyle(style);
        copy->setTextHeight(mtext->textHeight());
        copy->setAttachment(mtext->attachment());
        copy->setFlowDirection(mtext->flowDirection());
        copy->setContents(mtext->contents());
        copy->setLineSpacingStyle(mtext->lineSpacingStyle());
        copy->setLineSpacingFactor(mtext->lineSpacingFactor());
        copy->setHorizontalMode(mtext->horizontalMode());
        copy->setVerticalMode(mtext->verticalMode());
        CopyEntityProperties(entity, copy, fromSource);
    }
    // Leaders and every other class: no copy.
}

// Copies a block reference and, the first time its definition's name is seen in result, the
// definition's entities. Any OdError on the way is shown to the user and only this reference is
// lost, because the caller's walk goes on.
void CCompareEngine::copyBlockReference(OdDbDatabase* result, const OdDbObjectId& targetBlockId,
                                        const OdDbEntity* entity, const OdDbObjectId& textStyleId, bool fromSource)
{
    const OdDbBlockReference* reference = static_cast<const OdDbBlockReference*>(entity);
    try {
        // A reference without a definition produces no copy and no message.
        const OdDbObjectId definitionId = reference->blockTableRecord();
        if (definitionId.isNull())
            return;
        // A crafted chain of nested definitions would otherwise exhaust the stack. A
        // definition that inserts itself is on the path: its copy is made already, so
        // the reference is copied and the definition not walked again.
        DrawingRuntime::BlockInsertPath::Step step(m_copyPath, definitionId);
        // The block record below is added to the table before its contents are copied. A
        // self-inserting definition, which is still on the path, therefore finds its block by
        // name, skips the content walk and just gets its reference. When the step is refused and
        // the definition is not on the path, nothing is copied.
        if (!step.entered() && !m_copyPath.contains(definitionId))
            return;
        OdDbBlockTableRecordPtr definition = definitionId.safeOpenObject();
        // Names from the destination drawing get a suffix, so source and destination definitions
        // with the same name stay separate blocks in result.
        QString name = definition->getName().toQString();
        if (!fromSource)
            name += QStringLiteral("-compare");
        // Asterisks are dropped after the suffix is added: "*U12" from the destination becomes
        // "U12-compare".
        name.remove(QLatin1Char('*'));
        const OdString blockName(name);

        // created is true only when this call adds the block record, and only then are the
        // definition's entities copied into it.
        OdDbObjectId blockId;
        bool created = false;
        {
            // The block table is opened in its own scope so it is closed before the nested
            // CopyEntity calls open it again for nested references.
            OdDbBlockTablePtr blocks = result->getBlockTableId().safeOpenObject(OdDb::kForWrite);
            blockId = blocks->getAt(blockName);
            if (blockId.isNull()) {
                OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
                block->setName(blockName);
                blockId = blocks->add(block);
                created = true;
            }
        }
        // Each entity of the definition is copied with the same fromSource flag, so those copies
        // also enter the source or destination maps and id lists.
        if (created) {
            for (OdDbObjectIteratorPtr it = definition->newIterator(); !it->done(); it->step())
                CopyEntity(blockId, it->entity(), textStyleId, fromSource);
        }

        // The target block is opened again here, after any nested copies have used and closed it.
        OdDbBlockTableRecordPtr target = targetBlockId.safeOpenObject(OdDb::kForWrite);
        OdDbBlockReferencePtr copy = OdDbBlockReference::createObject();
        copy->setDatabaseDefaults(result);
        target->appendOdDbEntity(copy);
        copy->setBlockTableRecord(blockId);
        copy->setPosition(reference->position());
        copy->setScaleFactors(reference->scaleFactors());
        copy->setRotation(reference->rotation());
        copy->setNormal(reference->normal());
        copy->setBlockTransform(reference->blockTransform());
        CopyEntityProperties(entity, copy, fromSource);
    } catch (const OdError& error) {
        // The caption is passed through QString::fromLatin1 by showCopyError.
        showCopyError(error, "File Read Error");
    }
}

// Copies a hatch into targetBlockId's block, with its pattern, loops, pattern geometry, style,
// seed points and properties. Any OdError is reported and the run goes on; the hatch may already
// be in the block by then.
void CCompareEngine::copyHatch(OdDbDatabase* result, const OdDbObjectId& targetBlockId, const OdDbEntity* entity,
                               bool fromSource)
{
    const OdDbHatch* hatch = static_cast<const OdDbHatch*>(entity);
    try {
        // Read before anything else so that pattern angle, space and scale are copied only for
        // pattern fills.
        const bool solid = hatch->isSolidFill();
        OdDbBlockTableRecordPtr target = targetBlockId.safeOpenObject(OdDb::kForWrite);
        OdDbHatchPtr copy = OdDbHatch::createObject();
        copy->setDatabaseDefaults(result);
        target->appendOdDbEntity(copy);
        copy->setElevation(hatch->elevation());
        copy->setNormal(hatch->normal());
        // The copy has no boundary objects in result, so it is not associative.
        copy->setAssociative(false);

        const OdString patternName = hatch->patternName();
        const OdDbHatch::HatchPatternType patternType = hatch->patternType();
        const OdHatchPattern definitions = hatch->patternDefinitions();
        // The first try uses the source's pattern type and name as they are.
        try {
            copy->setPattern(patternType, patternName);
        } catch (const OdError&) {
            // The hatch is given a known pattern first; then the source's own definitions are
            // registered under its name and set again. If that second call also fails, the outer
            // catch reports it.
            copy->setPattern(OdDbHatch::kPreDefined, OD_T("BOX"));
            OdDbHostAppServices* services = result->appServices();
            // A missing services object or pattern manager is turned into an OdError so the outer
            // catch shows it like any other failure.
            if (services == nullptr || services->patternManager() == nullptr)
                throw OdError(eNullObjectPointer);
            services->patternManager()->appendPattern(
                static_cast<OdHatchPatternManager::PatternType>(patternType), patternName, definitions);
            copy->setPattern(patternType, patternName);
        }

        // Every loop becomes an external polyline loop in the copy, whatever its flags were in the
        // original.
        for (int i = 0; i < hatch->numLoops(); ++i) {
            const OdInt32 loopType = hatch->loopTypeAt(i);
            OdGePoint2dArray vertices;
            OdGeDoubleArray bulges;
            // Polyline loops keep their vertices and bulges as read.
            if (loopType & OdDbHatch::kPolyline) {
                OdInt32 type = 0;
                hatch->getLoopAt(i, type, vertices, bulges);
            } else {
                OdInt32 type = 0;
                OdDbHatch::EdgeArray edges;
                // For edge loops only each edge's start point is kept, and bulges stays empty, so
                // the loop is appended as straight segments between those points.
                hatch->getLoopAt(i, type, edges);
                for (const OdDbHatch::Edge& edge : edges)
                    vertices.push_back(edge.startPoint());
            }
            copy->appendLoop(OdDbHatch::kExternal | OdDbHatch::kPolyline, vertices, bulges);
        }

        // A solid fill skips all pattern geometry; patternDouble is only ever set to true, never
        // copied as false.
        if (!solid) {
            double space = hatch->patternSpace();
            double scale = hatch->patternScale();
            // Only this pattern name scales its space and scale by 25.4, for example 0.5 becomes
            // 12.7.
            if (patternName == OdString(OD_T("AR-CONC"))) {
                space *= 25.4;
                scale *= 25.4;
            }
            copy->setPatternAngle(hatch->patternAngle());
            copy->setPatternSpace(space);
            copy->setPatternScale(scale);
            if (hatch->patternDouble())
                copy->setPatternDouble(true);
        }
        copy->setHatchStyle(hatch->hatchStyle());
        // Seed points are appended in the original's order.
        for (int i = 0; i < hatch->numSeedPoints(); ++i)
            copy->appendSeedPoint(hatch->getSeedPointAt(i));
        copy->setPixelSize(hatch->pixelSize());
        CopyEntityProperties(entity, copy, fromSource);
    } catch (const OdError& error) {
        showCopyError(error, "add hatch Error");
    }
}

// ---------------------------------------------------------------------------------------
// Helpers

OdDbObjectId CCompareEngine::GetOrCreateLayer(CCompareEngine*, OdDbObjectId& resultId, OdDbDatabase* database,
                                              const OdString& layerName, int colorIndex,
                                              const OdString& linetypeName)
{
    {
        // A read-only open first means no write open happens when the layer already exists.
        OdDbLayerTablePtr layers = database->getLayerTableId().safeOpenObject();
        // Our tables hold one name per spelling ignoring case: that record is the layer.
        resultId = layers->getAt(layerName);
        // resultId is the output argument and is set on both paths; an existing layer is returned
        // with its own colour and linetype, not the arguments.
        if (!resultId.isNull())
            return resultId;
    }
    // Opened again, this time for write, only when a new layer is needed.
    OdDbLayerTablePtr layers = database->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(layerName);
    layer->setColorIndex(static_cast<OdInt16>(colorIndex));
    OdDbObjectId linetypeId;
    // An empty name, or one the linetype table lacks, leaves linetypeId null for
    // setLinetypeObjectId.
    if (!linetypeName.isEmpty()) {
        OdDbLinetypeTablePtr linetypes = database->getLinetypeTableId().safeOpenObject();
        linetypeId = linetypes->getAt(linetypeName);
    }
    layer->setLinetypeObjectId(linetypeId);
    resultId = layers->add(layer);
    return resultId;
}

// Returns the style of that name if it exists, ignoring all the other arguments. Otherwise it
// makes a new style whose font files sit in the program folder's Fonts subfolder.
OdDbObjectId CCompareEngine::GetOrCreateTextStyle(OdDbDatabase* database, const OdString& name, double textSize,
                                                  double widthFactor, double priorSize, double obliquingAngle,
                                                  bool shapeFile, const OdString& typeface, bool bold, bool italic,
                                                  int charset, int pitchAndFamily)
{
    {
        // Read-only open first; when existing is found no write open is needed.
        OdDbTextStyleTablePtr styles = database->getTextStyleTableId().safeOpenObject();
        const OdDbObjectId existing = styles->getAt(name);
        if (!existing.isNull())
            return existing;
    }
    OdDbTextStyleTablePtr styles = database->getTextStyleTableId().safeOpenObject(OdDb::kForWrite);
    OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
    // A trailing '/' is added when missing, so "C:/app" and "C:/app/" both give
    // "C:/app/Fonts/eng.shx" below.
    QString folder = Frame::FrameApplication::programFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    style->setName(name);
    style->setIsShapeFile(shapeFile);
    // The style is added to the table before its sizes and fonts are set, so the returned id is
    // known early; the setters below still act on the open record.
    const OdDbObjectId styleId = styles->add(style);
    style->setTextSize(textSize);
    style->setXScale(widthFactor);
    style->setPriorSize(priorSize);
    style->setObliquingAngle(obliquingAngle);
    style->setFileName(OdString(folder + QStringLiteral("Fonts/eng.shx")));
    style->setBigFontFileName(OdString(folder + QStringLiteral("Fonts/chn.shx")));
    // For shape files this fixed value replaces the priorSize argument set above.
    if (shapeFile)
        style->setPriorSize(22.45);
    // An empty typeface keeps the shape font files set above as the style's only font.
    if (!typeface.isEmpty())
        style->setFont(typeface, bold, italic, charset, pitchAndFamily);
    return styleId;
}
