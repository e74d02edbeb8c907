// sketvon-drawinginfo FILE: prints what the drawing runtime reads from a DXF or
// DWG file as one JSON object (see DrawingInfo.h), with the warnings reading gave
// ("warnings", a list of texts). Exit code 0 on success, 1 with
// a one-line reason on stderr when the file cannot be read, 2 for a wrong call.

#include "DrawingInfo.h"

#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdRxSystemServices.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <new>

namespace {

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.simplified().toUtf8();
    std::fprintf(stream, "%s\n", bytes.constData());
}

// The plain services, keeping what the runtime warns of for the summary.
class CollectingServices : public OdDbHostAppServices {
public:
    QJsonArray warnings;

    void warning(const OdError& error) override { warnings.append(error.description().toQString()); }
    void warning(const char* group, const OdError& error) override
    {
        warnings.append(QString::fromUtf8(group) + QStringLiteral(": ") + error.description().toQString());
    }
    void warning(const char* group, const OdString& message) override
    {
        warnings.append(QString::fromUtf8(group) + QStringLiteral(": ") + message.toQString());
    }
    void warning(OdResult code, const OdDbObjectId& objectId) override
    {
        warnings.append(QStringLiteral("%1 (object %2)")
                            .arg(OdError(code).description().toQString(), objectId.getHandle().ascii().toQString()));
    }
};

int run(const QString& fileName)
{
    OdStaticRxObject<CollectingServices> services;
    OdDbDatabasePtr database = services.readFile(OdString(fileName));
    QJsonObject info = DrawingInfo::describe(database, DrawingInfo::fileVersion(database));
    // What reading warned of, then what the summary itself left out.
    QJsonArray warnings = services.warnings;
    for (const QJsonValue& warning : info.value(QStringLiteral("warnings")).toArray())
        warnings.append(warning);
    info.insert(QStringLiteral("warnings"), warnings);
    const QByteArray json = QJsonDocument(info).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        printLine(stderr, QStringLiteral("usage: sketvon-drawinginfo FILE"));
        return 2;
    }
    const QString fileName = arguments.at(1);
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 1;
    try {
        result = run(fileName);
    } catch (const OdError& error) {
        QString reason = error.description().toQString();
        if (!reason.contains(fileName))
            reason = fileName + QStringLiteral(": ") + reason;
        printLine(stderr, reason);
    } catch (const std::bad_alloc&) {
        printLine(stderr, fileName + QStringLiteral(": out of memory"));
    } catch (const std::exception& error) {
        printLine(stderr, fileName + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
    odUninitialize();
    return result;
}
