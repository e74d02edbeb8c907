// Opening drawings through the viewer's own file streams and host services, next to
// the runtime's plain stream and plain host services on the same files:
//   bench_viewer_open [--samples DIR] [--entities N] [--repeats N]
// Files: 2000/TS1.dxf and 2018/Dynblocks.dwg of the samples and a generated DXF of N
// mixed entities (200,000 by default). Three figures per file, each the median of the
// repeats: the plain read (plain stream, plain host services), the read through the
// viewer's services (ExHostAppServices::readFile, mapped read stream, progress meter),
// and the whole document open (CSketvonDoc: read, styles, symbols, frame and view),
// run in turn after a warm-up round.
// The figures go to the standard error; the meter's lines to the standard output.
// Run it from a Release build without sanitizers.

#include "DocumentBase.h"
#include "DocumentManager.h"
#include "OdDbDxfReader.h"
#include "OdDbDxfWriter.h"
#include "OdDbHostAppServices.h"
#include "OdError.h"
#include "OdRxSystemServices.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"

#include "GeneratedDrawing.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs the ways in turn, `repeats` rounds (a warm-up round first), so that no way
// alone profits from a warm cache or suffers from a busy moment; the medians.
std::vector<double> interleavedMedians(int repeats, const std::vector<std::function<void()>>& ways)
{
    for (const auto& way : ways)
        way();
    std::vector<std::vector<double>> times(ways.size());
    for (int i = 0; i < repeats; ++i) {
        for (std::size_t w = 0; w < ways.size(); ++w) {
            QElapsedTimer timer;
            timer.start();
            ways[w]();
            times[w].push_back(timer.nsecsElapsed() / 1e9);
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& list : times) {
        std::sort(list.begin(), list.end());
        medians.push_back(list[list.size() / 2]);
    }
    return medians;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("config")));

    QString samples = QStringLiteral(SKETVON_SAMPLE_DIR);
    long entities = 200000;
    int repeats = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (option == "--samples")
            samples = QString::fromLocal8Bit(argv[i + 1]);
        else if (option == "--entities")
            entities = std::atol(argv[i + 1]);
        else if (option == "--repeats")
            repeats = std::max(1, std::atoi(argv[i + 1]));
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp app(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    if (!app.InitInstance()) {
        std::fprintf(stderr, "the viewer did not start\n");
        return 1;
    }
    OdDbDwgImportSettings import = odDbDwgImportSettings();
    import.importerDir = OdString(QStringLiteral(SKETVON_DWGIMPORT_DIR));
    odDbSetDwgImportSettings(import);

    QStringList files{samples + "/2000/TS1.dxf", samples + "/2018/Dynblocks.dwg"};
    const QString generated = scratch.filePath("generated.dxf");
    {
        OdDbDatabasePtr db = BenchDrawing::generate(app, entities);
        odDbWriteDxf(db.get(), OdString(generated));
    }
    files << generated;

    OdStaticRxObject<OdPlainSystemServices> plainSystem;
    OdStaticRxObject<OdDbHostAppServices> plainHost;
    std::fprintf(stderr, "%-28s %12s %12s %8s %12s %8s\n", "file", "plain s", "services s", "added", "document s",
                 "added");
    int failures = 0;
    for (const QString& file : files) {
        if (!QFileInfo::exists(file)) {
            std::fprintf(stderr, "%-28s missing\n", qPrintable(QFileInfo(file).fileName()));
            continue;
        }
        try {
            const std::vector<double> medians = interleavedMedians(
                repeats,
                {[&] {
                     OdStreamBufPtr stream = plainSystem.createFile(OdString(file), OdSys::kFileRead,
                                                                    OdSys::kShareDenyNo, OdSys::kOpenExisting);
                     OdDbDatabasePtr db = plainHost.readFile(stream.get());
                 },
                 [&] { OdDbDatabasePtr db = app.readFile(OdString(file), true, false, OdSys::kShareDenyNo); },
                 [&] {
                     Frame::DocumentBase* opened = app.openDocumentFile(file);
                     if (!opened)
                         throw OdError(OdString("the document did not open"));
                     opened->onCloseDocument();
                     QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                 }});
            const double plain = medians[0];
            const double services = medians[1];
            const double document = medians[2];
            std::fprintf(stderr, "%-28s %12.3f %12.3f %+7.1f%% %12.3f %+7.1f%%\n",
                         qPrintable(QFileInfo(file).fileName()), plain, services, (services / plain - 1.0) * 100.0,
                         document, (document / plain - 1.0) * 100.0);
        } catch (const OdError& error) {
            std::fprintf(stderr, "%-28s failed: %s\n", qPrintable(QFileInfo(file).fileName()),
                         qPrintable(error.description().toQString()));
            ++failures;
        }
    }
    app.ExitInstance();
    return failures ? 1 : 0;
}
