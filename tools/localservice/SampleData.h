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

QByteArray samplePng();
QByteArray sampleInstaller();

} // namespace localservice
} // namespace corvela
