// drawingsamples_writer IN OUT: reads a drawing with the runtime and writes it
// back as DXF, so that the sample comparison can hand our writer's output to
// ezdxf. Exit code 0 on success, 1 with a one-line reason on stderr.

#include "OdDbDxfWriter.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdRxSystemServices.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: drawingsamples_writer IN OUT\n");
        return 2;
    }
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 1;
    try {
        OdStaticRxObject<OdDbHostAppServices> services;
        OdDbDatabasePtr database = services.readFile(OdString(arguments.at(1)));
        odDbWriteDxf(database, OdString(arguments.at(2)));
        result = 0;
    } catch (const OdError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description().toQString().simplified()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    odUninitialize();
    return result;
}
