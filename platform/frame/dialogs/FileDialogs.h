#pragma once

#include <QString>
#include <QStringList>

class QPainter;
class QRect;
class QWidget;

namespace Frame {

// The name filters of a file dialog from the program's filter text, pairs of description
// and patterns separated by "|" and ended by "||":
//   "DWG files (*.dwg)|*.dwg|All Files (*.*)|*.*||"
// Each pair becomes "<description> (<patterns>)": patterns blank-separated, "*.*" meaning
// every file, and letters matched in either case as the program's file names expect
// ("PLAN.DWG" is a drawing too). Open dialogs hide the pattern part, so the user reads
// exactly the description.
QStringList nameFiltersFromFilterText(const QString& filterText);

// The modal open-file dialog on owner: an existing file's full path, or empty when the
// user cancelled. With a start file the dialog opens in its folder with it selected.
QString chooseFileToOpen(QWidget* owner, const QString& filterText, const QString& title = QString(),
                         const QString& startFile = QString());

// The modal save-file dialog on owner, with the same filter texts; an existing file is
// replaced only after the user agreed. The chosen path, or empty when cancelled.
QString chooseFileToSave(QWidget* owner, const QString& filterText, const QString& defaultSuffix = QString(),
                         const QString& title = QString());

// What the open dialog shows beside its list: the picture of the file selected.
class FilePreview
{
public:
    virtual ~FilePreview() = default;
    // Takes the file now selected (empty for none).
    virtual void load(const QString& path) = 0;
    virtual void draw(QPainter& painter, const QRect& area) = 0;
};

// The open-file dialog with a preview area that follows the selected file (the dialog
// is Qt's own, so that it has room for the area). An existing file's path, or empty.
QString chooseFileToOpen(QWidget* owner, const QString& filterText, FilePreview& preview,
                         const QString& title = QString());

// The modal folder chooser (file-system folders only): the chosen folder, or empty.
QString chooseFolder(QWidget* owner, const QString& title);

// Shows a file in its folder, or a folder, in the desktop's file manager; false when
// nothing could be shown.
bool showInFolder(const QString& path);

} // namespace Frame
