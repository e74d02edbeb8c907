// sketvon-render FILE OUT.png [--layout NAME] [--size WxH] [--import-seconds N] [--list-layouts]
// Draws a layout of a DWG or DXF drawing (the current one by default) at its extents
// into a PNG. Model space is drawn on black, paper layouts on white; warnings go to
// stderr. A DWG is imported with the viewer's limits; --import-seconds replaces the
// time one starts from, for a machine too busy to keep to it.

#include "DrawingRender.h"

#include "OdDbDxfReader.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdRxSystemServices.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace {

// The plain services, saying on stderr what the runtime warns of: what reading put
// right, and what of a layout is not drawn.
class WarningServices : public OdDbHostAppServices {
public:
    using OdDbHostAppServices::warning;
    void warning(const char* group, const OdString& message) override
    {
        const QByteArray text = message.toQString().simplified().toUtf8();
        std::fprintf(stderr, "sketvon-render: warning: %s%s%s\n", group ? group : "", group ? ": " : "",
                     text.constData());
    }
};

int usage()
{
    std::fprintf(stderr, "usage: sketvon-render FILE OUT.png [--layout NAME] [--size WxH] [--import-seconds N]\n"
                         "       sketvon-render FILE --list-layouts\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString input, output;
    SketvonDrawing::RenderOptions options;
    bool list = false;
    int importSeconds = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--layout") && i + 1 < args.size()) {
            options.layout = args[++i];
        } else if (arg == QLatin1String("--size") && i + 1 < args.size()) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args[++i]);
            if (!m.hasMatch())
                return usage();
            options.width = m.captured(1).toInt();
            options.height = m.captured(2).toInt();
            if (options.width <= 0 || options.height <= 0 || options.width > 20000 || options.height > 20000)
                return usage();
        } else if (arg == QLatin1String("--import-seconds") && i + 1 < args.size()) {
            bool number = false;
            importSeconds = args[++i].toInt(&number);
            if (!number || importSeconds <= 0 || importSeconds > 86400)
                return usage();
        } else if (arg == QLatin1String("--list-layouts")) {
            list = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage();
        } else if (input.isEmpty()) {
            input = arg;
        } else if (output.isEmpty()) {
            output = arg;
        } else {
            return usage();
        }
    }
    if (input.isEmpty() || (output.isEmpty() && !list))
        return usage();

    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    if (importSeconds > 0) {
        OdDbDwgImportSettings import = odDbDwgImportSettings();
        import.timeLimitSeconds = importSeconds;
        odDbSetDwgImportSettings(import);
    }
    int result = 0;
    try {
        OdStaticRxObject<WarningServices> services;
        OdDbDatabasePtr db = services.readFile(OdString(input));
        if (list) {
            for (const QString& name : SketvonDrawing::layoutNames(db))
                std::printf("%s\n", qPrintable(name));
        } else {
            QImage image;
            QString error;
            if (!SketvonDrawing::renderLayout(db, options, image, error)) {
                std::fprintf(stderr, "sketvon-render: %s\n", qPrintable(error));
                result = 1;
            } else if (!image.save(output, "PNG")) {
                std::fprintf(stderr, "sketvon-render: cannot write %s\n", qPrintable(output));
                result = 1;
            }
        }
    } catch (const OdError& error) {
        std::fprintf(stderr, "sketvon-render: %s\n", qPrintable(error.description().toQString()));
        result = 1;
    }
    odUninitialize();
    return result;
}
