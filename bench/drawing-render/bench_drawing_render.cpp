// Drawing and painting speed of the graphics module at 1600 x 1000:
//   bench_drawing_render [--samples DIR] [--entities N] [--no-ezdxf]
// For 2000/TS1.dxf, 2018/Dynblocks.dwg and the load benchmark's generated DXF of N mixed
// entities (200,000 by default): the first paint (layout set up, every entity drawn into its
// display list, zoom to extents, painted), a repaint of the whole device from the
// kept lists, one pan step (the camera moved as a mouse drag of 50 pixels moves it), one
// wheel-zoom step (in by 1.25 or out again), the time of one snap query at the centre of the view (the pick box of
// the snap engine, then the end, middle and centre points of what it found), the
// memory of the display lists, and ezdxf's drawing time of the same file (its drawing
// add-on on matplotlib, DWG files through the DWG import's DXF). The generated drawing
// again on a paper layout of three viewports over its model space (the whole drawing,
// and two details at opposite ends), the wheel zooming the sheet. Then the goals for
// the generated drawing next to what the run measured. Release build.

#include "OdAbstractViewPE.h"
#include "OdDbArc.h"
#include "OdDbBlockReference.h"
#include "OdDbBlockTable.h"
#include "OdDbCircle.h"
#include "OdDbDatabase.h"
#include "OdDbDxfWriter.h"
#include "OdDbEntity.h"
#include "OdDbGsManager.h"
#include "OdDbHostAppServices.h"
#include "OdDbLayout.h"
#include "OdDbLine.h"
#include "OdDbObjectIterator.h"
#include "OdDbPolyline.h"
#include "OdDbText.h"
#include "OdDbViewport.h"
#include "OdError.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsSelectionReactor.h"
#include "OdGiViewport.h"
#include "OdRxSystemServices.h"

#include "GeneratedDrawing.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kRepeats = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The snap engine's work for one cursor position: the drawables under a 10-pixel box,
// then their end, middle and centre points, keeping the nearest within 5 pixels.
class SnapQuery : public OdGsSelectionReactor {
public:
    SnapQuery(OdGsView* view, const OdGePoint3d& cursor) : m_view(view), m_cursor(cursor)
    {
        m_toDevice = view->worldToDeviceMatrix();
        m_worldToEye = view->viewingMatrix();
        m_cursorPixel = m_toDevice * cursor;
    }

    OdUInt32 selected(const OdGiPathNode& node, const OdGiViewport& viewport) override
    {
        ++hits;
        OdDbEntityPtr entity = OdDbEntity::cast(OdDbObjectId(node.persistentDrawableId()).openObject().get());
        if (entity.isNull())
            return kSkipDrawable;
        OdGeMatrix3d modelToWorld = viewport.getEyeToWorldTransform() * viewport.getModelToEyeTransform();
        OdGeMatrix3d worldToModel = viewport.getEyeToModelTransform() * viewport.getWorldToEyeTransform();
        const OdGePoint3d pick = worldToModel * m_cursor;
        for (OdDb::OsnapMode mode : {OdDb::kOsModeEnd, OdDb::kOsModeMid, OdDb::kOsModeCen}) {
            OdGePoint3dArray points;
            if (entity->getOsnapPoints(mode, node.selectionMarker(), pick, pick, m_worldToEye, points) != eOk)
                continue;
            for (const OdGePoint3d& p : points) {
                const OdGePoint3d d = m_toDevice * (modelToWorld * p);
                const double distance = std::hypot(d.x - m_cursorPixel.x, d.y - m_cursorPixel.y);
                if (distance < 5.0 && distance < best)
                    best = distance;
            }
        }
        return kContinue;
    }

    int hits = 0;
    double best = 1e300;

private:
    OdGsView* m_view;
    OdGePoint3d m_cursor;
    OdGePoint3d m_cursorPixel;
    OdGeMatrix3d m_toDevice;
    OdGeMatrix3d m_worldToEye;
};

struct Figures {
    double firstPaint = 0.0;
    double repaint = 0.0;
    double pan = 0.0;
    double zoom = 0.0;
    double snap = 0.0;
    int snapHits = 0;
    std::size_t listBytes = 0;
    OdUInt64 lists = 0;
};

// Adds an A3 sheet to the drawing with three viewports over its model space: the whole
// of it, and two details of opposite corners at a scale that shows every entity whole,
// and makes it the current layout.
void addPaperLayout(OdDbDatabase* db)
{
    OdDbBlockTableRecordPtr model = db->getModelSpaceId().safeOpenObject();
    OdGeExtents3d extents;
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
        OdGeExtents3d box;
        if (OdDbEntityPtr entity = it->entity(); !entity.isNull() && entity->getGeomExtents(box) == eOk)
            extents.addExt(box);
    }
    model.release();
    if (!extents.isValidExtents())
        extents = OdGeExtents3d(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0));
    const OdGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    OdDbObjectId paperId;
    const OdDbObjectId layoutId = db->createLayout(OD_T("Sheet"), &paperId);
    OdDbBlockTableRecordPtr paper = paperId.safeOpenObject(OdDb::kForWrite);
    struct Port {
        double x, y, w, h;
        OdGePoint2d centre;
        double viewHeight;
    };
    const Port ports[] = {
        {210.0, 148.5, 420.0, 297.0, OdGePoint2d(210.0, 148.5), 297.0},
        {140.0, 148.0, 260.0, 260.0, OdGePoint2d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2), (hi.y - lo.y) * 1.05},
        {345.0, 220.0, 130.0, 110.0, OdGePoint2d(lo.x + 20.0, lo.y + 20.0), 40.0},
        {345.0, 80.0, 130.0, 110.0, OdGePoint2d(hi.x - 20.0, hi.y - 20.0), 40.0}};
    OdInt16 number = 1;
    for (const Port& port : ports) {
        OdDbViewportPtr viewport = OdDbViewport::createObject();
        viewport->setCenterPoint(OdGePoint3d(port.x, port.y, 0.0));
        viewport->setWidth(port.w);
        viewport->setHeight(port.h);
        viewport->setNumber(number++);
        viewport->setViewCenter(port.centre);
        viewport->setViewHeight(port.viewHeight);
        viewport->setOn();
        paper->appendOdDbEntity(viewport);
    }
    paper.release();
    db->setCurrentLayout(layoutId);
}

Figures measure(OdDbDatabase* db)
{
    Figures figures;
    OdStaticRxObject<OdGiContextForDbDatabase> context;
    context.setDatabase(db, false);
    context.setPaletteBackground(ODRGB(0, 0, 0));
    OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
    OdGsDevicePtr device = module->createBitmapDevice();
    QElapsedTimer timer;
    timer.start();
    OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
    layout->onSize(OdGsDCRect(0, kWidth, kHeight, 0));
    OdGsView* view = layout->viewAt(0);
    // A sheet is shown as it was left; model space from its extents.
    if (!layout->isPaperLayout())
        OdAbstractViewPE::cast(view)->zoomExtents(view);
    layout->update();
    figures.firstPaint = timer.nsecsElapsed() / 1e9;

    std::vector<double> repaints;
    for (int i = 0; i < kRepeats; ++i) {
        layout->invalidate();
        timer.restart();
        layout->update();
        repaints.push_back(timer.nsecsElapsed() / 1e9);
    }
    figures.repaint = median(repaints);

    // Pan steps as a mouse drag of 50 pixels moves the camera, to the right and back.
    std::vector<double> pans;
    OdGsDCRect rect;
    view->getViewport(rect);
    const double unitsPerPixel = view->fieldWidth() / double(std::max(1L, rect.width()));
    for (int i = 0; i < kRepeats * 2; ++i) {
        view->dolly((i % 2 ? 50.0 : -50.0) * unitsPerPixel, 0.0, 0.0);
        timer.restart();
        layout->update();
        pans.push_back(timer.nsecsElapsed() / 1e9);
    }
    figures.pan = median(pans);

    // Wheel steps: in by a notch and out again.
    std::vector<double> zooms;
    for (int i = 0; i < kRepeats * 2; ++i) {
        view->zoom(i % 2 ? 1.0 / 1.25 : 1.25);
        timer.restart();
        layout->update();
        zooms.push_back(timer.nsecsElapsed() / 1e9);
    }
    figures.zoom = median(zooms);

    // The cursor at the middle of the view, and at a few points around it.
    std::vector<double> snaps;
    OdGeMatrix3d toWorld;
    view->worldToDeviceMatrix().inverse(toWorld, 1e-300);
    for (int i = 0; i < 9; ++i) {
        const long x = kWidth / 2 + (i % 3 - 1) * 37, y = kHeight / 2 + (i / 3 - 1) * 29;
        OdGePoint3d cursor = toWorld * OdGePoint3d(double(x), double(y), 0.0);
        SnapQuery query(view, cursor);
        const OdGsDCPoint box[2] = {OdGsDCPoint(x - 5, y - 5), OdGsDCPoint(x + 5, y + 5)};
        timer.restart();
        view->select(box, 2, &query, OdGsView::kCrossing);
        snaps.push_back(timer.nsecsElapsed() / 1e9);
        figures.snapHits += query.hits;
    }
    figures.snap = median(snaps);
    figures.listBytes = layout->gsModel() ? layout->gsModel()->memoryUsage() : 0;
    figures.lists = layout->gsModel() ? layout->gsModel()->recordCount() : 0;
    layout = nullptr;
    device = nullptr;
    return figures;
}

constexpr int kEzdxfLimitMs = 600000;

// ezdxf's drawing time of a DXF file; -1 when it fails, -2 when it runs past the limit.
double ezdxfDrawSeconds(const QString& dxf, const QString& png)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SKETVON_EZDXF_RENDER), dxf, png, QStringLiteral("--size"),
                  QStringLiteral("%1x%2").arg(kWidth).arg(kHeight)});
    if (!python.waitForFinished(kEzdxfLimitMs)) {
        python.kill();
        python.waitForFinished();
        return -2.0;
    }
    if (python.exitCode() != 0)
        return -1.0;
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    return result.value(QStringLiteral("draw")).toDouble(-1.0) + result.value(QStringLiteral("save")).toDouble(0.0);
}

// The DXF the DWG import makes of a DWG file, for ezdxf.
QString importedDxf(const QString& dwg, const QString& dir)
{
    const QString out = dir + QStringLiteral("/") + QFileInfo(dwg).completeBaseName() + QStringLiteral(".dxf");
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(SKETVON_DWGIMPORT_DIR "/dwgimport.mjs"), dwg, out});
    if (!node.waitForFinished(600000) || node.exitCode() != 0)
        return QString();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString samples = QStringLiteral(SKETVON_SAMPLE_DIR);
    long entities = 200000;
    bool ezdxf = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--samples") && i + 1 < args.size())
            samples = args[++i];
        else if (args[i] == QLatin1String("--entities") && i + 1 < args.size())
            entities = args[++i].toLong();
        else if (args[i] == QLatin1String("--no-ezdxf"))
            ezdxf = false;
    }
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    OdStaticRxObject<OdDbHostAppServices> services;
    QTemporaryDir temporary;
    const QString large = temporary.path() + QStringLiteral("/large.dxf");
    {
        OdDbDatabasePtr db = BenchDrawing::generate(services, entities);
        odDbWriteDxf(db, OdString(large));
    }
    struct Input {
        QString label;
        QString path;
    };
    const std::vector<Input> inputs = {{QStringLiteral("2000/TS1.dxf"), samples + QStringLiteral("/2000/TS1.dxf")},
                                       {QStringLiteral("2018/Dynblocks.dwg"), samples + QStringLiteral("/2018/Dynblocks.dwg")},
                                       {QStringLiteral("generated %1 entities").arg(entities), large}};
    struct Case {
        QString label;
        OdDbDatabasePtr db;
    };
    std::vector<Case> cases;
    for (const Input& input : inputs) {
        try {
            cases.push_back({input.label, services.readFile(OdString(input.path))});
        } catch (const OdError& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(input.label), qPrintable(error.description().toQString()));
            cases.push_back({input.label, OdDbDatabasePtr()});
        }
    }
    {
        OdDbDatabasePtr db = services.readFile(OdString(large));
        addPaperLayout(db);
        cases.push_back({QStringLiteral("generated, 3-viewport sheet"), db});
    }
    std::printf("%-28s %12s %12s %12s %12s %12s %8s %14s %10s %12s\n", "drawing", "first paint", "repaint", "pan step",
                "zoom step", "snap query", "hits", "lists (bytes)", "lists", "ezdxf draw");
    Figures large200k;
    bool haveLarge = false;
    int result = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const bool sample = k < inputs.size();
        const Input input = sample ? inputs[k] : Input{cases[k].label, large};
        if (cases[k].db.isNull()) {
            result = 1;
            continue;
        }
        try {
            OdDbDatabasePtr db = cases[k].db;
            cases[k].db = nullptr;
            const Figures f = measure(db);
            double ezdxfSeconds = -1.0;
            if (ezdxf && sample) {
                QString dxf = input.path;
                if (dxf.endsWith(QLatin1String(".dwg"), Qt::CaseInsensitive))
                    dxf = importedDxf(input.path, temporary.path());
                if (!dxf.isEmpty())
                    ezdxfSeconds = ezdxfDrawSeconds(dxf, temporary.path() + QStringLiteral("/ezdxf.png"));
            }
            const QString ezdxfText = ezdxfSeconds >= 0.0 ? QStringLiteral("%1 s").arg(ezdxfSeconds, 0, 'f', 3)
                                      : ezdxfSeconds < -1.5 ? QStringLiteral("> %1 s").arg(kEzdxfLimitMs / 1000)
                                                            : QStringLiteral("-");
            std::printf("%-28s %10.3f s %10.3f s %9.1f ms %10.3f s %9.3f ms %8d %14zu %10llu %12s\n",
                        qPrintable(input.label), f.firstPaint, f.repaint, f.pan * 1000.0, f.zoom, f.snap * 1000.0,
                        f.snapHits, f.listBytes, static_cast<unsigned long long>(f.lists), qPrintable(ezdxfText));
            if (sample && input.path == large) {
                large200k = f;
                haveLarge = true;
            }
        } catch (const OdError& error) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(input.label), qPrintable(error.description().toQString()));
            result = 1;
        }
    }
    if (haveLarge) {
        // The goals for the generated drawing, next to what this run measured.
        const double perEntity = double(large200k.listBytes) / double(std::max(1L, entities));
        std::printf("\n%-40s %14s %14s %6s\n", "generated drawing", "now", "goal", "met");
        auto row = [](const char* name, double now, double goal, const char* unit, double scale) {
            std::printf("%-40s %11.3f %-2s %11.3f %-2s %6s\n", name, now * scale, unit, goal * scale, unit,
                        now <= goal ? "yes" : "no");
        };
        row("first paint", large200k.firstPaint, 0.8, "s", 1.0);
        row("repaint of the whole device", large200k.repaint, 0.08, "s", 1.0);
        row("pan step (50 px drag)", large200k.pan, 0.016, "ms", 1000.0);
        row("wheel-zoom step", large200k.zoom, 0.08, "s", 1.0);
        row("display lists per entity", perEntity, 300.0, "B", 1.0);
        row("snap query", large200k.snap, 0.005, "ms", 1000.0);
    }
    odUninitialize();
    return result;
}
