/*
 * Supplies the spreadsheet export's helpers. run checks the selection and the folder box and makes
 * the folder if one is typed. It then hands the writer the output path from outputPath and the
 * world-to-UCS matrix from worldToUcs.
 */
#include "SpreadsheetExport.h"

#include "OdDbLayout.h"
#include "OdDbSymbolTable.h"
#include "OdDbTables.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace SpreadsheetExport {

void Writer::write(QWidget*, OdDbSelectionSet*, const QString&, const OdGeMatrix3d&) {}

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Works upward by recursion before making the deepest folder. For /a/b/ the trailing slash goes
// and /a/b is checked; then /a and / are made sure of, each parent before its child, and /a/b is
// made last.
bool CreateFolderPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (path == QLatin1String("/"))
        return IsFolder(path);
    QString folder = path;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (folder.isEmpty())
        return false;
    if (IsFolder(folder))
        return true;
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    // A relative name has no parent to start from.
    if (slash < 0)
        return false;
    // A slash in front gives the root as parent, so /a stops at /. A relative name such as a/b
    // climbs to a and fails there.
    const QString parent = slash == 0 ? QStringLiteral("/") : folder.left(slash);
    if (!CreateFolderPath(parent))
        return false;
    return QDir().mkdir(folder);
}

QString outputPath(const QString& documentPath, const QString& folder)
{
    // With no slash, lastIndexOf gives -1, the folder part is empty and the whole path is the
    // name.
    const int slash = documentPath.lastIndexOf(QLatin1Char('/'));
    const QString drawingFolder = documentPath.left(slash + 1);
    QString name = documentPath.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // For example, /d/plan.dwg gives /d/plan.xls with no folder typed and /out/plan.xls with /out.
    // A name without a dot keeps all of it.
    QString result = folder.isEmpty() ? drawingFolder : folder;
    if (!result.isEmpty() && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result + name + QStringLiteral(".xls");
}

OdGeMatrix3d worldToUcs(OdDbDatabase* database)
{
    OdGeMatrix3d matrix;
    OdDbLayoutPtr layout = OdDbLayout::cast(database->currentLayoutId().safeOpenObject().get());
    if (layout.isNull())
        return matrix;
    const OdDbObjectId viewportId = layout->activeViewportId();
    if (viewportId.isNull())
        return matrix;
    OdDbSymbolTablePtr table = database->getViewportTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        if (it->getRecordId() != viewportId)
            continue;
        OdDbViewportTableRecordPtr record = OdDbViewportTableRecord::cast(it->getRecord().get());
        if (record.isNull())
            break;
        OdGePoint3d origin;
        OdGeVector3d xAxis;
        OdGeVector3d yAxis;
        record->getUcs(origin, xAxis, yAxis);
        // setCoordSystem builds UCS-to-world from the record's origin and axes, with z as x cross
        // y. Its inverse maps world points into the UCS.
        const OdGeVector3d zAxis = xAxis.crossProduct(yAxis);
        matrix.setCoordSystem(origin, xAxis, yAxis, zAxis);
        return matrix.inverse();
    }
    // Reached when no record of the table has the active viewport's id: the identity.
    return matrix;
}

bool run(QWidget* mainWindow, OdDbDatabase* database, const QString& documentPath, const QLineEdit* folderBox,
         OdDbSelectionSet* selection, Writer& writer)
{
    if (selection == nullptr || selection->numEntities() == 0 || folderBox == nullptr)
        return false;
    const QString folder = folderBox->text();
    // Whether the folder could be made changes nothing: the writer reports on the path.
    if (!folder.isEmpty())
        CreateFolderPath(folder);
    // True as soon as the writer was called; the writer's own outcome is not reported here.
    writer.write(mainWindow, selection, outputPath(documentPath, folder), worldToUcs(database));
    return true;
}

} // namespace SpreadsheetExport
