#pragma once

// Renders a layout of a drawing to an image through the graphics module, with the
// view at the layout's extents: what sketvon-render writes, and what the viewer's
// screenshot takes its pixels from.

#include "OdDbDatabase.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace SketvonDrawing {

struct RenderOptions {
    int width = 1600;
    int height = 1000;
    // Empty: the drawing's current layout.
    QString layout;
    // Model space on black, paper on white when not given.
    bool backgroundGiven = false;
    OdUInt32 background = 0; // ODCOLORREF
};

// The names of the drawing's layouts in tab order (model first).
QStringList layoutNames(OdDbDatabase* database);

// False with an error message for an unknown layout or a device that cannot be made.
bool renderLayout(OdDbDatabase* database, const RenderOptions& options, QImage& image, QString& error);

} // namespace SketvonDrawing
