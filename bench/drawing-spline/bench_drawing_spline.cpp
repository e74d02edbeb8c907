// Extents and first paint of one degree-3 spline of N control points:
//   bench_drawing_spline [N ...]      (5000 10000 15000 30000 by default)
// The extents are the spline's own (sampled per span); the first paint sets up the layout, draws the spline into its display list, zooms
// to extents and paints at 1600 x 1000. A long spline must cost in proportion to
// its size: the goal is well under a second for 30,000 points. Release build.

#include "OdAbstractViewPE.h"
#include "OdDbBlockTable.h"
#include "OdDbDatabase.h"
#include "OdDbGsManager.h"
#include "OdDbHostAppServices.h"
#include "OdDbSpline.h"
#include "OdError.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdRxSystemServices.h"

#include "FirstPicture.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kDegree = 3;

// A clamped uniform spline winding along the x axis.
OdDbSplinePtr windingSpline(int count)
{
    OdGePoint3dArray points;
    for (int i = 0; i < count; ++i)
        points.append(OdGePoint3d(i, 10.0 * std::sin(i * 0.1), (i % 7) * 0.5));
    OdGeDoubleArray knots;
    for (int i = 0; i <= kDegree; ++i)
        knots.append(0.0);
    for (int i = 1; i < count - kDegree; ++i)
        knots.append(i);
    for (int i = 0; i <= kDegree; ++i)
        knots.append(count - kDegree);
    OdDbSplinePtr spline = OdDbSpline::createObject();
    spline->setNurbsData(kDegree, false, false, false, points, knots, OdGeDoubleArray(), 0.0, 0.0);
    return spline;
}

struct Figures {
    double entityExtents = 0.0;
    double firstPaint = 0.0;
    double width = 0.0;
};

Figures measure(OdDbHostAppServices& services, int count)
{
    Figures figures;
    OdDbDatabasePtr db = services.createDatabase();
    OdDbSplinePtr spline = windingSpline(count);
    {
        OdDbBlockTableRecordPtr space = db->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
        space->appendOdDbEntity(spline);
    }
    QElapsedTimer timer;
    timer.start();
    OdGeExtents3d extents;
    if (spline->getGeomExtents(extents) != eOk)
        throw OdError(OdString(OD_T("the spline has no extents")), eInvalidExtents);
    figures.entityExtents = timer.nsecsElapsed() / 1e9;
    figures.width = extents.maxPoint().x - extents.minPoint().x;

    figures.firstPaint = BenchPicture::FirstPicture(db, kWidth, kHeight).seconds();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {5000, 10000, 15000, 30000};
    OdStaticRxObject<OdPlainSystemServices> system;
    odInitialize(&system);
    int result = 0;
    {
        OdStaticRxObject<OdDbHostAppServices> services;
        std::printf("%-16s %16s %14s %12s\n", "control points", "spline extents", "first paint", "width");
        for (int count : counts) {
            if (count < kDegree + 1) {
                std::fprintf(stderr, "%d: a degree-3 spline needs at least 4 control points\n", count);
                result = 2;
                continue;
            }
            try {
                const Figures f = measure(services, count);
                std::printf("%-16d %14.3f s %12.3f s %12.1f\n", count, f.entityExtents, f.firstPaint, f.width);
            } catch (const OdError& error) {
                std::fprintf(stderr, "%d: %s\n", count, qPrintable(error.description().toQString()));
                result = 1;
            }
        }
    }
    odUninitialize();
    return result;
}
