// The viewer from its start to its first completed paint (its first-paint report), next
// to sketvon-render drawing the same file into an image of the same size:
//   bench_viewer_first_paint [--samples DIR] [--entities N] [--repeats N]
// Files: 2000/TS1.dwg and 2018/Dynblocks.dwg of the samples and a generated DXF of N
// mixed entities (200,000 by default). Per file the median of the repeats (5 by
// default) of each program, run in turn, and what the viewer adds.
// The viewer's window takes the screen: run it under
//   xvfb-run -s "-screen 0 1600x1000x24" bench_viewer_first_paint
// for the 1600 x 1000 figures, from a Release build without sanitizers.

#include "OdDbDxfWriter.h"
#include "SketvonApp.h"

#include "GeneratedDrawing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from the start to the first paint, as the viewer reports it; -1 on failure.
double viewerFirstPaint(const QString& file, const QString& reportDir)
{
    QDir(reportDir).removeRecursively();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SKETVON_FIRST_PAINT_REPORT"), reportDir);
    QProcess viewer;
    viewer.setProcessEnvironment(environment);
    viewer.setStandardOutputFile(QProcess::nullDevice());
    viewer.setStandardErrorFile(QProcess::nullDevice());
    viewer.start(QStringLiteral(SKETVON_PROGRAM), {file, QString(), QStringLiteral("ws"), QStringLiteral("file"),
                                                   QStringLiteral("u"), QStringLiteral("bench"),
                                                   QFileInfo(file).fileName(), QStringLiteral("1")});
    if (!viewer.waitForFinished(600000) || viewer.exitCode() != 0)
        return -1.0;
    QFile report(QDir(reportDir).filePath(QStringLiteral("report.json")));
    if (!report.open(QIODevice::ReadOnly))
        return -1.0;
    const QJsonObject json = QJsonDocument::fromJson(report.readAll()).object();
    return json.value(QStringLiteral("painted")).toBool() ? json.value(QStringLiteral("firstPaintMs")).toDouble() : -1.0;
}

// Milliseconds of a whole sketvon-render run at the given size; -1 on failure.
double renderRun(const QString& file, const QString& image, const QString& size)
{
    QElapsedTimer timer;
    timer.start();
    QProcess render;
    render.setStandardOutputFile(QProcess::nullDevice());
    render.setStandardErrorFile(QProcess::nullDevice());
    render.start(QStringLiteral(SKETVON_RENDER), {file, image, QStringLiteral("--size"), size});
    if (!render.waitForFinished(600000) || render.exitCode() != 0)
        return -1.0;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("config")));

    QString samples = QStringLiteral(SKETVON_SAMPLE_DIR);
    long entities = 200000;
    int repeats = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (option == QLatin1String("--samples"))
            samples = value;
        else if (option == QLatin1String("--entities"))
            entities = value.toLong();
        else if (option == QLatin1String("--repeats"))
            repeats = std::max(1, value.toInt());
    }

    QStringList files{samples + "/2000/TS1.dwg", samples + "/2018/Dynblocks.dwg"};
    const QString generated = scratch.filePath("generated.dxf");
    {
        // The generator needs the runtime; the application object starts it.
        int qtArgc = 1;
        char* qtArgv[] = {argv[0], nullptr};
        CSketvonApp app(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
        odInitialize(static_cast<ExSystemServices*>(&app));
        {
            OdDbDatabasePtr db = BenchDrawing::generate(app, entities);
            odDbWriteDxf(db.get(), OdString(generated));
        }
        odUninitialize();
    }
    files << generated;

    const QString size = qEnvironmentVariable("BENCH_RENDER_SIZE", QStringLiteral("1600x1000"));
    std::fprintf(stderr, "%-28s %14s %14s %10s\n", "file", "viewer ms", "render ms", "added");
    int failures = 0;
    for (const QString& file : files) {
        if (!QFileInfo::exists(file)) {
            std::fprintf(stderr, "%-28s missing\n", qPrintable(QFileInfo(file).fileName()));
            continue;
        }
        std::vector<double> viewer, render;
        for (int round = 0; round <= repeats; ++round) {
            const double v = viewerFirstPaint(file, scratch.filePath("report"));
            const double r = renderRun(file, scratch.filePath("render.png"), size);
            if (v < 0 || r < 0) {
                ++failures;
                break;
            }
            if (round > 0) { // the first round warms the caches
                viewer.push_back(v);
                render.push_back(r);
            }
        }
        const double mv = median(viewer), mr = median(render);
        std::fprintf(stderr, "%-28s %14.1f %14.1f %10.1f\n", qPrintable(QFileInfo(file).fileName()), mv, mr, mv - mr);
    }
    return failures == 0 ? 0 : 1;
}
