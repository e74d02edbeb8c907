// The style contract of the library: the sheet, the picture table, the sources and
// the classes agree with one another.

#include "StudioFactories.h"
#include "TestMain.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

namespace {

// Table rows name a picture without this prefix and without ".png"; imageTable adds both, so its
// keys are the full resource paths that the sheet and the sources use.
const QString ImagePrefix = QStringLiteral(":/TRVStudio/Resources/Images/");
const QString SheetPath = QStringLiteral(":/TRVStudio/Resources/Style/TRVStudio.qss");
// The sheet writes namespaced class names with "--" where C++ writes "::". Only selectors that
// begin with this text are checked against the factories.
const QString ClassPrefix = QStringLiteral("Brevik--Pav--TRVStudio--");

// Resource path -> size, from the table the build draws the pictures from.
QMap<QString, QSize> imageTable()
{
    // The table is left empty if the file cannot be opened; initTestCase then fails and names the
    // path.
    QMap<QString, QSize> table;
    QFile file(QStringLiteral(TRV_STUDIO_IMAGE_TABLE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // A row is a name, whitespace, a WIDTHxHEIGHT size, then more whitespace. For example,
    // "icons/close 16x16 ..." gives the key ":/TRVStudio/Resources/Images/icons/close.png" with
    // size 16x16. Lines that do not fit this shape are skipped.
    const QRegularExpression row(QStringLiteral("^(\\S+)\\s+(\\d+)x(\\d+)\\s"));
    while (!in.atEnd()) {
        const QRegularExpressionMatch match = row.match(in.readLine());
        if (match.hasMatch())
            table.insert(ImagePrefix + match.captured(1) + QStringLiteral(".png"),
                         QSize(match.captured(2).toInt(), match.captured(3).toInt()));
    }
    return table;
}

QString styleSheet()
{
    QFile file(SheetPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString withoutComments(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                          QRegularExpression::DotMatchesEverythingOption));
}

// Every selector of the sheet (the comma-separated parts before each "{").
QStringList selectors(const QString& sheet)
{
    QStringList result;
    // Captures the text before each "{...}" block. For "A, B > C#x {color:red}", the parts are "A"
    // and "B > C#x"; simplified() trims the whitespace and newlines left between rules.
    const QRegularExpression rule(QStringLiteral("([^{}]*)\\{[^}]*\\}"));
    auto it = rule.globalMatch(withoutComments(sheet));
    while (it.hasNext()) {
        for (const QString& selector : it.next().captured(1).split(QLatin1Char(',')))
            result << selector.simplified();
    }
    return result;
}

void appendLibrarySheet()
{
    // The library's sheet is added to the application's, so that widgets made later, including the
    // label in the font test, are styled by it.
    qApp->setStyleSheet(qApp->styleSheet() + styleSheet());
}

} // namespace

class ContractTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!imageTable().isEmpty(), TRV_STUDIO_IMAGE_TABLE);
        QVERIFY(!styleSheet().isEmpty());
        appendLibrarySheet();
    }

    // One row per table entry, tagged with its path minus the prefix.
    void tableImagesLoadAtTheirSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        const QMap<QString, QSize> table = imageTable();
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            QTest::newRow(qPrintable(it.key().mid(ImagePrefix.size()))) << it.key() << it.value();
    }
    void tableImagesLoadAtTheirSize()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        // Each picture must also keep an alpha channel.
        QVERIFY(image.hasAlphaChannel());
    }

    void sheetUrlsAreInTheTable()
    {
        const QMap<QString, QSize> table = imageTable();
        // Takes the text inside url(...), with or without double quotes, and trims spaces around
        // it. The path is compared with the table keys as written, so the sheet must use full
        // ":/TRVStudio/..." paths.
        const QRegularExpression url(QStringLiteral("url\\(\\s*\"?([^)\"]*)\"?\\s*\\)"));
        auto it = url.globalMatch(withoutComments(styleSheet()));
        int count = 0;
        while (it.hasNext()) {
            const QString path = it.next().captured(1).trimmed();
            ++count;
            QVERIFY2(table.contains(path), qPrintable(QStringLiteral("url(%1) has no row in the table").arg(path)));
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
        qInfo("%d url()s checked", count);
    }

    void sourceLiteralsAreInTheTable()
    {
        const QMap<QString, QSize> table = imageTable();
        // Searches every .h and .cpp file under the source folder, in all subfolders, for quoted
        // ":/TRVStudio/....png" literals. Each one found must have a row in the table and must
        // load at the size that row gives.
        const QRegularExpression literal(QStringLiteral("\"(:/TRVStudio/[^\"]*\\.png)\""));
        QDirIterator files(QStringLiteral(TRV_STUDIO_SOURCE_DIR), {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            auto it = literal.globalMatch(QString::fromUtf8(file.readAll()));
            while (it.hasNext()) {
                const QString path = it.next().captured(1);
                ++count;
                QVERIFY2(table.contains(path),
                         qPrintable(QStringLiteral("%1 names %2, which has no row in the table")
                                        .arg(files.fileName(), path)));
                const QImage image(path);
                QVERIFY2(!image.isNull(), qPrintable(path));
                QCOMPARE(image.size(), table.value(path));
            }
        }
        QVERIFY(count > 0 || table.size() > 0);
        qInfo("%d literals checked", count);
    }

    // "Brevik--Pav--TRVStudio--<Class> [<Type>]#<name> ..." must find each named child
    // (of that type) in an instance of the class.
    void selectorsFindTheirWidgets()
    {
        int count = 0;
        for (const QString& selector : selectors(styleSheet())) {
            if (!selector.startsWith(ClassPrefix))
                continue;
            // For "Brevik--Pav--TRVStudio--ZMenu:hover QLabel#title", the parts are the class part
            // and "QLabel#title". A ">" that stands as its own word is dropped so that only
            // compound selectors remain.
            QStringList parts = selector.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            parts.removeAll(QStringLiteral(">"));
            // Strips the prefix and any pseudo-state, attribute or "#name" from the first part, so
            // the example above gives "ZMenu". A "#name" written on this first part is therefore
            // not checked.
            const QString className = parts.takeFirst().mid(ClassPrefix.size()).section(QLatin1Char(':'), 0, 0)
                                          .section(QLatin1Char('['), 0, 0).section(QLatin1Char('#'), 0, 0);
            std::unique_ptr<QWidget> widget = StudioTest::makeStudioWidget(className);
            QVERIFY2(widget, qPrintable(QStringLiteral("no factory row for %1 (selector \"%2\")")
                                            .arg(className, selector)));
            const QByteArray qualified = "Brevik::Pav::TRVStudio::" + className.toLatin1();
            // inherits() also accepts a subclass; the exact class is checked by
            // factoriesMakeWhatTheyAreNamedFor.
            QVERIFY2(widget->inherits(qualified.constData()),
                     qPrintable(QStringLiteral("%1 is a %2").arg(className, widget->metaObject()->className())));
            ++count;
            for (const QString& part : parts) {
                const QString plain = part.section(QLatin1Char(':'), 0, 0).section(QLatin1Char('['), 0, 0);
                // Only parts that name a child with "#" are checked; parts that match by type
                // alone are skipped.
                if (!plain.contains(QLatin1Char('#')))
                    continue;
                const QString name = plain.section(QLatin1Char('#'), 1);
                QString type = plain.section(QLatin1Char('#'), 0, 0);
                // Puts back the C++ spelling, so that "Brevik--Pav--TRVStudio--ZButton#ok" looks
                // for a Brevik::Pav::TRVStudio::ZButton named "ok".
                type.replace(QStringLiteral("--"), QStringLiteral("::"));
                // findChildren looks by object name through all descendants, not only direct
                // children.
                const QList<QObject*> found = widget->findChildren<QObject*>(name);
                const bool typed = std::any_of(found.cbegin(), found.cend(), [&type](QObject* child) {
                    // A part such as "#title", with no type, is satisfied by any widget of that
                    // name.
                    return child->isWidgetType() && (type.isEmpty() || child->inherits(type.toLatin1().constData()));
                });
                QVERIFY2(typed, qPrintable(QStringLiteral("selector \"%1\": %2 has no %3 named %4")
                                               .arg(selector, className, type.isEmpty() ? QStringLiteral("widget") : type,
                                                    name)));
            }
        }
        qInfo("%d class selectors checked", count);
    }

    // Unlike the inherits() check above, this compares the exact class name, so a row whose maker
    // builds a base class or a subclass fails.
    void factoriesMakeWhatTheyAreNamedFor()
    {
        for (const StudioTest::StudioFactory& factory : StudioTest::studioFactories()) {
            std::unique_ptr<QWidget> widget = factory.make();
            QVERIFY(widget);
            QCOMPARE(QString::fromLatin1(widget->metaObject()->className()),
                     QStringLiteral("Brevik::Pav::TRVStudio::") + factory.className);
        }
    }

    void styledLabelHasAChineseGlyph()
    {
        QLabel label(QStringLiteral("项目"));
        // Polishing applies the sheet's font before the font is read.
        label.ensurePolished();
        // QRawFont::fromFont resolves the font that will actually be used, so a family the sheet
        // names but the system lacks shows up here as a different family name.
        const QRawFont raw = QRawFont::fromFont(label.font());
        QVERIFY2(raw.isValid(), qPrintable(label.font().family()));
        // Checks for a glyph of the character that the failure message names.
        QVERIFY2(raw.supportsCharacter(QChar(0x9879)),
                 qPrintable(QStringLiteral("\"%1\" resolves to %2, which has no 项").arg(label.font().family(),
                                                                                       raw.familyName())));
    }
};

TRV_TEST_MAIN(ContractTest)
#include "tst_contract.moc"
