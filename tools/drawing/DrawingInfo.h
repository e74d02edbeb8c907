#pragma once

// A summary of a drawing as one JSON object: its version, the top-level entity
// counts per type and per layout, the block and layer names and the extents of
// model space. Texts (also inside blocks and dimensions) and the unbounded
// construction lines are left out of the extents, so that the figure depends on
// geometry alone and not on font metrics; the extents are those of the outlines,
// without the extrusion of a thickness.

#include "OdDbDatabase.h"
#include "OdDbEntity.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace DrawingInfo {

// The type name an entity has in the exchange format; a proxy gives the name of
// the record it keeps.
QString entityType(const OdDbEntity* entity);

// The version of the format the drawing was read from ("AC1009", "AC1032", ...).
QString fileVersion(OdDbDatabase* database);

// The summary; `version` is given by the caller, who knows what was read. Its
// "warnings" say what the summary left out (extents cut short).
QJsonObject describe(OdDbDatabase* database, const QString& version);

// The model-space extents as {"min": [x, y, z], "max": [x, y, z]}, or a null value
// when nothing in model space has extents. Each block is measured once for each
// way it is turned or scaled; past `entityLimit` entities measured so (blocks
// placing blocks many times over, each turned its own way) the rest is left out,
// and a line in `warnings` says so.
constexpr long kExtentsEntityLimit = 5000000;
QJsonValue modelSpaceExtents(OdDbDatabase* database, QStringList* warnings = nullptr,
                             long entityLimit = kExtentsEntityLimit);

} // namespace DrawingInfo
