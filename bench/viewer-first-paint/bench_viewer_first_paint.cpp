// The viewer from its start to its first completed paint (its first-paint report), next
// to sketvon-render drawing the same file into an image of the same size:
//   bench_viewer_first_paint [--samples DIR] [--entities N] [--repeats N]
// Files: 2000/TS1.dwg and 2018/Dynblocks.dwg of the samples and a generated DXF of N
// mixed entities (200,000 by default). Per file the median of the repeats (5 by
// default) of each program, run in turn, and what the viewer adds.
// Then the generated drawing is opened in this process's own viewer at 1600 x 1000 and
// wheel steps (in and out by turns, at the view's centre) are timed from the wheel
// event to the view painted again: median, 99th percentile and maximum.
// The viewer's window takes the screen: run it under
//   xvfb-run -s "-screen 0 1600x1000x24" bench_viewer_first_paint
// for the 1600 x 1000 figures, from a Release build without sanitizers.

#include "MainFrm.h"
#include "OdDbDxfWriter.h"
#include "SketvonApp.h"
#include "SketvonDoc.h"
#include "SketvonView.h"

#include "GeneratedDrawing.h"
#include "StepFigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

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
    // The viewer asks the service for the drawing's views while it loads: here every host is
    // a local port nobody listens on, so the run never leaves this machine.
    for (const char* host : {"TRV_ACCOUNT_HOST", "TRV_API_HOST", "TRV_COLLABORATION_HOST", "TRV_MODELVIEW_HOST"})
        environment.insert(QString::fromLatin1(host), QStringLiteral("127.0.0.1:1"));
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

// Wheel steps on the drawing opened in this process's viewer, event to painted; false
// when it could not be opened.
bool wheelSteps(CSketvonApp& app, const QString& file, int steps)
{
    auto* document = qobject_cast<CSketvonDoc*>(app.openDocumentFile(file));
    CSketvonView* view = document ? document->GetView() : nullptr;
    if (view == nullptr)
        return false;
    Frame::MainFrameBase* frame = app.mainFrame();
    frame->showMaximized();
    frame->resize(1600, 1000);
    if (!QTest::qWaitForWindowExposed(frame))
        return false;
    QCoreApplication::processEvents();
    view->repaint(); // the first paint builds the display lists
    const QPoint centre = view->rect().center();
    std::vector<double> ms;
    QElapsedTimer clock;
    for (int i = 0; i <= steps; ++i) {
        const int delta = i % 2 ? -120 : 120;
        QWheelEvent wheel(QPointF(centre), QPointF(view->mapToGlobal(centre)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        clock.restart();
        QCoreApplication::sendEvent(view, &wheel);
        view->repaint();
        if (i > 0) // the first step warms the caches
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const BenchSteps::Figures f = BenchSteps::figuresOf(ms);
    std::fprintf(stderr, "wheel step, event to painted (%d steps, view %dx%d): median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                 steps, view->width(), view->height(), f.median, f.p99, f.max);
    return true;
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
    // The runtime and the viewer's own frame, for the generator and the wheel steps.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    CSketvonApp app(qtArgc, qtArgv, QStringList{QString::fromLocal8Bit(argv[0])}, QString());
    if (!app.InitInstance()) {
        std::fprintf(stderr, "the viewer did not start\n");
        return 1;
    }
    {
        OdDbDatabasePtr db = BenchDrawing::generate(app, entities);
        odDbWriteDxf(db.get(), OdString(generated));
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
    if (!wheelSteps(app, generated, 40)) {
        std::fprintf(stderr, "the generated drawing did not open in the viewer\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
