#pragma once

// The drawing comparison engine a new (empty) document owns. Its operations come
// later; until then each does nothing.

#include "OdDbObjectId.h"
#include "OdString.h"

class OdDbDatabase;

class CCompareEngine {
public:
    CCompareEngine() = default;
    CCompareEngine(const CCompareEngine&) = delete;
    CCompareEngine& operator=(const CCompareEngine&) = delete;

    void ColorByCategory(OdDbDatabase* database);
    void Compare(OdDbDatabase* source, OdDbDatabase* destination, OdDbDatabase* result);
    void EmptyToggle(bool flag);
    static void GetOrCreateLayer(CCompareEngine* engine, OdDbObjectId& resultId, OdDbDatabase* database,
                                 const OdString& layerName, int colorIndex, const OdString& linetypeName);
    void SetCategoryVisibility(int category, int visibility);
    void ShowSource(bool show);
    void ShowDest(bool show);
    void TransformDest(bool forward);
};
