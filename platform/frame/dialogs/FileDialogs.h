#pragma once

#include <QString>
#include <QStringList>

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
// user cancelled.
QString chooseFileToOpen(QWidget* owner, const QString& filterText, const QString& title = QString());

// The modal save-file dialog on owner, with the same filter texts; an existing file is
// replaced only after the user agreed. The chosen path, or empty when cancelled.
QString chooseFileToSave(QWidget* owner, const QString& filterText, const QString& defaultSuffix = QString(),
                         const QString& title = QString());

// The modal folder chooser (file-system folders only): the chosen folder, or empty.
QString chooseFolder(QWidget* owner, const QString& title);

// Shows a file in its folder, or a folder, in the desktop's file manager; false when
// nothing could be shown.
bool showInFolder(const QString& path);

} // namespace Frame
