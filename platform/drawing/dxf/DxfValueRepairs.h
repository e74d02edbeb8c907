#pragma once

// Values of an entity's record that the file format does not allow, put right
// before the entity reads them, so that the entity is kept as what it is (not
// refused into a proxy) and the drawing's warnings say what was changed.

#include "DxfItems.h"

#include <QString>
#include <QStringList>

#include <vector>

class OdRxClass;

namespace DrawingRuntime {

// For a record of class `cls`: true, with `repaired` the record's items with the
// values put right and `changes` one text per change, when any was out of range.
bool repairEntityValues(const OdRxClass* cls, const std::vector<DxfItem>& items, std::vector<DxfItem>& repaired,
                        QStringList& changes);

} // namespace DrawingRuntime
