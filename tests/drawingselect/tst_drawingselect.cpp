// Selection through a viewport's view on a small drawing: every mode of the
// selection set, paths through nested block references, entities that are not
// shown (invisible, on a frozen layer) never selected, sub-entities, filters, the
// errors, and highlighted entities painted in the highlight style.

#include "DrawingFixture.h"
#include "GsHitTest.h"
#include "OdAbstractViewPE.h"
#include "OdDbBlockReference.h"
#include "OdDbCircle.h"
#include "OdDbGsManager.h"
#include "OdDbLayout.h"
#include "OdDbSelectionSet.h"
#include "OdDbViewport.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGiDrawableImpl.h"
#include "OdGiWorldDraw.h"
#include "OdGiViewport.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdRxModule.h"
#include "OdRxSystemServices.h"
#include "OdResBuf.h"
#include "TestMain.h"

#include <QDirIterator>
#include <QImage>
#include <QtTest>

#include <map>

// Registers the mode and point types with Qt's meta-type system, so that QFETCH can carry them and
// the QVector<OdGePoint3d> Points column in data-driven rows.
Q_DECLARE_METATYPE(OdDbVisualSelection::Mode)
Q_DECLARE_METATYPE(OdGePoint3d)

namespace {

using Points = QVector<OdGePoint3d>;

// Every fixture coordinate lies on z = 0, the target plane of the view set in initTestCase. Picks
// and geometry therefore meet without any depth offset.
OdGePoint3d P(double x, double y)
{
    return OdGePoint3d(x, y, 0.0);
}

// The block record is open for write only while this call runs, and the smart pointer closes it on
// return. The entity then belongs to the block, and the returned id is the handle the tests keep.
OdDbObjectId appendTo(const OdDbObjectId& blockId, OdDbEntity* entity)
{
    OdDbBlockTableRecordPtr block = blockId.safeOpenObject(OdDb::kForWrite);
    return block->appendOdDbEntity(entity);
}

// The new block definition starts empty. Its entities come later through appendTo, and references
// to it through addInsert.
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name)
{
    OdDbBlockTablePtr blocks = db->getBlockTableId().safeOpenObject(OdDb::kForWrite);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(name);
    return blocks->add(block);
}

// Nesting is built by passing a block's own id as ownerId. The door block holds a reference to the
// knob block this way.
OdDbObjectId addInsert(const OdDbObjectId& ownerId, const OdDbObjectId& blockId, const OdGePoint3d& position)
{
    OdDbBlockReferencePtr insert = OdDbBlockReference::createObject();
    insert->setBlockTableRecord(blockId);
    insert->setPosition(position);
    return appendTo(ownerId, insert);
}

// Paths the view reports, with the origin of each path's model coordinates.
class PathRecorder : public OdGsSelectionReactor {
public:
    // Each path runs from the outermost reference down to the picked entity, because the loop
    // walks parents from the leaf and inserts each id at the front. A hit on the knob circle walks
    // knob circle, knob, door and is stored as {door, knob, knob circle}.
    std::vector<std::vector<OdDbObjectId>> paths;
    // Holds, for the matching path, where the path's model origin lands in world space:
    // eye-to-world times model-to-eye applied to the origin. For the knob circle that is (54, 0).
    std::vector<OdGePoint3d> modelOrigins;
    // Returning kContinue lets the view go on reporting further hits instead of stopping at the
    // first one.
    OdUInt32 selected(const OdGiPathNode& node, const OdGiViewport& viewport) override
    {
        std::vector<OdDbObjectId> ids;
        for (const OdGiPathNode* n = &node; n; n = n->parent())
            ids.insert(ids.begin(), OdDbObjectId(n->persistentDrawableId()));
        paths.push_back(ids);
        modelOrigins.push_back(viewport.getEyeToWorldTransform() * viewport.getModelToEyeTransform()
                               * OdGePoint3d::kOrigin);
        return kContinue;
    }
};

// A marker the way the snap engine draws one: a transient drawable in an overlay,
// drawn for the view it is in, its figure carrying a selection marker.
class Marker : public OdGiDrawableImpl<> {
public:
    OdUInt32 subSetAttributes(OdGiDrawableTraits*) const override { return kDrawableNone; }
    // Returning false from world drawing makes the view ask for subViewportDraw, which is where
    // the figure is drawn.
    bool subWorldDraw(OdGiWorldDraw*) const override { return false; }
    void subViewportDraw(OdGiViewportDraw* draw) const override
    {
        // The test transientDrawables expects to read marker 3 back from the path node.
        draw->subEntityTraits().setSelectionMarker(3);
        // A closed 2 by 2 square around (20, 0), its first vertex repeated to close it. It lies in
        // empty space between the line's end at x = 10 and the circle's left edge at x = 25.
        const OdGePoint3d square[5] = {P(19, -1), P(21, -1), P(21, 1), P(19, 1), P(19, -1)};
        draw->geometry().polyline(5, square);
    }
};

} // namespace

// The shared fixture is built once in initTestCase and torn down in cleanupTestCase. Qt runs the
// slots in declaration order against one fixed view, so slots that change the view
// (transientDrawables, highlightIsPainted) restore it before returning.
class TestDrawingSelect : public QObject {
    Q_OBJECT

private:
    // Handed to odInitialize. As a static object it is not destroyed through reference counting.
    OdStaticRxObject<OdPlainSystemServices> m_system;
    OdDbDatabasePtr m_db;
    // Binds the database to the graphics system. cleanupTestCase detaches the database before the
    // database itself is released.
    OdStaticRxObject<OdGiContextForDbDatabase> m_context;
    OdGsDevicePtr m_device;
    OdGsLayoutHelperPtr m_layout;
    // Readable names for the fixture's entities. names() turns selection results back into these
    // keys.
    std::map<QString, OdDbObjectId> m_ids;

    // Maps each member of the set, in the set's own order, to its key by a linear scan of m_ids.
    // An id that is not in the map comes out as "?", so an unexpected entity makes the comparison
    // fail instead of being dropped.
    QStringList names(const OdDbSelectionSet* set) const
    {
        QStringList result;
        for (const OdDbObjectId& id : set->objectIdArray()) {
            QString name = "?";
            for (const auto& [key, value] : m_ids) {
                if (value == id)
                    name = key;
            }
            result << name;
        }
        return result;
    }

    // Always selects through the active viewport, so results depend on the view fixed in
    // initTestCase. By default no sub-entities are returned and no filter is applied.
    OdDbSelectionSetPtr select(OdDbVisualSelection::Mode mode, const Points& points,
                               OdDbVisualSelection::SubentSelectionMode subents = OdDbVisualSelection::kDisableSubents,
                               const OdRxObject* filter = nullptr)
    {
        return OdDbSelectionSet::select(m_db->activeViewportId(), points.size(), points.data(), mode, subents, filter);
    }

private slots:
    void initTestCase()
    {
        // Reading files needs the runtime started.
        odInitialize(&m_system);
        m_db = DrawingTest::newDatabase(OdDb::kMetric);
        const OdDbObjectId model = m_db->getModelSpaceId();
        // Line from (0, 0) to (10, 0).
        m_ids["line"] = DrawingTest::addLine(m_db, P(0, 0), P(10, 0));

        // Centred at (30, 0) with radius 5, so it spans x 25 to 35 and y -5 to 5.
        OdDbCirclePtr circle = OdDbCircle::createObject();
        circle->setCenter(P(30, 0));
        circle->setRadius(5.0);
        m_ids["circle"] = appendTo(model, circle);

        // Two segments meet at the corner (10, -10): one horizontal at y = -10, one vertical at x
        // = 10 from y -10 down to y -20.
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        polyline->addVertexAt(0, OdGePoint2d(0, -10));
        polyline->addVertexAt(1, OdGePoint2d(10, -10));
        polyline->addVertexAt(2, OdGePoint2d(10, -20));
        m_ids["polyline"] = appendTo(model, polyline);

        // A door holding a leaf and a knob, the knob a block of its own.
        const OdDbObjectId knob = addBlock(m_db, OD_T("Knob"));
        OdDbCirclePtr knobCircle = OdDbCircle::createObject();
        knobCircle->setRadius(0.5);
        m_ids["knob circle"] = appendTo(knob, knobCircle);
        // The knob circle sits at the knob block's origin with radius 0.5. The knob is inserted at
        // (4, 0) of the door and the door at (50, 0), so in world space the circle is centred at
        // (54, 0) and the leaf runs from (50, 0) to (54, 0).
        const OdDbObjectId door = addBlock(m_db, OD_T("Door"));
        OdDbLinePtr leaf = OdDbLine::createObject();
        leaf->setEndPoint(P(4, 0));
        m_ids["leaf"] = appendTo(door, leaf);
        m_ids["knob"] = addInsert(door, knob, P(4, 0));
        m_ids["door"] = addInsert(model, door, P(50, 0));

        OdDbLinePtr hidden = OdDbLine::createObject();
        hidden->setStartPoint(P(0, 10));
        hidden->setEndPoint(P(10, 10));
        // Inside the area the view shows but not drawn, so every selection mode must skip it.
        hidden->setVisibility(OdDb::kInvisible);
        m_ids["invisible"] = appendTo(model, hidden);

        const OdDbObjectId frozen = DrawingTest::addLayer(m_db, OD_T("Frozen"));
        OdDbLinePtr cold = OdDbLine::createObject();
        cold->setStartPoint(P(0, 20));
        cold->setEndPoint(P(10, 20));
        // The layer is assigned here and frozen below, and the inner scope closes the layer record
        // before the views are built.
        cold->setLayer(frozen);
        m_ids["frozen"] = appendTo(model, cold);
        {
            OdDbLayerTableRecordPtr layer = frozen.safeOpenObject(OdDb::kForWrite);
            layer->setIsFrozen(true);
        }

        m_context.setDatabase(m_db, false);
        // Loads the OpenGL vectorizer by file name. QVERIFY ends the setup if the module is
        // missing.
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        QVERIFY(!module.isNull());
        m_device = module->createBitmapDevice();
        // A black background lets highlightIsPainted tell lit pixels of the line from background
        // pixels.
        m_device->setBackgroundColor(ODRGB(0, 0, 0));
        m_layout = OdDbGsManager::setupActiveLayoutViews(m_device, &m_context);
        QVERIFY(!m_layout.isNull());
        // 800 by 600 pixels, with ymin given as 600 and ymax as 0.
        m_layout->onSize(OdGsDCRect(0, 800, 600, 0));
        // A fixed view: x from -10 to 70 over 800 pixels (10 a unit), centred on y = 0.
        OdGsView* view = m_layout->activeView();
        // The camera sits one unit above (30, 0), looking down with y up, and shows an 80 by 60
        // field. That is 10 pixels a unit on both axes, and y runs from -30 to 30, so all fixture
        // geometry (y from -20 to 20) is in view.
        view->setView(P(30, 0) + OdGeVector3d::kZAxis, P(30, 0), OdGeVector3d::kYAxis, 80.0, 60.0);
        // Draws once so the view holds the geometry before any selection is made.
        m_layout->update();
    }

    void cleanupTestCase()
    {
        // References are dropped from the outermost user inward (layout, device, context's
        // database, database) and only then is the runtime shut down, so no object outlives
        // odUninitialize.
        m_layout = nullptr;
        m_device = nullptr;
        m_context.setDatabase(nullptr, false);
        m_ids.clear();
        m_db = nullptr;
        odUninitialize();
    }

    void modes_data()
    {
        QTest::addColumn<OdDbVisualSelection::Mode>("mode");
        QTest::addColumn<Points>("points");
        QTest::addColumn<QStringList>("expected");

        using namespace OdDbVisualSelection;
        // 0.1 above the line is one pixel at this scale.
        QTest::newRow("point on the line") << kPoint << Points{P(5, 0.1)} << QStringList{"line"};
        QTest::newRow("point near nothing") << kPoint << Points{P(5, 5)} << QStringList{};
        QTest::newRow("point on an invisible line") << kPoint << Points{P(5, 10)} << QStringList{};
        QTest::newRow("point on a frozen layer") << kPoint << Points{P(5, 20)} << QStringList{};
        // (10, -10) is the corner where both polyline segments meet. One expected name shows that
        // a point pick returns the entity once.
        QTest::newRow("point takes one") << kPoint << Points{P(10, -10)} << QStringList{"polyline"};
        // (54.5, 0) is on the knob circle's rim, but a selection set reports only the top-level
        // reference, the door.
        QTest::newRow("point on a nested knob") << kPoint << Points{P(54.5, 0)} << QStringList{"door"};
        // With kBox the corner order chooses the kind. Left to right behaves as a window, so a box
        // over half the line finds nothing; the next row, right to left, crosses and finds it.
        QTest::newRow("box to the right encloses") << kBox << Points{P(-1, -1), P(5, 1)} << QStringList{};
        QTest::newRow("box to the left crosses") << kBox << Points{P(5, 1), P(-1, -1)} << QStringList{"line"};
        QTest::newRow("window") << kWindow << Points{P(-1, -1), P(11, 1)} << QStringList{"line"};
        QTest::newRow("window over half") << kWindow << Points{P(-1, -1), P(5, 1)} << QStringList{};
        // Fully encloses the invisible line at y = 10 and the frozen line at y = 20, yet finds
        // nothing.
        QTest::newRow("window over everything hidden")
            << kWindow << Points{P(-1, 5), P(11, 25)} << QStringList{};
        // Encloses the leaf (x 50 to 54) and the knob (x 53.5 to 54.5, y -0.5 to 0.5), so the
        // whole door is inside.
        QTest::newRow("window around the door") << kWindow << Points{P(49, -1), P(56, 1)} << QStringList{"door"};
        QTest::newRow("crossing") << kCrossing << Points{P(4, -1), P(6, 1)} << QStringList{"line"};
        // The area also covers the invisible and frozen lines and the door's nested entities. Only
        // the four visible top-level entities come back.
        QTest::newRow("crossing all") << kCrossing << Points{P(-5, -25), P(60, 25)}
                                      << QStringList{"line", "circle", "polyline", "door"};
        // The vertical fence at x = 5 cuts the line at (5, 0) and the polyline at (5, -10). It
        // misses the circle (x 25 to 35) and the door.
        QTest::newRow("fence") << kFence << Points{P(5, -30), P(5, 30)} << QStringList{"line", "polyline"};
        // The first leg cuts the polyline at (5, -10). The second leg runs from (5, -5) to the
        // circle's centre and crosses its rim near x = 25, staying below the line's y = 0 while x
        // ≤ 10.
        QTest::newRow("fence of two legs") << kFence << Points{P(5, -30), P(5, -5), P(30, 0)}
                                           << QStringList{"polyline", "circle"};
        // The polygon (x 24 to 36, y -6 to 6) encloses the circle, whose extent is x 25 to 35 and
        // y -5 to 5.
        QTest::newRow("window polygon") << kWPoly << Points{P(24, -6), P(36, -6), P(36, 6), P(24, 6)}
                                        << QStringList{"circle"};
        // The strip x 8 to 26 overlaps the line's last two units and the circle's left edge at x =
        // 25.
        QTest::newRow("crossing polygon") << kCPoly << Points{P(8, -1), P(26, -1), P(26, 1), P(8, 1)}
                                          << QStringList{"line", "circle"};
    }

    void modes()
    {
        QFETCH(OdDbVisualSelection::Mode, mode);
        QFETCH(Points, points);
        QFETCH(QStringList, expected);
        OdDbSelectionSetPtr set = select(mode, points);
        QVERIFY(!set.isNull());
        QCOMPARE(set->database(), m_db.get());
        QStringList actual = names(set);
        // Multi-entity modes are compared without regard to order. Point picks keep their order,
        // which for one or no entity changes nothing.
        if (mode != OdDbVisualSelection::kPoint) {
            actual.sort();
            expected.sort();
        }
        QCOMPARE(actual, expected);
    }

    // The view reports the path down to the nested entity and its model transform.
    void nestedPath()
    {
        OdGsView* view = m_layout->activeView();
        // Converts the world point to device pixels with the view's current matrix.
        const OdGePoint3d at = view->worldToDeviceMatrix() * P(54.5, 0);
        // A 4-pixel square, 0.4 units at this scale, around the knob's rim. It stays clear of the
        // leaf, which ends at x = 54.
        const OdGsDCPoint box[2] = {OdGsDCPoint(long(at.x) - 2, long(at.y) - 2), OdGsDCPoint(long(at.x) + 2, long(at.y) + 2)};
        PathRecorder recorder;
        // Selects on the graphics view directly, so the recorder sees the full drawable path
        // instead of the top-level ids a selection set keeps.
        view->select(box, 2, &recorder, OdGsView::kCrossing);
        QCOMPARE(recorder.paths.size(), std::size_t(1));
        const std::vector<OdDbObjectId> expected{m_ids["door"], m_ids["knob"], m_ids["knob circle"]};
        QVERIFY(recorder.paths[0] == expected);
        // The knob's block sits at (4, 0) of the door, the door at (50, 0).
        QVERIFY2(recorder.modelOrigins[0].isEqualTo(P(54, 0)), qPrintable(DrawingTest::point(recorder.modelOrigins[0])));

        // The same spot picked through a selection set with sub-entities enabled. The set still
        // lists only the door, while its single sub-entity path carries all three ids down to the
        // knob circle.
        OdDbSelectionSetPtr set = select(OdDbVisualSelection::kCrossing, {P(54.2, -0.2), P(54.8, 0.2)},
                                         OdDbVisualSelection::kEnableSubents);
        QCOMPARE(names(set), QStringList{"door"});
        OdDbSelectionSetIteratorPtr it = set->newIterator();
        QCOMPARE(it->subentCount(), 1u);
        OdDbFullSubentPath path;
        QVERIFY(it->getSubentity(0, path));
        QCOMPARE(path.objectIds().size(), 3u);
        QCOMPARE(path.objectIds().last(), m_ids["knob circle"]);
    }

    // A polyline's segment comes as the sub-entity it was picked by.
    void polylineSegment()
    {
        // The box x 9.5 to 10.5, y -16 to -14 crosses only the vertical segment from vertex 1 to
        // vertex 2.
        OdDbSelectionSetPtr set = select(OdDbVisualSelection::kCrossing, {P(9.5, -16), P(10.5, -14)},
                                         OdDbVisualSelection::kEnableSubents);
        QCOMPARE(names(set), QStringList{"polyline"});
        OdDbSelectionSetIteratorPtr it = set->newIterator();
        OdDbFullSubentPath path;
        QVERIFY(it->getSubentity(0, path));
        QCOMPARE(path.subentId().type(), OdDb::kEdgeSubentType);
        // The test expects index 2 for the segment that starts at vertex 1, so edge indices here
        // count from 1.
        QCOMPARE(path.subentId().index(), OdInt64(2));
    }

    // Members keep their order and stay found after others leave.
    void membersAfterRemoval()
    {
        OdDbSelectionSetPtr set = OdDbSelectionSet::createObject(m_db);
        const OdDbObjectId ids[] = {m_ids["line"], m_ids["circle"], m_ids["polyline"], m_ids["door"]};
        for (const OdDbObjectId& id : ids)
            set->append(id);
        // Appending an existing member adds nothing, so the count stays 4.
        set->append(ids[1]);
        QCOMPARE(set->numEntities(), 4u);
        set->remove(ids[1]);
        // Removing a member keeps the remaining members in their order.
        QVERIFY(set->objectIdArray() == (OdDbObjectIdArray{ids[0], ids[2], ids[3]}));
        QVERIFY(set->isMember(ids[3]) && !set->isMember(ids[1]));
        // Removing an id that is no longer a member leaves the set unchanged.
        set->remove(ids[1]);
        set->remove(ids[0]);
        // A re-appended id goes to the end.
        set->append(ids[1]);
        QVERIFY(set->objectIdArray() == (OdDbObjectIdArray{ids[2], ids[3], ids[1]}));
        // Appending a sub-entity path of the polyline and then removing that path takes the
        // polyline out of the set entirely, as the next check expects.
        const OdDbFullSubentPath edge(OdDbObjectIdArray{ids[2]}, OdDbSubentId(OdDb::kEdgeSubentType, 1));
        set->append(edge);
        set->remove(edge);
        QVERIFY(set->objectIdArray() == (OdDbObjectIdArray{ids[3], ids[1]}));
        set->clear();
        QVERIFY(!set->isMember(ids[3]));
        // The set stays usable after clear.
        set->append(ids[3]);
        QCOMPARE(set->numEntities(), 1u);
    }

    void filters()
    {
        const Points all{P(-5, -25), P(60, 25)};
        // Group code 0 matches the entity type. The lowercase "circle" still matches, so the test
        // expects the type comparison to ignore case.
        OdResBufPtr circles = OdResBuf::newRb(0, OdString(OD_T("circle")));
        QCOMPARE(names(select(OdDbVisualSelection::kCrossing, all, OdDbVisualSelection::kDisableSubents, circles)),
                 QStringList{"circle"});
        // Chained buffers must all match. The circle, polyline and door are on layer "0" too but
        // fail the LINE type test.
        OdResBufPtr layer = OdResBuf::newRb(8, OdString(OD_T("0")));
        layer->setNext(OdResBuf::newRb(0, OdString(OD_T("LINE"))));
        QCOMPARE(names(select(OdDbVisualSelection::kCrossing, all, OdDbVisualSelection::kDisableSubents, layer)),
                 QStringList{"line"});
        // The test expects a filter on group 62 to raise OdError rather than be ignored.
        OdResBufPtr unknown = OdResBuf::newRb(62, OdInt16(1));
        QVERIFY_EXCEPTION_THROWN(
            select(OdDbVisualSelection::kCrossing, all, OdDbVisualSelection::kDisableSubents, unknown), OdError);
    }

    void errors_data()
    {
        // which picks a case in the switch of errors(). code is the expected OdResult.
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("code");
        QTest::newRow("null viewport") << 0 << int(eNullObjectId);
        QTest::newRow("not a viewport") << 1 << int(eNotThatKindOfClass);
        QTest::newRow("one corner") << 2 << int(eInvalidInput);
        QTest::newRow("polygon of two") << 3 << int(eInvalidInput);
        QTest::newRow("no points") << 4 << int(eInvalidInput);
        QTest::newRow("not finite") << 5 << int(eInvalidInput);
        QTest::newRow("viewport without a view") << 6 << int(eNotInitializedYet);
    }

    void errors()
    {
        QFETCH(int, which);
        QFETCH(int, code);
        const OdGePoint3d two[2] = {P(0, 0), P(1, 1)};
        const OdGePoint3d bad[2] = {P(qQNaN(), 0), P(1, 1)};
        // This database never gets a device or layout views, so its active viewport has no view;
        // case 6 relies on that.
        OdDbDatabasePtr other = DrawingTest::newDatabase();
        try {
            switch (which) {
            case 0: OdDbSelectionSet::select(OdDbObjectId(), 2, two); break;
            case 1: OdDbSelectionSet::select(m_ids["line"], 2, two); break;
            case 2: OdDbSelectionSet::select(m_db->activeViewportId(), 1, two, OdDbVisualSelection::kWindow); break;
            case 3: OdDbSelectionSet::select(m_db->activeViewportId(), 2, two, OdDbVisualSelection::kCPoly); break;
            case 4: OdDbSelectionSet::select(m_db->activeViewportId(), 0, nullptr, OdDbVisualSelection::kPoint); break;
            case 5: OdDbSelectionSet::select(m_db->activeViewportId(), 2, bad); break;
            case 6: OdDbSelectionSet::select(other->activeViewportId(), 2, two); break;
            }
            // Reached only when select did not throw, which fails the row.
            QFAIL("no error");
        } catch (const OdError& error) {
            QCOMPARE(int(error.code()), code);
        }
    }

    // Drawables of an overlay that are no database objects are found too, as
    // themselves, with their markers; selection sets leave them out.
    void transientDrawables()
    {
        OdGsView* view = m_layout->activeView();
        OdStaticRxObject<Marker> marker;
        // A separate model for the overlay, rendered directly, so the marker is no database
        // object.
        OdGsModelPtr overlay = m_device->createModel();
        overlay->setRenderType(OdGsModel::kDirect);
        QVERIFY(view->add(&marker, overlay));
        m_layout->update();

        const OdGeMatrix3d m = view->worldToDeviceMatrix();
        // The box x 20.5 to 21.5, y -1.5 to -0.5 crosses the marker square's corner at (21, -1)
        // and nothing else.
        const OdGePoint3d a = m * P(20.5, -1.5);
        const OdGePoint3d b = m * P(21.5, -0.5);
        const OdGsDCPoint box[2] = {OdGsDCPoint(long(a.x), long(a.y)), OdGsDCPoint(long(b.x), long(b.y))};
        // Extends the recorder to keep the transient drawable and the selection marker of the last
        // hit as well.
        struct Transient : PathRecorder {
            const OdGiDrawable* drawable = nullptr;
            OdGsMarker marker = -1;
            OdUInt32 selected(const OdGiPathNode& node, const OdGiViewport& viewport) override
            {
                drawable = node.transientDrawable();
                marker = node.selectionMarker();
                return PathRecorder::selected(node, viewport);
            }
        } found;
        view->select(box, 2, &found, OdGsView::kCrossing);
        QCOMPARE(found.paths.size(), std::size_t(1));
        QVERIFY(found.drawable == &marker);
        QCOMPARE(found.marker, OdGsMarker(3));
        // A transient drawable has no persistent id, so its path holds one null id.
        QVERIFY(found.paths[0] == std::vector<OdDbObjectId>{OdDbObjectId()});

        // The same area through a selection set gives an empty set, because the set keeps only
        // database entities.
        OdDbSelectionSetPtr set = select(OdDbVisualSelection::kCrossing, {P(20.5, -1.5), P(21.5, -0.5)});
        QCOMPARE(set->numEntities(), 0u);
        // Erases the marker and redraws so that the view is as it was for the slots that run after
        // this one.
        QVERIFY(view->erase(&marker));
        m_layout->update();
    }

    // A device never given a size shows nothing, so nothing is selected there.
    void viewOfNoSize()
    {
        OdDbDatabasePtr db = DrawingTest::newDatabase(OdDb::kMetric);
        DrawingTest::addLine(db, P(0, 0), P(10, 0));
        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(db, false);
        OdGsDevicePtr device =
            OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get())->createBitmapDevice();
        // Neither onSize nor update is called, so the device has no size and the view has drawn
        // nothing.
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        QVERIFY(!layout.isNull());
        // A box far larger than the line is still expected to select nothing, in each of the three
        // modes.
        const OdGePoint3d corners[2] = {P(-100, -100), P(100, 100)};
        for (auto mode : {OdDbVisualSelection::kCrossing, OdDbVisualSelection::kWindow, OdDbVisualSelection::kPoint}) {
            OdDbSelectionSetPtr set = OdDbSelectionSet::select(db->activeViewportId(), 2, corners, mode);
            QCOMPARE(set->numEntities(), 0u);
        }
        layout = nullptr;
        device = nullptr;
        context.setDatabase(nullptr, false);
    }

    // In a paper layout each viewport selects through its own view: the paper
    // viewport what lies on the sheet, a floating viewport what its model view shows.
    void paperLayout()
    {
        // Converts any OdError into a failure of this slot that carries the error's description.
        try {
            paperLayoutSteps();
        } catch (const OdError& e) {
            QFAIL(qPrintable(e.description().toQString()));
        }
    }

private:
    void paperLayoutSteps()
    {
        OdDbDatabasePtr db = DrawingTest::newDatabase(OdDb::kMetric);
        const OdDbObjectId modelLine = DrawingTest::addLine(db, P(0, 0), P(10, 0));
        OdDbObjectId sheetId;
        // Returns the layout's id and writes the id of the layout's block into sheetId, which owns
        // the viewports and the sheet line.
        const OdDbObjectId layoutId = db->createLayout(OD_T("Sheet"), &sheetId);
        OdDbObjectId paperViewport;
        OdDbObjectId floating;
        {
            // Viewport number 1 covers 400 by 300 of the sheet with a view height of 300, one
            // sheet unit a unit.
            OdDbViewportPtr paper = OdDbViewport::createObject();
            paper->setCenterPoint(P(0, 0));
            paper->setWidth(400);
            paper->setHeight(300);
            paper->setNumber(1);
            paper->setViewHeight(300);
            paper->setOn();
            paperViewport = appendTo(sheetId, paper);
            // 100 x 50 of the sheet around (100, 50), showing the model 40 units high
            // around (5, 0).
            OdDbViewportPtr window = OdDbViewport::createObject();
            window->setCenterPoint(P(100, 50));
            window->setWidth(100);
            window->setHeight(50);
            window->setNumber(2);
            window->setViewCenter(OdGePoint2d(5, 0));
            window->setViewHeight(40);
            window->setOn();
            floating = appendTo(sheetId, window);
        }
        OdDbLinePtr sheetLine = OdDbLine::createObject();
        sheetLine->setStartPoint(P(-150, -100));
        sheetLine->setEndPoint(P(-50, -100));
        // Lies on the sheet at y = -100, from x -150 to -50, in paper coordinates.
        const OdDbObjectId paperLine = appendTo(sheetId, sheetLine);
        // Dropping the pointer closes the line before the layout is made current and drawn.
        sheetLine = nullptr;
        // Makes the new layout current, so setupActiveLayoutViews builds views for its viewports.
        db->setCurrentLayout(layoutId);

        OdStaticRxObject<OdGiContextForDbDatabase> context;
        context.setDatabase(db, false);
        OdGsDevicePtr device =
            OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get())->createBitmapDevice();
        OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
        QVERIFY(!layout.isNull());
        // One view for each of the two viewports.
        QCOMPARE(layout->numViews(), 2);
        layout->onSize(OdGsDCRect(0, 800, 600, 0));
        layout->update();

        // Straddles the sheet line at (-100, -100) in paper coordinates.
        const OdGePoint3d onSheet[2] = {P(-100, -101), P(-99, -99)};
        OdDbSelectionSetPtr set =
            OdDbSelectionSet::select(paperViewport, 2, onSheet, OdDbVisualSelection::kCrossing);
        QVERIFY(set->objectIdArray() == OdDbObjectIdArray{paperLine});

        // In model coordinates this crosses the model line around x = 5, which the floating
        // viewport shows.
        const OdGePoint3d inModel[2] = {P(4, -0.5), P(6, 0.5)};
        set = OdDbSelectionSet::select(floating, 2, inModel, OdDbVisualSelection::kCrossing);
        QVERIFY(set->objectIdArray() == OdDbObjectIdArray{modelLine});
        // The model line is no part of the sheet.
        set = OdDbSelectionSet::select(paperViewport, 2, inModel, OdDbVisualSelection::kCrossing);
        QVERIFY(!set->isMember(modelLine));

        layout = nullptr;
        device = nullptr;
        context.setDatabase(nullptr, false);
    }

private slots:
    // Every sample drawing (DXF) that opens, shown at its extents: crossing over all
    // of it finds at least what a window over all of it finds, only entities of the
    // space shown, and a pick at each of its first entities finds no more than one.
    void sampleDrawings()
    {
        // Walks the folder and its subfolders for DXF files. A run without samples is skipped, not
        // failed.
        const QString folder = QStringLiteral(SKETVON_SAMPLE_DIR);
        QStringList files;
        for (QDirIterator it(folder, {"*.dxf"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        if (files.isEmpty())
            QSKIP(qPrintable("no sample drawings at " + folder));
        // Sorting gives a fixed order from run to run.
        files.sort();
        int drawings = 0;
        int found = 0;
        for (const QString& file : files) {
            OdDbDatabasePtr db;
            try {
                db = DrawingTest::services().readFile(OdString(file));
            } catch (const OdError&) {
                continue; // reading is tested elsewhere
            }
            OdStaticRxObject<OdGiContextForDbDatabase> context;
            context.setDatabase(db, false);
            OdGsDevicePtr device =
                OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get())->createBitmapDevice();
            OdGsLayoutHelperPtr layout = OdDbGsManager::setupActiveLayoutViews(device, &context);
            QVERIFY2(!layout.isNull(), qPrintable(file));
            // 400 by 300 pixels, the extent the corner points below rely on.
            layout->onSize(OdGsDCRect(0, 400, 300, 0));
            OdGsView* view = layout->activeView();
            // Fits the drawing into the view before it is drawn.
            OdAbstractViewPE::cast(view)->zoomExtents(view);
            layout->update();

            // The world under the device's corners, on the view's target plane.
            OdGeMatrix3d deviceToWorld;
            // A singular world-to-device matrix has no inverse, and the drawing is skipped.
            if (!view->worldToDeviceMatrix().inverse(deviceToWorld, 1e-300))
                continue;
            // The target's device depth, so that the device corners are mapped back onto the
            // target plane.
            const OdGePoint3d target = view->worldToDeviceMatrix() * view->target();
            // One pixel beyond each device corner, so the box covers every pixel of the 400 by 300
            // device.
            const OdGePoint3d corners[2] = {deviceToWorld * OdGePoint3d(-1, -1, target.z),
                                            deviceToWorld * OdGePoint3d(401, 301, target.z)};
            const OdDbObjectId viewport = db->activeViewportId();
            if (viewport.isNull())
                continue;
            OdDbSelectionSetPtr crossing =
                OdDbSelectionSet::select(viewport, 2, corners, OdDbVisualSelection::kCrossing);
            OdDbSelectionSetPtr window = OdDbSelectionSet::select(viewport, 2, corners, OdDbVisualSelection::kWindow);
            QVERIFY2(window->numEntities() <= crossing->numEntities(), qPrintable(file));
            for (const OdDbObjectId& id : window->objectIdArray())
                QVERIFY2(crossing->isMember(id), qPrintable(file));
            int picked = 0;
            for (const OdDbObjectId& id : crossing->objectIdArray()) {
                OdDbEntityPtr entity = id.safeOpenObject();
                // Every entity found must belong to some owner.
                QVERIFY2(!entity->ownerId().isNull(), qPrintable(file));
                OdGeExtents3d box;
                // picked counts each crossing member, including those without extents. Point picks
                // stop after the first 40 and skip entities whose extents cannot be computed.
                if (picked++ >= 40 || entity->getGeomExtents(box) != eOk)
                    continue;
                // The centre of the extents box need not lie on the entity, so a pick there may
                // find nothing; only more than one is a failure.
                const OdGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) / 2.0;
                OdDbSelectionSetPtr one = OdDbSelectionSet::select(viewport, 1, &centre, OdDbVisualSelection::kPoint);
                QVERIFY2(one->numEntities() <= 1, qPrintable(file));
            }
            ++drawings;
            found += int(crossing->numEntities());
            // Released before the next drawing's device is created, context last.
            layout = nullptr;
            device = nullptr;
            context.setDatabase(nullptr, false);
        }
        // At least one drawing must have been read and at least one entity found across all of
        // them.
        QVERIFY(drawings > 0 && found > 0);
        qInfo("%d drawings, %d entities found", drawings, found);
    }

    // A highlighted line is painted dashed: along it some pixels show the background.
    void highlightIsPainted()
    {
        // Samples the line from x 1 to 9 in steps of 0.05, half a pixel at 10 pixels a unit, which
        // gives about 160 samples. Each sample counts as lit if its lightness is above 60 against
        // the black background.
        auto pixelsOnLine = [this](int& lit, int& dark) {
            QImage image;
            QVERIFY(m_device->getSnapShot(image, OdGsDCRect(0, 800, 600, 0)));
            const OdGeMatrix3d m = m_layout->activeView()->worldToDeviceMatrix();
            lit = dark = 0;
            for (double x = 1.0; x <= 9.0; x += 0.05) {
                const OdGePoint3d d = m * P(x, 0);
                // floor maps the device point to the pixel that contains it.
                const QColor c = image.pixelColor(int(std::floor(d.x)), int(std::floor(d.y)));
                (c.lightness() > 60 ? lit : dark)++;
            }
        };
        int lit = 0;
        int dark = 0;
        m_layout->update();
        pixelsOnLine(lit, dark);
        // Unhighlighted, the line is drawn solid, so no sample falls on background.
        QCOMPARE(dark, 0);

        OdDbEntityPtr line = m_ids["line"].safeOpenObject();
        // The pointer is dropped before update so the entity is closed when the view is redrawn.
        line->highlight(true);
        line = nullptr;
        m_layout->update();
        pixelsOnLine(lit, dark);
        // More than 20 samples on each side shows a dashed pattern, not a few stray pixels.
        QVERIFY2(lit > 20 && dark > 20, qPrintable(QString("%1 lit, %2 dark").arg(lit).arg(dark)));

        line = m_ids["line"].safeOpenObject();
        // Removes the highlight, and the line must draw solid again for the views used afterwards.
        line->unhighlight();
        line = nullptr;
        m_layout->update();
        pixelsOnLine(lit, dark);
        QCOMPARE(dark, 0);
    }
};

TRV_TEST_MAIN(TestDrawingSelect)
#include "tst_drawingselect.moc"
