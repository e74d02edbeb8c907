#include "CompareEngine.h"

void CCompareEngine::ColorByCategory(OdDbDatabase*) {}

void CCompareEngine::Compare(OdDbDatabase*, OdDbDatabase*, OdDbDatabase*) {}

void CCompareEngine::EmptyToggle(bool) {}

void CCompareEngine::GetOrCreateLayer(CCompareEngine*, OdDbObjectId&, OdDbDatabase*, const OdString&, int,
                                      const OdString&)
{
}

void CCompareEngine::SetCategoryVisibility(int, int) {}

void CCompareEngine::ShowSource(bool) {}

void CCompareEngine::ShowDest(bool) {}

void CCompareEngine::TransformDest(bool) {}
