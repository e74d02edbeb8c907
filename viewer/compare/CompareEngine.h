#pragma once

// The drawing comparison engine a new (empty) document owns. It copies a source and a
// destination drawing into one result drawing, records every copy under the handle its
// entity has in its own drawing, and serves the result document's switches.

#include "BlockInsertPath.h"
#include "OdCmColor.h"
#include "OdDbEntity.h"
#include "OdDbObjectId.h"
#include "OdDbSymbolTable.h"
#include "OdGeMatrix3d.h"
#include "OdString.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

class OdDbDatabase;
class OdDbDimension;

class CCompareEngine {
public:
    // Where the run's progress texts go; the program points it at its console output.
    // Without a hook the texts are dropped.
    using ConsoleHook = std::function<void(const OdString&)>;
    static void setConsoleHook(ConsoleHook hook);
    static void printConsole(const OdString& text);

    // Block definitions nested deeper than this are not copied (the depth at which
    // the runtime stops drawing nested blocks).
    static constexpr int kMaxBlockNesting = int(DrawingRuntime::BlockInsertPath::kMaxDepth);

    CCompareEngine();
    CCompareEngine(const CCompareEngine&) = delete;
    CCompareEngine& operator=(const CCompareEngine&) = delete;

    void ColorByCategory(OdDbDatabase* database);
    void Compare(OdDbDatabase* source, OdDbDatabase* destination, OdDbDatabase* result);

    // The translation that carries the destination drawing onto the source drawing,
    // estimated from the first pair of equal-class copies in the result's model space.
    void ComputeAlignment();
    // 1: equal; 0: same class, different geometry or content; -1: different classes,
    // or single-line texts with one string at different places.
    int CompareEntities(const OdDbObjectId& sourceId, const OdDbObjectId& destId);
    void Classify(OdDbDatabase* result);
    void ColorEntity(OdDbDatabase* result, const OdDbObjectId& id, OdCmColor color);

    // The result's active viewport shows the extents of its model space.
    void SetResultView(OdDbDatabase* result);

    // Switches of the result document. Ids that no longer open as entities are passed over.
    void ShowSource(bool show);
    void ShowDest(bool show);
    void TransformDest(bool forward);
    void SetCategoryVisibility(int category, int visibility);
    void EmptyToggle(bool flag);

    // Table, material and layout copies into the result drawing.
    void CopyLinetypes(OdDbDatabase* from, OdDbDatabase* result);
    void CopyLayers(OdDbDatabase* from, OdDbDatabase* result);
    void CopyDimStyles(OdDbDatabase* from, OdDbDatabase* result);
    void CopyMaterials(OdDbDatabase* from, OdDbDatabase* result);
    void CopyLayouts(OdDbDatabase* source, OdDbDatabase* result);
    static bool LayoutExists(OdDbDatabase* database, const OdString& name);

    // Entity copies into a block of the result drawing.
    void CopyEntity(const OdDbObjectId& targetBlockId, const OdDbEntityPtr& entity, const OdDbObjectId& textStyleId,
                    bool fromSource);
    void CopyEntityProperties(const OdDbEntity* entity, OdDbEntity* copy, bool fromSource);
    void ApplyMappedLayer(const OdDbEntity* entity, OdDbEntity* copy);
    void CopyDimensionProperties(const OdDbDimension* dimension, OdDbDimension* copy);

    // The layer of that name (or the one differing only in letter case, which the
    // table takes for the same name), else a new one with the colour index and the
    // linetype found by name (null when there is none). Uses no engine state: the
    // engine may be null. The id is also stored in resultId.
    static OdDbObjectId GetOrCreateLayer(CCompareEngine* engine, OdDbObjectId& resultId, OdDbDatabase* database,
                                         const OdString& layerName, int colorIndex, const OdString& linetypeName);
    // The text style of that name (letter case aside), else a new one.
    static OdDbObjectId GetOrCreateTextStyle(OdDbDatabase* database, const OdString& name, double textSize,
                                             double widthFactor, double priorSize, double obliquingAngle,
                                             bool shapeFile, const OdString& typeface, bool bold, bool italic,
                                             int charset, int pitchAndFamily);

    // Read-only views for the document and the tests.
    const std::map<OdString, bool>& coloredBlocks() const { return m_coloredBlocks; }
    const std::map<OdDbObjectId, OdDbObjectId>& idMap() const { return m_idMap; }
    const std::map<OdUInt64, OdDbObjectId>& sourceMap() const { return m_sourceMap; }
    const std::map<OdUInt64, OdDbObjectId>& destMap() const { return m_destMap; }
    const std::vector<OdDbObjectId>& sourceIds() const { return m_sourceIds; }
    const std::vector<OdDbObjectId>& destIds() const { return m_destIds; }
    const std::map<OdDbObjectId, int>& categoryMap() const { return m_categoryMap; }
    const std::array<OdCmColor, 6>& categoryColors() const { return m_categoryColors; }
    bool isAligned() const { return m_aligned; }
    const OdGeMatrix3d& forwardMatrix() const { return m_forwardMatrix; }
    const OdGeMatrix3d& inverseMatrix() const { return m_inverseMatrix; }

protected:
    std::map<OdString, bool> m_coloredBlocks;
    std::map<OdDbObjectId, OdDbObjectId> m_idMap;
    std::map<OdUInt64, OdDbObjectId> m_sourceMap;
    std::map<OdUInt64, OdDbObjectId> m_destMap;
    std::vector<OdDbObjectId> m_sourceIds;
    std::vector<OdDbObjectId> m_destIds;
    std::map<OdDbObjectId, int> m_categoryMap;
    std::array<OdCmColor, 6> m_categoryColors;
    bool m_aligned = false;
    OdGeMatrix3d m_forwardMatrix;
    OdGeMatrix3d m_inverseMatrix;

private:
    void findEqualPartners();
    void setVisibility(const std::vector<OdDbObjectId>& ids, bool show);
    OdDbObjectId mapped(const OdDbObjectId& id) const;
    bool mapToExactName(const OdDbSymbolTable& target, const OdString& name, const OdDbObjectId& recordId);
    void copyBlockReference(OdDbDatabase* result, const OdDbObjectId& targetBlockId, const OdDbEntity* entity,
                            const OdDbObjectId& textStyleId, bool fromSource);
    void copyHatch(OdDbDatabase* result, const OdDbObjectId& targetBlockId, const OdDbEntity* entity,
                   bool fromSource);

    // The definitions the copy in progress is inside.
    DrawingRuntime::BlockInsertPath m_copyPath;
};
