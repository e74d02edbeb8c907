// Hit testing on display lists made by hand: what each selection mode finds, the
// paths and markers it reports, the viewport it reports them with, and how a
// reactor ends or narrows the search.

#include "GsHitTest.h"
#include "OdGiViewport.h"
#include "OdGsHighlightStyle.h"

#include "TestMain.h"

#include <QtTest>

#include <memory>

// Runs odgsSelectOnDisplayLists over display lists built by hand, each list carrying fake drawable
// ids that nameOf maps back to letters. input() converts world points to device pixels at ten per
// unit with y flipped. It also hands the hit tester a walker that offers m_lists in order, and
// init() rebuilds the same five lists before every test function. Recorder writes each reported
// path node as "outer>leaf:marker" and keeps the model-to-eye transform of the viewport it came
// with, so each test compares what was reported and in what order. Recorder's answer and
// breakAfter fields steer the search, and the last test covers the highlight pen and brush.
Q_DECLARE_METATYPE(OdGsView::SelectionMode)
Q_DECLARE_METATYPE(OdGePoint2d)

namespace {

// Each n becomes a distinct pointer value that nameOf turns back into n by dividing by 16:
// fakeId(3) is 48, and 48 / 16 = 3 reads as "I".
OdDbStub* fakeId(std::uintptr_t n)
{
    return reinterpret_cast<OdDbStub*>(n * 16);
}

QString nameOf(OdDbStub* id)
{
    // Index 1 is A, 2 is B, 3 is I, 4 is E, 5 is F, 6 is G and 7 is H; index 0, a null id and
    // anything from 8 up print "?".
    static const char* names[] = {"?", "A", "B", "I", "E", "F", "G", "H"};
    const std::uintptr_t n = reinterpret_cast<std::uintptr_t>(id) / 16;
    return n < 8 ? names[n] : "?";
}

// World and eye coincide; the camera looks down z.
class PlanViewport : public OdGiViewport {
public:
    OdGeMatrix3d getModelToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
    OdGeMatrix3d getEyeToModelTransform() const override { return OdGeMatrix3d::kIdentity; }
    OdGeMatrix3d getWorldToEyeTransform() const override { return OdGeMatrix3d::kIdentity; }
    OdGeMatrix3d getEyeToWorldTransform() const override { return OdGeMatrix3d::kIdentity; }
    bool isPerspective() const override { return false; }
    bool doPerspective(OdGePoint3d&) const override { return true; }
    bool doInversePerspective(OdGePoint3d&) const override { return true; }
    // Ten pixels a unit, the same scale that input() puts into worldToDevice.
    void getNumPixelsInUnitSquare(const OdGePoint3d&, OdGePoint2d& density, bool) const override
    {
        density.set(10.0, 10.0);
    }
    OdGePoint3d getCameraLocation() const override { return OdGePoint3d(0, 0, 1); }
    OdGePoint3d getCameraTarget() const override { return OdGePoint3d::kOrigin; }
    OdGeVector3d getCameraUpVector() const override { return OdGeVector3d::kYAxis; }
    OdGeVector3d viewDir() const override { return OdGeVector3d::kZAxis; }
    // Reports no front or back clipping, so depth never removes a primitive.
    bool getFrontAndBackClipValues(bool& f, bool& b, double&, double&) const override
    {
        f = b = false;
        return false;
    }
};

// Builds one list: primitives in world coordinates with a path and a marker.
class ListBuilder {
public:
    // The ids run outermost first, so {I, E} reads back as "I>E"; every primitive added after this
    // call belongs to this path until the next call.
    ListBuilder& path(std::initializer_list<OdDbStub*> ids, const OdGeMatrix3d& transform = OdGeMatrix3d::kIdentity)
    {
        OdGiDisplayPath p;
        for (OdDbStub* id : ids)
            p.push_back(OdGiDisplayPathNode{id, nullptr});
        m_list.paths.push_back(p);
        m_list.pathTransforms.push_back(transform);
        return *this;
    }
    // Call path() first: the primitive takes the index of the last path added.
    ListBuilder& add(OdGiDisplayPrimitive::Kind kind, std::initializer_list<OdGePoint3d> points, OdGsMarker marker = 0,
                     bool closed = false)
    {
        OdGiDisplayPrimitive primitive;
        primitive.kind = kind;
        primitive.closed = closed;
        primitive.selectionMarker = marker;
        primitive.path = static_cast<OdUInt32>(m_list.paths.size() - 1);
        // All primitives of a list share one point array; each keeps where its points start and
        // how many there are.
        primitive.firstPoint = static_cast<OdUInt32>(m_list.points.size());
        primitive.pointCount = static_cast<OdUInt32>(points.size());
        for (const OdGePoint3d& p : points) {
            m_list.points.push_back(p);
            primitive.extents.addPoint(p);
        }
        // The list's extents grow with every primitive, so they always enclose all of them.
        m_list.extents.addExt(primitive.extents);
        m_list.primitives.push_back(primitive);
        return *this;
    }
    OdGiDisplayList take() { return std::move(m_list); }

private:
    OdGiDisplayList m_list;
};

OdGePoint3d P(double x, double y)
{
    return OdGePoint3d(x, y, 0.0);
}

// Records what it is told: "leaf:marker" or "outer>leaf:marker".
class Recorder : public OdGsSelectionReactor {
public:
    QStringList found;
    std::vector<OdGeMatrix3d> modelToEye;
    OdUInt32 answer = kContinue;
    int breakAfter = -1;

    OdUInt32 selected(const OdGiPathNode& node, const OdGiViewport& viewport) override
    {
        QStringList names;
        // Walks from the leaf up through its parents and prepends each name, so the outermost
        // drawable ends up first.
        for (const OdGiPathNode* n = &node; n; n = n->parent())
            names.prepend(nameOf(n->persistentDrawableId()));
        found << QString("%1:%2").arg(names.join('>')).arg(node.selectionMarker());
        modelToEye.push_back(viewport.getModelToEyeTransform());
        // With breakAfter 2, the second report returns kBreak and stops the search there.
        if (breakAfter >= 0 && found.size() >= breakAfter)
            return kBreak;
        return answer;
    }
};

// Only the older interface.
class DescRecorder : public OdGsSelectionReactor {
public:
    QStringList found;
    // Overrides only the description overload, which carries one id and no path.
    OdUInt32 selected(const OdGiDrawableDesc& desc) override
    {
        found << QString("%1:%2").arg(nameOf(desc.persistId)).arg(desc.selectionMarker);
        return kContinue;
    }
};

} // namespace

class TestDrawingHitTest : public QObject {
    Q_OBJECT

private:
    // The walker in input() visits these lists in vector order, which sets the order of the
    // reports.
    std::vector<OdGiDisplayList> m_lists;
    PlanViewport m_viewport;

    // Ten pixels a unit, y down from 100.
    OdGsHitTestInput input(OdGsView::SelectionMode mode, const std::vector<OdGePoint2d>& worldPoints)
    {
        OdGsHitTestInput in;
        // Device x = 10 * wx and device y = 100 - 10 * wy: the world point (2, 1.5) becomes the
        // pixel (20, 85).
        in.worldToDevice.entry[0][0] = 10.0;
        in.worldToDevice.entry[1][1] = -10.0;
        in.worldToDevice.entry[1][3] = 100.0;
        in.viewport = &m_viewport;
        in.mode = mode;
        for (const OdGePoint2d& p : worldPoints)
            in.points.emplace_back(p.x * 10.0, 100.0 - p.y * 10.0);
        // Ignores the region it is asked about and offers every list, stopping as soon as visit
        // returns false.
        in.entries = [this](const OdGeExtents2d&, const std::function<bool(const OdGsHitTestEntry&)>& visit) {
            for (const OdGiDisplayList& list : m_lists) {
                if (!visit(OdGsHitTestEntry{nullptr, &list}))
                    return;
            }
        };
        return in;
    }

private slots:
    void init()
    {
        // Qt runs init() before each test function, so tests that replace m_lists do not affect
        // the ones after them.
        m_lists.clear();
        // A: a line along y = 1. B: a polyline of two marked segments.
        m_lists.push_back(ListBuilder().path({fakeId(1)}).add(OdGiDisplayPrimitive::kPolyline, {P(1, 1), P(3, 1)}).take());
        m_lists.push_back(ListBuilder()
                              .path({fakeId(2)})
                              .add(OdGiDisplayPrimitive::kPolyline, {P(5, 1), P(7, 1)}, 1)
                              .add(OdGiDisplayPrimitive::kPolyline, {P(7, 1), P(7, 3)}, 2)
                              .take());
        // I: an insert moved by (10, 0) holding E, a line, and G, a point.
        m_lists.push_back(ListBuilder()
                              .path({fakeId(3), fakeId(4)}, OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)))
                              .add(OdGiDisplayPrimitive::kPolyline, {P(10, 5), P(12, 5)})
                              .path({fakeId(3), fakeId(6)}, OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)))
                              .add(OdGiDisplayPrimitive::kPoint, {P(13, 6)})
                              .take());
        // F: a filled square; H: a shaded face.
        m_lists.push_back(ListBuilder()
                              .path({fakeId(5)})
                              .add(OdGiDisplayPrimitive::kPolygon, {P(1, 5), P(3, 5), P(3, 7), P(1, 7)})
                              .take());
        m_lists.push_back(ListBuilder()
                              .path({fakeId(7)})
                              .add(OdGiDisplayPrimitive::kFace, {P(20, 0), P(22, 0), P(22, 2)})
                              .take());
    }

    void modes_data()
    {
        QTest::addColumn<OdGsView::SelectionMode>("mode");
        QTest::addColumn<QVector<OdGePoint2d>>("points");
        QTest::addColumn<QStringList>("expected");

        using V = QVector<OdGePoint2d>;
        auto p = [](double x, double y) { return OdGePoint2d(x, y); };
        // The box spans x 1.5 to 2 and y 0.5 to 1.5, so it crosses A at y = 1.
        QTest::newRow("crossing one line") << OdGsView::kCrossing << V{p(1.5, 0.5), p(2, 1.5)} << QStringList{"A:0"};
        // The corner (7, 1) lies inside the box, so both segments cross it.
        QTest::newRow("crossing both segments at their corner")
            << OdGsView::kCrossing << V{p(6.5, 0.5), p(7.5, 1.5)} << QStringList{"B:1", "B:2"};
        QTest::newRow("crossing one segment") << OdGsView::kCrossing << V{p(6.5, 2), p(7.5, 2.5)} << QStringList{"B:2"};
        QTest::newRow("crossing inside a filled area") << OdGsView::kCrossing << V{p(1.8, 5.8), p(2.2, 6.2)}
                                                       << QStringList{"F:0"};
        QTest::newRow("crossing empty space") << OdGsView::kCrossing << V{p(15, 15), p(16, 16)} << QStringList{};
        QTest::newRow("crossing nested line") << OdGsView::kCrossing << V{p(11, 4.5), p(11.5, 5.5)}
                                              << QStringList{"I>E:0"};
        QTest::newRow("window around the polyline") << OdGsView::kWindow << V{p(4, 0), p(8, 4)}
                                                    << QStringList{"B:1", "B:2"};
        // Segment 1 lies inside, but segment 2 reaches y = 3, so B is not whole in the window and
        // nothing is reported.
        QTest::newRow("window around half the polyline") << OdGsView::kWindow << V{p(4, 0), p(7.5, 2)} << QStringList{};
        // A block reference is taken whole or not at all.
        QTest::newRow("window around part of an insert") << OdGsView::kWindow << V{p(9, 4), p(12.5, 5.5)}
                                                         << QStringList{};
        QTest::newRow("window around an insert") << OdGsView::kWindow << V{p(9, 4), p(14, 7)}
                                                 << QStringList{"I>E:0", "I>G:0"};
        QTest::newRow("window corners in either order") << OdGsView::kWindow << V{p(8, 4), p(4, 0)}
                                                        << QStringList{"B:1", "B:2"};
        // The fence at x = 2 crosses A at y = 1 and F's square between y = 5 and 6.
        QTest::newRow("fence") << OdGsView::kFence << V{p(2, 0), p(2, 6)} << QStringList{"A:0", "F:0"};
        QTest::newRow("fence of one point") << OdGsView::kFence << V{p(2, 0)} << QStringList{};
        QTest::newRow("window polygon") << OdGsView::kWPoly << V{p(0, 0), p(4, 0), p(4, 8), p(0, 8)}
                                        << QStringList{"A:0", "F:0"};
        // A notch from the top holds A's ends but not its middle: the line leaves it.
        QTest::newRow("window polygon with a line leaving it")
            << OdGsView::kWPoly << V{p(0, 0), p(4, 0), p(4, 4), p(2.2, 4), p(2.2, 0.5), p(1.8, 0.5), p(1.8, 4), p(0, 4)}
            << QStringList{};
        // The box spans x 2 to 6: it crosses A (x 1 to 3) and B's first segment (x 5 to 7), but
        // not B:2, which runs along x = 7.
        QTest::newRow("crossing polygon") << OdGsView::kCPoly << V{p(2, 0), p(6, 0), p(6, 2), p(2, 2)}
                                          << QStringList{"A:0", "B:1"};
        QTest::newRow("polygon of two points") << OdGsView::kCPoly << V{p(2, 0), p(6, 0)} << QStringList{};
        // H is a face, and faces only count in a shaded view (see shadedFaces).
        QTest::newRow("faces are not hit in wireframe") << OdGsView::kCrossing << V{p(21.5, 0.2), p(21.8, 0.5)}
                                                        << QStringList{};
        // Point selection: nearest first, within three pixels.
        QTest::newRow("point on a line") << OdGsView::kPoint << V{p(2, 1.1)} << QStringList{"A:0"};
        // At y = 1.5 the point is 0.5 units, or 5 pixels, from A, which is beyond the three-pixel
        // reach.
        QTest::newRow("point off by five pixels") << OdGsView::kPoint << V{p(2, 1.5)} << QStringList{};
        // B:2 runs along x = 7, which is 1 pixel away; B:1 runs along y = 1, which is 2 pixels
        // away; so B:2 comes first.
        QTest::newRow("point nearest first") << OdGsView::kPoint << V{p(7.1, 1.2)} << QStringList{"B:2", "B:1"};
        // With two points, the point mode searches the box between them, and it reports in drawn
        // order rather than by distance.
        QTest::newRow("point box given by corners") << OdGsView::kPoint << V{p(6.5, 0.5), p(7.5, 1.5)}
                                                    << QStringList{"B:1", "B:2"};
        // G sits at (13, 6), one pixel from the picked point.
        QTest::newRow("point on a point") << OdGsView::kPoint << V{p(13.1, 6)} << QStringList{"I>G:0"};
    }

    void modes()
    {
        QFETCH(OdGsView::SelectionMode, mode);
        QFETCH(QVector<OdGePoint2d>, points);
        QFETCH(QStringList, expected);
        Recorder recorder;
        // The Qt test data comes as a QVector, while input() takes a std::vector.
        odgsSelectOnDisplayLists(input(mode, std::vector<OdGePoint2d>(points.begin(), points.end())), &recorder);
        QCOMPARE(recorder.found, expected);
    }

    // Shaded views show faces, so they can be hit.
    void shadedFaces()
    {
        Recorder recorder;
        OdGsHitTestInput in = input(OdGsView::kCrossing, {OdGePoint2d(21.5, 0.2), OdGePoint2d(21.8, 0.5)});
        in.shaded = true;
        odgsSelectOnDisplayLists(in, &recorder);
        QCOMPARE(recorder.found, QStringList{"H:0"});
    }

    // The viewport a nested path comes with sees the model through the insert.
    void nestedModelTransform()
    {
        Recorder recorder;
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {OdGePoint2d(11, 4.5), OdGePoint2d(11.5, 5.5)}), &recorder);
        QCOMPARE(recorder.modelToEye.size(), std::size_t(1));
        // The insert's translation carries the origin to (10, 0, 0), so the reported viewport maps
        // E's model space through I.
        const OdGePoint3d origin = recorder.modelToEye[0] * OdGePoint3d::kOrigin;
        QVERIFY(origin.isEqualTo(OdGePoint3d(10, 0, 0)));

        recorder = Recorder();
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {OdGePoint2d(1.5, 0.5), OdGePoint2d(2, 1.5)}), &recorder);
        // A is not nested, so its viewport keeps the identity transform of PlanViewport.
        QVERIFY(recorder.modelToEye.at(0).isIdentity());
    }

    void reactorEndsOrSkips()
    {
        const std::vector<OdGePoint2d> everything{OdGePoint2d(-1, -1), OdGePoint2d(30, 30)};
        Recorder all;
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, everything), &all);
        // Reports come in list order and, within a list, in primitive order; H is missing because
        // the view is wireframe.
        QCOMPARE(all.found, (QStringList{"A:0", "B:1", "B:2", "I>E:0", "I>G:0", "F:0"}));

        Recorder first;
        first.breakAfter = 2;
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, everything), &first);
        QCOMPARE(first.found, (QStringList{"A:0", "B:1"}));

        // Skipping a drawable leaves its other parts and paths unreported.
        Recorder skipping;
        skipping.answer = OdGsSelectionReactor::kSkipDrawable;
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, everything), &skipping);
        // Skipping after B:1 drops B:2; skipping after I>E also drops I>G, a different leaf under
        // the same insert.
        QCOMPARE(skipping.found, (QStringList{"A:0", "B:1", "I>E:0", "F:0"}));

        Recorder nearest;
        nearest.breakAfter = 1;
        odgsSelectOnDisplayLists(input(OdGsView::kPoint, {OdGePoint2d(7.1, 1.2)}), &nearest);
        // Breaking after one report in point mode leaves only the nearest hit.
        QCOMPARE(nearest.found, QStringList{"B:2"});

        // A reactor without path nodes gets drawable descriptions.
        DescRecorder descs;
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {OdGePoint2d(11, 4.5), OdGePoint2d(11.5, 5.5)}), &descs);
        QCOMPARE(descs.found, QStringList{"E:0"});
    }

    // Each marker once, in the order first drawn, however many a list holds and
    // however many primitives share one.
    void manyMarkers()
    {
        m_lists.clear();
        ListBuilder builder;
        builder.path({fakeId(2)});
        // The first row uses markers 1 to 20 and the second uses 20 down to 1, so every marker is
        // drawn twice.
        for (int i = 0; i < 20; ++i)
            builder.add(OdGiDisplayPrimitive::kPolyline, {P(i, 0), P(i + 1, 0)}, i + 1);
        for (int i = 0; i < 20; ++i)
            builder.add(OdGiDisplayPrimitive::kPolyline, {P(i, 1), P(i + 1, 1)}, 20 - i);
        m_lists.push_back(builder.take());
        Recorder recorder;
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {OdGePoint2d(-1, -1), OdGePoint2d(30, 30)}), &recorder);
        QStringList expected;
        for (int i = 1; i <= 20; ++i)
            expected << QString("B:%1").arg(i);
        QCOMPARE(recorder.found, expected);
    }

    // Nothing to select with, or nothing to tell: nothing happens.
    void nothingToDo()
    {
        Recorder recorder;
        // No points, a crossing given by a single point, and a NaN corner each give nothing to
        // search with.
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {}), &recorder);
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {OdGePoint2d(1, 1)}), &recorder);
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {OdGePoint2d(qQNaN(), 1), OdGePoint2d(30, 30)}), &recorder);
        OdGsHitTestInput noViewport = input(OdGsView::kCrossing, {OdGePoint2d(-1, -1), OdGePoint2d(30, 30)});
        // The next three runs remove the viewport, then the walker, then the reactor.
        noViewport.viewport = nullptr;
        odgsSelectOnDisplayLists(noViewport, &recorder);
        OdGsHitTestInput noWalker = input(OdGsView::kCrossing, {OdGePoint2d(-1, -1), OdGePoint2d(30, 30)});
        noWalker.entries = nullptr;
        odgsSelectOnDisplayLists(noWalker, &recorder);
        odgsSelectOnDisplayLists(input(OdGsView::kCrossing, {OdGePoint2d(-1, -1), OdGePoint2d(30, 30)}), nullptr);
        QVERIFY(recorder.found.isEmpty());

        // A view of no size.
        OdGsHitTestInput flat = input(OdGsView::kCrossing, {OdGePoint2d(-1, -1), OdGePoint2d(30, 30)});
        // A zero x scale collapses the view to no width.
        flat.worldToDevice.entry[0][0] = 0.0;
        odgsSelectOnDisplayLists(flat, &recorder);
        QVERIFY(recorder.found.isEmpty());

        // A point behind the eye of a perspective view cannot be hit.
        OdGsHitTestInput behind = input(OdGsView::kCrossing, {OdGePoint2d(-1, -1), OdGePoint2d(30, 30)});
        // A w of -1 puts every transformed point behind the eye.
        behind.worldToDevice.entry[3][3] = -1.0;
        odgsSelectOnDisplayLists(behind, &recorder);
        QVERIFY(recorder.found.isEmpty());
    }

    void highlightStyle()
    {
        QPen pen(QColor(255, 0, 0), 3.0);
        // The highlight keeps the pen's colour and width and changes only its dash style.
        const QPen highlighted = odgsHighlightPen(pen);
        QCOMPARE(highlighted.color(), pen.color());
        QCOMPARE(highlighted.widthF(), 3.0);
        QCOMPARE(highlighted.style(), Qt::CustomDashLine);
        const QBrush brush = odgsHighlightBrush(QBrush(QColor(0, 0, 255)));
        QCOMPARE(brush.color(), QColor(0, 0, 255));
        QCOMPARE(brush.style(), Qt::Dense4Pattern);
        // A brush with no style stays unfilled when highlighted.
        QCOMPARE(odgsHighlightBrush(QBrush()).style(), Qt::NoBrush);
    }
};

TRV_TEST_MAIN(TestDrawingHitTest)
#include "tst_drawinghittest.moc"
