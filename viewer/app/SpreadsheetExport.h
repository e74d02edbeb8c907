#pragma once

// Command 32799: hands the picked entities to the spreadsheet writer with the output
// path (beside the drawing, or in the ribbon's output-folder box) and the matrix from
// world to the current user coordinate system.

#include "OdDbDatabase.h"
#include "OdDbSelectionSet.h"
#include "OdGeMatrix3d.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace SpreadsheetExport {

// Receives the export. This system's writer writes nothing.
class Writer
{
public:
    virtual ~Writer() = default;
    virtual void write(QWidget* mainWindow, OdDbSelectionSet* selection, const QString& path,
                       const OdGeMatrix3d& worldToUcs);
};

// True when the path names an existing folder.
bool IsFolder(const QString& path);
// Creates the folder and its missing parents; true when it exists at the end.
bool CreateFolderPath(const QString& path);

// The output file: in `folder` (the drawing's folder when empty), named after the
// drawing with ".xls".
QString outputPath(const QString& documentPath, const QString& folder);
// World to the UCS of the current layout's active viewport when it is a record of the
// viewport table; the identity otherwise.
OdGeMatrix3d worldToUcs(OdDbDatabase* database);

// The export itself. Stops quietly, before making any folder, on an empty selection
// or without a box; false then.
bool run(QWidget* mainWindow, OdDbDatabase* database, const QString& documentPath, const QLineEdit* folderBox,
         OdDbSelectionSet* selection, Writer& writer);

} // namespace SpreadsheetExport
