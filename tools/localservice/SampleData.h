#pragma once

// The sample data seeded into an empty data folder, and the small images the
// service hands out (avatars, logos).

#include <QByteArray>
#include <QString>

namespace corvela {
namespace localservice {

class ServiceState;

// Fills an empty state with the sample users, workspaces, trees, attributes,
// favourite and share link; false with error set when a file cannot be written.
bool seedSampleData(ServiceState& state, QString* error);

// The bytes of the sample drawing "Drawings/floor-plan.dwg" when no real drawing is
// given: a version tag and NULs (the viewer's import refuses it).
QByteArray sampleDwg();
// Puts the bytes of `drawingFile` into every workspace's "Drawings/floor-plan.dwg" that
// still holds the stand-in; false with error set when the file cannot be read or stored.
bool applySampleDrawing(ServiceState& state, const QString& drawingFile, QString* error);

QByteArray samplePng();
QByteArray sampleInstaller();

} // namespace localservice
} // namespace corvela
