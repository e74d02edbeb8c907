// Cloud outlines worked by hand, the markup records' JSON both ways, and the
// text conversions.

#include "CloudGeometry.h"
#include "Markup.h"
#include "MarkupText.h"
#include "OdDbPolyline.h"
#include "SketvonDoc.h"
#include "TagCommands.h"
#include "TestMain.h"
#include "DrawingFixture.h"

#include <QtTest>

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

// The hand-worked cloud values below are given to four decimals, so a tolerance of 1e-4 accepts
// them while still catching a shift in the fourth place.
const double kTolerance = 1e-4;

// The bound is inclusive and absolute, not relative. For example, near(-1.37321, -1.3732) holds
// because the difference is 1e-5.
bool near(double a, double b, double tolerance = kTolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// Uses exact equality on y, so an arc counts only when its two ends have identical y. The test
// relies on the top and bottom sides producing exactly such arcs, and on the left and right sides
// never doing so.
int horizontalArcs(const std::vector<CloudArc>& arcs)
{
    int count = 0;
    for (const CloudArc& arc : arcs)
        count += arc.start.y == arc.end.y ? 1 : 0;
    return count;
}

// Fills a vector sized to numVerts in index order. A polyline with no vertices yields an empty
// vector, which lets callers compare whole outlines with ==.
std::vector<OdGePoint2d> vertices(const OdDbPolyline* polyline)
{
    std::vector<OdGePoint2d> points(polyline->numVerts());
    for (unsigned int i = 0; i < polyline->numVerts(); ++i)
        polyline->getPointAt(i, points[i]);
    return points;
}

// Runs a reader with the standard output captured.
template <typename F>
std::string capturedOutput(F run)
{
    std::ostringstream out;
    // The previous buffer is saved and put back after run, so later tests print to the real
    // standard output again.
    std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
    run();
    std::cout.rdbuf(saved);
    return out.str();
}

// Every record gets rev 2 and name "n" plus the id. Extra is spliced in just before the closing
// brace, so it must start with a comma. Passing a key that is already present, such as
// ",\"rev\":\"x\"", puts a second copy of that key after the first.
std::string markupJson(const std::string& id, const std::string& extra)
{
    return "{\"markupId\":\"" + id + "\",\"rev\":2,\"name\":\"n" + id + "\"" + extra + "}";
}

} // namespace

// QtTest runs these private slots in declaration order, and penBeforeInit depends on that to see
// the pen before anything sets it.
class TestMarkup : public QObject {
    Q_OBJECT

private slots:
    // Runs first: nothing in this program sets the pen before.
    void penBeforeInit()
    {
        // A rectangle tag built before InitMarkupPen carries the default colour, line weight 0 and
        // layer "Layer_tag". The cross built afterwards shows red 255 and weight 35, so the pen
        // only reaches tags built after the call.
        OdDbDatabasePtr db = DrawingTest::newDatabase();
        OdDbEntityPtr rect = buildRectTag(db.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0)).safeOpenObject();
        QVERIFY(rect->color() == OdCmColor());
        QCOMPARE(int(rect->lineWeight()), 0);
        QCOMPARE(rect->layer().toQString(), QStringLiteral("Layer_tag"));
        InitMarkupPen();
        OdDbEntityPtr cross = buildCrossTag(db.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0)).safeOpenObject();
        QCOMPARE(int(cross->color().red()), 255);
        QCOMPARE(int(cross->lineWeight()), 35);
    }

    // Each row gives the expected arc count along one horizontal side (across) and one vertical
    // side (up). For example, 300 x 100 gives 9 and 3. 116.6 x 100 still gives 3 across, like 100
    // x 100. The 1000 x 0.01 row checks that an extreme aspect still stops at 500 across and 3 up.
    void rectCloudLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("up");
        QTest::newRow("100 x 100") << 100.0 << 100.0 << 3 << 3;
        QTest::newRow("150 x 100") << 150.0 << 100.0 << 5 << 3;
        QTest::newRow("300 x 100") << 300.0 << 100.0 << 9 << 3;
        QTest::newRow("100 x 400") << 100.0 << 400.0 << 3 << 12;
        QTest::newRow("116.6 x 100") << 116.6 << 100.0 << 3 << 3;
        QTest::newRow("1000 x 0.01 bounded") << 1000.0 << 0.01 << 500 << 3;
    }

    void rectCloudLayout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, across);
        QFETCH(int, up);
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        std::vector<CloudArc> layout;
        setRectCloudGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(width, height, 0), polyline.get(), &layout);
        // The arc count is both horizontal sides plus both vertical sides. For 100 x 100 that is
        // 2·3 + 2·3 = 12 arcs, of which 6 are horizontal.
        QCOMPARE(int(layout.size()), 2 * across + 2 * up);
        QCOMPARE(horizontalArcs(layout), 2 * across);
        // Each arc is sampled into 10 vertices, plus one final vertex repeating the start. For 100
        // x 100 that is 10·12 + 1 = 121 vertices.
        QCOMPARE(int(polyline->numVerts()), 10 * (2 * across + 2 * up) + 1);
        OdGePoint2d first, last;
        polyline->getPointAt(0, first);
        polyline->getPointAt(polyline->numVerts() - 1, last);
        // The first vertex went through the single-precision sums, the closing one not.
        QVERIFY(near(first.x, last.x) && near(first.y, last.y));
        // The outline is shut by that repeated vertex, not by the polyline's closed flag.
        QVERIFY(!polyline->isClosed());
        // Width -1 asks for the polyline's constant width.
        double startWidth = 1, endWidth = 1;
        // Both widths start at 1, so reading 0 proves the call overwrote them.
        polyline->getWidthsAt(5, startWidth, endWidth);
        QCOMPARE(startWidth, 0.0);
        QCOMPARE(endWidth, 0.0);
        // Only the 100 x 100 row has hand-worked corner offsets to compare against.
        if (width == 100.0 && height == 100.0) {
            // The box grows by 1.3732 on every side.
            QVERIFY(near(layout.front().start.x, -1.3732));
            QVERIFY(near(layout.front().start.y, 101.3732));
        }
    }

    // A 10 x 10 box at an angle of π/4 gives three scallops per side. The top side runs from
    // -0.1373 to 10.1373 in steps of 3.3333 (to 3.1960, then 6.5293), and its last arc takes the
    // remaining 3.6080. The first apex sits over the midpoint of its chord, at x = 1.5293, and
    // 3.3334 above it, at y = 13.4707.
    void squareCloudByHand()
    {
        const std::vector<CloudArc> arcs =
            layoutRectCloudArcs(cloudBoxCorners(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0)), M_PI / 4);
        QCOMPARE(int(arcs.size()), 12);
        QVERIFY(near(arcs[0].start.x, -0.1373) && near(arcs[0].start.y, 10.1373));
        QVERIFY(near(arcs[0].apex.x, 1.5293) && near(arcs[0].apex.y, 13.4707));
        QVERIFY(near(arcs[0].end.x, 3.1960));
        QVERIFY(near(arcs[1].end.x, 6.5293));
        QVERIFY(near(arcs[2].end.x, 10.1373));
        QVERIFY(near(arcs[2].end.x - arcs[2].start.x, 3.6080));
        // The sides join: each scallop starts where the one before it ended.
        for (std::size_t i = 1; i < arcs.size(); ++i)
            QVERIFY(near(arcs[i].start.x, arcs[i - 1].end.x) && near(arcs[i].start.y, arcs[i - 1].end.y));
        // The final arc ends where the first began, so the scallops form one unbroken loop.
        QVERIFY(near(arcs.back().end.x, arcs.front().start.x) && near(arcs.back().end.y, arcs.front().start.y));
        // Two coincident default points give no arcs at all, rather than zero-length ones.
        QVERIFY(layoutRectCloudArcs({OdGePoint2d(), OdGePoint2d()}, M_PI / 4).empty());
    }

    void bezierSamples()
    {
        // Control points that make x equal to t.
        const OdGePoint2d points[3] = {OdGePoint2d(0, 0), OdGePoint2d(0.5, 2), OdGePoint2d(1, 0)};
        // The step is a float. The test's own loop repeats the sum, adding 0.1f nine times, which
        // gives 0.90000010 rather than 0.9.
        const std::vector<OdGePoint2d> samples = sampleBezier(points, 3, 0.1f);
        // Ten samples at t = 0, 0.1, …, about 0.9, so t = 1 itself is not among them.
        QCOMPARE(int(samples.size()), 10);
        float t = 0.0f;
        for (int i = 0; i < 9; ++i)
            t += 0.1f;
        QCOMPARE(samples.back().x, double(t));
        QVERIFY(near(samples.back().x, 0.90000010, 1e-7));
        // Sample 5 is at t ≈ 0.5, where y = 2·(1−t)·t·2 = 1, matching the expression given.
        QVERIFY(near(samples[5].y, 2 * 2 * 0.5 * 0.5, 1e-6));
        // A single control point still yields one sample. The binomial checks confirm, for
        // example, that C(4,2) = 6.
        QCOMPARE(int(sampleBezier(points, 1, 0.1f).size()), 1);
        QCOMPARE(binomialCoefficient(4, 2), 6);
        QCOMPARE(binomialCoefficient(2, 1), 2);
        QCOMPARE(binomialCoefficient(5, 0), 1);
    }

    void ellipseCloud_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("200 x 100") << 200.0 << 100.0;
        // The taller row checks that the layout does not assume width is at least height.
        QTest::newRow("100 x 400, taller than wide") << 100.0 << 400.0;
    }

    void ellipseCloud()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        std::vector<CloudArc> layout;
        // The corners are passed maximum-first and the width is 3.0. The later call with the
        // minimum corner first must give the same vertex count.
        setEllipseCloudGeometry(OdGePoint3d(width, height, 0), OdGePoint3d(0, 0, 0), polyline.get(), 3.0, &layout);
        // Both rows give 16 arcs, so the count does not follow the size here.
        QCOMPARE(int(layout.size()), 16);
        const double cx = width / 2, cy = height / 2, a = width / 2, b = height / 2;
        for (int i = 0; i < 16; ++i) {
            // Arc i starts at angle i·π/8 on the ellipse. For example, i = 4 gives θ = π/2, which
            // is the point (cx, cy + b).
            const double theta = i * 2 * M_PI / 16;
            QVERIFY(near(layout[i].start.x, cx + a * std::cos(theta)));
            QVERIFY(near(layout[i].start.y, cy + b * std::sin(theta)));
            const double dx = (layout[i].apex.x - cx) / a, dy = (layout[i].apex.y - cy) / b;
            // A normalised distance above 1 means every apex bulges outward, past the ellipse.
            QVERIFY2(dx * dx + dy * dy > 1.0, "apex outside the ellipse");
        }
        QVERIFY(near(layout.back().end.x, layout.front().start.x) && near(layout.back().end.y, layout.front().start.y));
        const std::vector<OdGePoint2d> points = vertices(polyline.get());
        // That is 160 vertices for the 16 arcs, then 10 more that exactly repeat the first ten, as
        // the loop below checks.
        QCOMPARE(int(points.size()), 170);
        for (int i = 0; i < 10; ++i)
            QVERIFY(points[160 + i] == points[i]);
        double startWidth = 0, endWidth = 0;
        polyline->getWidthsAt(100, startWidth, endWidth);
        QCOMPARE(startWidth, 3.0);
        QCOMPARE(endWidth, 3.0);
        // Calling without a width argument sets the width back to 0 and keeps the 170 vertices.
        setEllipseCloudGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(width, height, 0), polyline.get());
        polyline->getWidthsAt(100, startWidth, endWidth);
        QCOMPARE(startWidth, 0.0);
        QCOMPARE(int(polyline->numVerts()), 170);
    }

    // A box with zero height, or an ellipse with zero width, must leave both the previous outline
    // and the previous layout untouched. A zero-size box on a fresh polyline adds no vertices and
    // no arcs.
    void degenerateBoxKeepsLastOutline()
    {
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        std::vector<CloudArc> layout;
        setRectCloudGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 10, 0), polyline.get(), &layout);
        const std::vector<OdGePoint2d> before = vertices(polyline.get());
        const std::size_t arcs = layout.size();
        setRectCloudGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0), polyline.get(), &layout);
        setEllipseCloudGeometry(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 5, 0), polyline.get(), -1.0, &layout);
        QCOMPARE(layout.size(), arcs);
        QVERIFY(vertices(polyline.get()) == before);
        OdDbPolylinePtr fresh = OdDbPolyline::createObject();
        std::vector<CloudArc> none;
        setRectCloudGeometry(OdGePoint3d(1, 1, 0), OdGePoint3d(1, 1, 0), fresh.get(), &none);
        QCOMPARE(fresh->numVerts(), 0u);
        QVERIFY(none.empty());
    }

    void emptyXDataText()
    {
        CMarkupXData xdata;
        // The default state is written even with no annotations, and the text ends in a newline.
        QCOMPARE(QString::fromStdString(xdata.ToJsonString(nullptr)),
                 QStringLiteral("{\"annotationList\":[],\"state\":{\"level\":1,\"viewId\":\"dzq4g3as-Active-Model\","
                                "\"viewLeft\":-198,\"viewTop\":-704,\"zoomScale\":1}}\n"));
        Json::Value object(Json::objectValue);
        QVERIFY(xdata.WriteJson(object, nullptr));
        // WriteJson stores the whole xdata text as one string member named "xdata", identical to
        // ToJsonString.
        QCOMPARE(object["xdata"].asString(), xdata.ToJsonString(nullptr));
    }

    void shapePoints_data()
    {
        QTest::addColumn<bool>("withPoints");
        QTest::newRow("two points") << true;
        QTest::newRow("none") << false;
    }

    void shapePoints()
    {
        QFETCH(bool, withPoints);
        CAnnotation annotation;
        if (withPoints)
            annotation.AddShapePoints({{1, 2}, {3, 4}});
        Json::Value object(Json::objectValue);
        QVERIFY(annotation.WriteJson(object, nullptr));
        // The points are written as a flat comma-joined string, and the key is left out entirely
        // when there are none.
        QCOMPARE(object.isMember("shapePoints"), withPoints);
        if (withPoints)
            QCOMPARE(object["shapePoints"].asString(), std::string("1,2,3,4"));
        CAnnotation read;
        read.AddShapePoints({{9, 9}});
        QVERIFY(read.ReadJson(object, nullptr));
        // In both rows reading leaves shapePoints empty, dropping the {9,9} set beforehand. The
        // written string is therefore not read back into points.
        QVERIFY(read.shapePoints.empty());
    }

    void sizesReadAsWholeNumbers()
    {
        Json::Value object;
        // width and height are cut to whole numbers, 12.7 becoming 12 and 3.2 becoming 3.
        // originSize keeps its fractions, and absent fields keep their defaults, shapeType 0 and
        // an empty text.
        Json::Reader().parse("{\"size\":{\"width\":12.7,\"height\":3.2},\"originSize\":{\"width\":1.5,\"height\":2.25}}",
                             object);
        CAnnotation annotation;
        QVERIFY(annotation.ReadJson(object, nullptr));
        QCOMPARE(annotation.size.width, 12.0);
        QCOMPARE(annotation.size.height, 3.0);
        QCOMPARE(annotation.originSize.width, 1.5);
        QCOMPARE(annotation.originSize.height, 2.25);
        QCOMPARE(annotation.shapeType, 0);
        QVERIFY(annotation.text.empty());
    }

    void annotationRoundTrip()
    {
        CMarkupXData xdata;
        CAnnotation rectangle;
        rectangle.shapeType = 1;
        rectangle.positionX = 10;
        rectangle.positionY = 15;
        rectangle.size = {40, 20};
        rectangle.defaultSize = {40, 20};
        rectangle.worldPosition = {10, 15};
        rectangle.style.strokeWidth = 3;
        rectangle.style.strokeColor = "#FF0000";
        CAnnotation cloud;
        cloud.shapeType = 6;
        cloud.text = "张三 \"引号\" a\\b";
        xdata.AddAnnotation(rectangle);
        xdata.AddAnnotation(cloud);
        xdata.state.viewId = "Layout1 图";
        const std::string text = xdata.ToJsonString(nullptr);
        for (char c : text)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the xdata text is plain ASCII");
        QVERIFY(text.find("\\u") != std::string::npos);

        CMarkupXData read;
        QVERIFY(read.ReadJson(text, nullptr));
        QCOMPARE(int(read.annotationList.size()), 2);
        const CAnnotation& r = read.annotationList[0];
        // Ids are handed out by AddAnnotation in insertion order, "1" then "2".
        QCOMPARE(r.id, std::string("1"));
        // The world position reads back as 4256 and 3856, not the 10 and 15 that were set.
        QCOMPARE(r.worldPosition.x, 4256);
        QCOMPARE(r.worldPosition.y, 3856);
        QCOMPARE(r.positionX, 10);
        QCOMPARE(r.positionY, 15);
        QCOMPARE(r.size.width, 40.0);
        QCOMPARE(r.style.strokeColor, std::string("#FF0000"));
        QCOMPARE(read.annotationList[1].id, std::string("2"));
        QCOMPARE(read.annotationList[1].shapeType, 6);
        // The cloud's mixed text, with its quotes and backslash, survives the escape round trip
        // unchanged.
        QCOMPARE(read.annotationList[1].text, cloud.text);
        QCOMPARE(read.state.viewId, xdata.state.viewId);
    }

    void badXDataKeepsDefaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<int>("annotations");
        // Unparsable text keeps every default. In the second row one annotation is read, yet
        // viewTop 7 is not taken alongside the numeric viewId. A missing state also keeps the
        // defaults.
        QTest::newRow("not JSON") << "{oops" << false << 0;
        QTest::newRow("viewId a number")
            << "{\"annotationList\":[{\"id\":\"1\"}],\"state\":{\"viewTop\":7,\"viewId\":5}}" << true << 1;
        QTest::newRow("no state") << "{\"annotationList\":[{\"id\":\"1\"},{\"id\":\"2\"}]}" << true << 2;
    }

    void badXDataKeepsDefaults()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(int, annotations);
        CMarkupXData xdata;
        xdata.ReadJson(text.toStdString(), nullptr);
        QCOMPARE(int(xdata.annotationList.size()), annotations);
        QCOMPARE(xdata.state.viewTop, -704);
        QCOMPARE(xdata.state.viewId, std::string("dzq4g3as-Active-Model"));
        Q_UNUSED(parses);
    }

    void listReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("output");
        // A reply without a list, or with an empty one, succeeds silently. Text that is not JSON
        // fails and prints one line to standard output.
        QTest::newRow("no list") << "{\"total\":0}" << true << "";
        QTest::newRow("empty list") << "{\"list\":[],\"total\":0}" << true << "";
        QTest::newRow("not JSON") << "<html>" << false << "bad json format!\n";
    }

    void listReplies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, result);
        QFETCH(QString, output);
        CMarkupList list;
        // Starting from the opposite of the expected result makes the compare fail if ReadJson
        // never assigned it.
        bool read = !result;
        const std::string printed = capturedOutput([&] { read = list.ReadJson(reply.toStdString(), nullptr); });
        QCOMPARE(read, result);
        QCOMPARE(QString::fromStdString(printed), output);
        QVERIFY(list.GetMarkups().empty());
    }

    void oneMarkupCannotSpoilTheList()
    {
        // Record b carries xdata whose viewId is a number. Record c repeats rev as a string.
        const std::string reply = "{\"total\":3,\"list\":[" + markupJson("a", "") + "," +
                                  markupJson("b", ",\"xdata\":\"{\\\"state\\\":{\\\"viewId\\\":5}}\"") + "," +
                                  markupJson("c", ",\"rev\":\"x\"") + "]}";
        CMarkupList list;
        QVERIFY(list.ReadJson(reply, nullptr));
        // total comes from the reply (3) even though only two records are kept. Record c is
        // dropped, while b stays with rev 2 and the default state.
        QCOMPARE(list.total(), 3);
        QCOMPARE(int(list.GetMarkups().size()), 2);
        QCOMPARE(list.GetMarkups().front().markupId, std::string("a"));
        QCOMPARE(list.GetMarkups().back().markupId, std::string("b"));
        QCOMPARE(list.GetMarkups().back().rev, 2);
        QCOMPARE(list.GetMarkups().back().GetXData().state.viewId, std::string("dzq4g3as-Active-Model"));
    }

    void sameReplyTwiceListsEachOnce()
    {
        CMarkupList list;
        QVERIFY(list.ReadJson("{\"list\":[" + markupJson("old", "") + "]}", nullptr));
        // The address is taken so the test can confirm later reads leave this earlier entry where
        // it is.
        const CMarkup* held = &list.GetMarkups().front();
        const std::string reply = "{\"list\":[" + markupJson("x", "") + "," + markupJson("y", "") + "]}";
        QVERIFY(list.ReadJson(reply, nullptr));
        QVERIFY(list.ReadJson(reply, nullptr));
        QStringList ids;
        for (const CMarkup& markup : list.GetMarkups())
            ids << QString::fromStdString(markup.markupId);
        // The reply was read twice, yet x and y appear once each, after the earlier "old".
        QCOMPARE(ids, QStringList({"old", "x", "y"}));
        QCOMPARE(&list.GetMarkups().front(), held);
    }

    void textConversions()
    {
        // Built with an explicit length of 6 so the embedded NUL and the bytes after it are kept.
        // Both conversions must return these bytes unchanged.
        const std::string withNul("a\0b\xe5\x9b\xbe", 6);
        QCOMPARE(AnsiToUtf8(withNul), withNul);
        QCOMPARE(Utf8ToAnsi(withNul), withNul);
        const CString text = QStringLiteral("图 Layout1");
        // A CString survives the trip through std::string, which holds its UTF-8 bytes.
        QCOMPARE(StdStringToCString(CStringToStdString(text)), text);
        QCOMPARE(CStringToStdString(text), std::string("\xe5\x9b\xbe Layout1"));
        // The three leading bytes are dropped only when they open the input. After "x" they are
        // kept as text.
        QCOMPARE(CSketvonDoc::AnsiToWide("\xef\xbb\xbf\xe5\x9b\xbe"), QStringLiteral("图"));
        QCOMPARE(CSketvonDoc::AnsiToWide("x\xef\xbb\xbf"), QString::fromUtf8("x\xef\xbb\xbf"));
    }

    void screenshotCopied()
    {
        CMarkup markup;
        const unsigned char bytes[3] = {1, 0, 2};
        // The bytes include a zero, so the copy must follow the given length, not stop at a NUL. A
        // null pointer with length 0 empties the screenshot.
        markup.SetScreenshot(bytes, 3);
        QCOMPARE(markup.GetScreenshot(), std::vector<unsigned char>({1, 0, 2}));
        markup.SetScreenshot(nullptr, 0);
        QVERIFY(markup.GetScreenshot().empty());
    }
};

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
TRV_TEST_MAIN(TestMarkup)
#include "tst_markup.moc"
