/*
 * Wraps QFileDialog for opening, saving and choosing folders. The program's "|"-separated filter
 * text is converted into Qt name filters whose letters match in either case. Every dialog is
 * created on the heap and run by runFileDialog, which tolerates the dialog being destroyed during
 * exec. The preview variant uses Qt's own dialog and adds a painted area to its grid layout. That
 * area asks the caller's FilePreview to load the current file and redraw on each selection change.
 */
#include "dialogs/FileDialogs.h"

#include <IDesktopPlatform.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>

namespace Frame {

namespace {

// "*.dwg" matches "plan.dwg" and "PLAN.DWG" alike.
QString eitherCase(const QString& pattern)
{
    // Example: "*.dwg" becomes "*.[dD][wW][gG]". Digits, punctuation and non-ASCII letters are
    // copied unchanged.
    QString result;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (c.isLetter() && lower != upper && lower.unicode() < 128 && upper.unicode() < 128)
            result += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            result += c;
    }
    return result;
}

QString qtPatterns(const QString& patterns)
{
    QStringList result;
    // Example: "*.dwg; *.DXF" gives "*.[dD][wW][gG] *.[dD][xX][fF]". Blank parts are dropped.
    const QStringList parts = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        // "*.*" stands for every file there, also one without a dot.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
            result << QStringLiteral("*");
        else
            result << eitherCase(pattern);
    }
    // "*.*;*" would give "*" twice, and only one is kept.
    result.removeDuplicates();
    return result.join(QLatin1Char(' '));
}

// Runs a file dialog kept on the heap: the owner may be destroyed while it runs.
QString runFileDialog(QPointer<QFileDialog> dialog)
{
    // If the owner is destroyed during exec, the dialog is deleted with it. The QPointer is then
    // null and the result is an empty string.
    const int result = dialog->exec();
    QString chosen;
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->selectedFiles().value(0);
    if (dialog)
        delete dialog.data();
    return chosen;
}

class PreviewArea : public QWidget
{
public:
    PreviewArea(FilePreview& preview, QWidget* parent) : QWidget(parent), m_preview(preview)
    {
        setObjectName(QStringLiteral("filePreview"));
        setMinimumSize(160, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // The preview is drawn 2 pixels inside the frame, so it never covers the border.
        m_preview.draw(painter, rect().adjusted(2, 2, -2, -2));
    }

private:
    FilePreview& m_preview;
};

} // namespace

QString chooseFileToOpen(QWidget* owner, const QString& filterText, FilePreview& preview, const QString& title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title);
    // Only Qt's own dialog has a QGridLayout to extend. A native dialog would have no place for
    // the preview.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = nameFiltersFromFilterText(filterText);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    auto* area = new PreviewArea(preview, dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(area, 0, grid->columnCount(), grid->rowCount(), 1);
    // The preview is cleared before the dialog shows, so nothing from an earlier use appears.
    preview.load(QString());
    // Folders and empty paths load an empty path. preview is captured by reference, which holds
    // because runFileDialog deletes the dialog before this function returns.
    QObject::connect(dialog.data(), &QFileDialog::currentChanged, area, [&preview, area](const QString& path) {
        preview.load(QFileInfo(path).isFile() ? path : QString());
        area->update();
    });
    return runFileDialog(dialog);
}

QStringList nameFiltersFromFilterText(const QString& filterText)
{
    QStringList filters;
    const QStringList parts = filterText.split(QLatin1Char('|'));
    // Fields are read in pairs, and a trailing odd field is ignored. Example: "A (*.a)|*.a|All
    // (*.*)|*.*||" gives "A (*.a) (*.[aA])" and "All (*.*) (*)". The empty fields after the final
    // "||" stop the loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i);
        // "||" ends the list, whichever field it empties.
        if (description.isEmpty() || parts.at(i + 1).isEmpty())
            break;
        const QString patterns = qtPatterns(parts.at(i + 1));
        // Patterns made only of blanks and ";" give no filter, and the following pairs are still
        // read.
        if (patterns.isEmpty())
            continue;
        filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

QString chooseFileToOpen(QWidget* owner, const QString& filterText, const QString& title, const QString& startFile)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = nameFiltersFromFilterText(filterText);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    if (!startFile.isEmpty()) {
        const QFileInfo start(startFile);
        // The dialog opens in the start file's folder, given as an absolute path, with only its
        // name preselected.
        dialog->setDirectory(start.absolutePath());
        dialog->selectFile(start.fileName());
    }
    return runFileDialog(dialog);
}

QString chooseFileToSave(QWidget* owner, const QString& filterText, const QString& defaultSuffix,
                         const QString& title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // The overwrite prompt is the dialog's own (on unless DontConfirmOverwrite).
    if (!defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(defaultSuffix);
    const QStringList filters = nameFiltersFromFilterText(filterText);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    return runFileDialog(dialog);
}

QString chooseFolder(QWidget* owner, const QString& title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(owner, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    // Directory mode accepts a folder, and ShowDirsOnly hides the files in the list.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog);
}

bool showInFolder(const QString& path)
{
    // The call is forwarded to the desktop platform service, and its result is returned unchanged.
    return Brevik::Pav::Platform::desktopPlatform().showInFolder(path);
}

} // namespace Frame
