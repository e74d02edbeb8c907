// The layer manager and its property dialogs, driven offscreen: columns in model and
// paper space, toggles on selected rows, new layers, Cancel undoing everything, filters,
// the lineweight and transparency texts, the property dialogs and the linetype file.

#include "DrawingFixture.h"
#include "LayerDialogs.h"
#include "OdAbstractViewPE.h"
#include "OdDbGsManager.h"
#include "OdDbLayerTable.h"
#include "OdDbLine.h"
#include "OdDbTables.h"
#include "OdGiContextForDbDatabase.h"
#include "OdGsDevice.h"
#include "OdGsLayoutHelper.h"
#include "OdLyLayerFilter.h"
#include "OdRxSystemServices.h"
#include "TestMain.h"
#include "dialogs/MessageBox.h"
#include "resources/FrameImages.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace DrawingTest;

namespace {

// Runs `drive` once on the next modal widget that appears, unless that widget is `notThis`. Call
// it before the code that opens the dialog: runModal blocks in its own event loop, and the
// zero-delay timer fires inside that loop. If no modal is up yet, or the active one is `notThis`,
// the callback re-arms itself and polls again on the next event-loop pass, with no time limit.
void whenModal(const std::function<void(QWidget*)>& drive, QWidget* notThis = nullptr)
{
    // `drive` is copied into the lambda, so the caller's function object can go out of scope
    // before the timer fires.
    QTimer::singleShot(0, [drive, notThis]() {
        QWidget* modal = QApplication::activeModalWidget();
        // Passing the outer dialog as `notThis` lets a nested handler wait for a child dialog
        // while the outer one is still the active modal. Without it, the handler would run at once
        // on the outer dialog.
        if (modal == nullptr || modal == notThis) {
            whenModal(drive, notThis);
            return;
        }
        drive(modal);
    });
}

void screenshot(QWidget* widget, const QString& name)
{
    // Screenshots are written only when this environment variable names a directory. Otherwise the
    // call returns at once and the test behaves the same.
    const QString dir = qEnvironmentVariable("SKETVON_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // mkpath creates any missing parent directories. The file name is the given name plus ".png".
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Searches all descendants for a push button with exactly this text. It returns the first match in
// findChildren order, or nullptr when none matches.
QPushButton* button(QWidget* dialog, const QString& text)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Every layer with all the manager can change, in table order.
QStringList dumpLayers(OdDbDatabase* db)
{
    // Booleans print as 0 or 1, so a line reads like "Walls off0 frozen1 locked1 plot0 colour42
    // …", and the linetype appears as its handle in hex. Comparing two dumps as lists catches a
    // changed flag, colour or lineweight, an added layer (one more line) and a changed current
    // layer.
    QStringList lines;
    OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step()) {
        OdDbLayerTableRecordPtr layer = it->getRecord();
        lines << QStringLiteral("%1 off%2 frozen%3 locked%4 plot%5 colour%6 lt%7 lw%8 alpha%9")
                     .arg(layer->getName().toQString())
                     .arg(layer->isOff())
                     .arg(layer->isFrozen())
                     .arg(layer->isLocked())
                     .arg(layer->isPlottable())
                     .arg(layer->colorIndex())
                     .arg(QString::number(layer->linetypeObjectId().getHandle().value(), 16))
                     .arg(int(layer->lineWeight()))
                     .arg(layer->transparency().alpha());
    }
    // CLAYER is read after the loop, so the current layer is always the last line, after every
    // table row.
    OdDbLayerTableRecordPtr current = db->getCLAYER().safeOpenObject();
    lines << QStringLiteral("current %1").arg(current->getName().toQString());
    return lines;
}

// Gives the names in display order, read from the name column of top-level rows only.
QStringList rowNames(QTreeWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(OdaLayerPropManagerDlg::NameColumn);
    return names;
}

int rowOf(QTreeWidget* list, const QString& name)
{
    // Returns -1 when no row has that name, and topLevelItem(-1) then returns nullptr.
    return rowNames(list).indexOf(name);
}

// The model space of a drawing as a view shows it, painted offscreen on a black
// background; each frame is what the view shows after its next update.
class Picture {
public:
    // Binds the context to `db`, loads the WinOpenGL module's bitmap device and sets up views for
    // the active layout. It then sizes the device and zooms to the drawing's extents. Extents are
    // taken only here, so construct the picture after the entities are added.
    explicit Picture(OdDbDatabase* db)
    {
        m_context.setDatabase(db, false);
        m_context.setPaletteBackground(ODRGB(0, 0, 0));
        OdGsModulePtr module = OdGsModule::cast(odrxDynamicLinker()->loadModule(OD_T("WinOpenGL.txv")).get());
        m_device = module->createBitmapDevice();
        m_layout = OdDbGsManager::setupActiveLayoutViews(m_device, &m_context);
        m_layout->onSize(OdGsDCRect(0, 240, 160, 0));
        OdGsView* view = m_layout->activeView();
        OdAbstractViewPE::cast(view)->zoomExtents(view);
    }

    // Drops the layout helper before the device, and both before the context member is destroyed.
    ~Picture()
    {
        m_layout = nullptr;
        m_device = nullptr;
    }

    // Each call updates the layout before taking the snapshot, so database changes made since the
    // previous frame are redrawn.
    QImage frame()
    {
        m_layout->update();
        QImage image;
        m_layout->getSnapShot(image, OdGsDCRect());
        return image;
    }

private:
    OdStaticRxObject<OdGiContextForDbDatabase> m_context;
    OdGsDevicePtr m_device;
    OdGsLayoutHelperPtr m_layout;
};

// Pixels mostly of one primary or secondary colour: red (colour 1, the layer Walls),
// green (colour 3, Doors) or cyan (colour 4).
enum class Hue { Red, Green, Cyan };

// Counts pixels whose strongest channels match the hue, with the other channels below half of the
// strongest. For example, (200, 60, 40) counts as red because 200 > 100 and both 60 and 40 are
// below 100. (0, 200, 200) counts as cyan but not as green, because its blue of 200 is not below
// 100.
int pixelsOf(const QImage& image, Hue hue)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(image.pixel(x, y)), g = qGreen(image.pixel(x, y)), b = qBlue(image.pixel(x, y));
            switch (hue) {
            case Hue::Red: count += r > 100 && g < r / 2 && b < r / 2; break;
            case Hue::Green: count += g > 100 && r < g / 2 && b < g / 2; break;
            case Hue::Cyan: count += g > 100 && b > 100 && r < g / 2; break;
            }
        }
    return count;
}

} // namespace

// Each test builds its own drawing through fixture(). The system services object is a member,
// initialised once in initTestCase before any database exists and uninitialised after the last
// test.
class TestViewerLayers : public QObject
{
    Q_OBJECT
    OdStaticRxObject<OdPlainSystemServices> m_system;

    OdDbDatabasePtr fixture()
    {
        // Makes four layers in all: the default 0 plus Walls (colour 1), Doors (3) and Text (5).
        // That is where "4 Total layers" in the columns test comes from.
        OdDbDatabasePtr db = newDatabase();
        addLayer(db, OD_T("Walls"), 1);
        addLayer(db, OD_T("Doors"), 3);
        addLayer(db, OD_T("Text"), 5);
        return db;
    }

    // Runs the manager with `drive` on it, then presses `finish`.
    int runManager(OdDbDatabase* db, const std::function<void(OdaLayerPropManagerDlg*)>& drive,
                   const QString& finish)
    {
        // QPointer reads as null if the dialog is deleted while running, and deleting a null
        // pointer does nothing. The handler can capture by reference because runModal does not
        // return until the finish button has closed the dialog.
        QPointer<OdaLayerPropManagerDlg> dialog(new OdaLayerPropManagerDlg(db));
        whenModal([&](QWidget* modal) {
            auto* manager = qobject_cast<OdaLayerPropManagerDlg*>(modal);
            // QVERIFY here returns from the lambda only, after recording the failure.
            QVERIFY(manager);
            drive(manager);
            button(manager, finish)->click();
        });
        // Returns the dialog's result code, for example ResultCancel after 取消.
        const int result = dialog->runModal();
        delete dialog.data();
        return result;
    }

private slots:
    void initTestCase() { odInitialize(&m_system); }
    void cleanupTestCase() { odUninitialize(); }

    void columns_data()
    {
        QTest::addColumn<bool>("model");
        QTest::addColumn<int>("count");
        // Paper space shows six more columns than model space: 18 against 12.
        QTest::newRow("model space") << true << 12;
        QTest::newRow("paper space") << false << 18;
    }

    void columns()
    {
        QFETCH(bool, model);
        QFETCH(int, count);
        OdDbDatabasePtr db = fixture();
        // A true TILEMODE selects model space.
        db->setTILEMODE(model);
        int columns = 0;
        int description = 0;
        QString header;
        QString total;
        QString current;
        // The values are copied out inside the handler and compared after runManager returns, when
        // the dialog is already closed.
        runManager(db, [&](OdaLayerPropManagerDlg* manager) {
            screenshot(manager, model ? QStringLiteral("layers-model") : QStringLiteral("layers-paper"));
            columns = manager->columnCount();
            description = manager->descriptionColumn();
            header = manager->layerList()->headerItem()->text(description);
            total = manager->totalText();
            current = manager->currentLayerText();
        }, QStringLiteral("取消"));
        QCOMPARE(columns, count);
        // The description column is always the last one: index 11 of 12, or 17 of 18.
        QCOMPARE(description, count - 1);
        QCOMPARE(header, QStringLiteral("Description"));
        QCOMPARE(total, QStringLiteral("4 Total layers"));
        QCOMPARE(current, QStringLiteral("Current Layer: 0"));
    }

    // The list's cells as painted: texts 6 px right of and 1 px below the cell's corner,
    // state images at the corner, the swatch inset by 1 px with the name after it, the
    // selected row in the selection colour.
    void cellsPainted()
    {
        OdDbDatabasePtr db = fixture();
        QImage picture;
        QRect name, on, colour, status, statusSelected;
        QColor base, highlight;
        runManager(db, [&](OdaLayerPropManagerDlg* manager) {
            QTreeWidget* list = manager->layerList();
            QVERIFY(qobject_cast<LayerCellDelegate*>(list->itemDelegate()));
            QTreeWidgetItem* walls = list->topLevelItem(rowOf(list, QStringLiteral("Walls")));
            QTreeWidgetItem* doors = list->topLevelItem(rowOf(list, QStringLiteral("Doors")));
            // Clearing the current item and the selection leaves Doors as the only selected row.
            // Walls therefore paints on the plain window colour that inked() measures against.
            list->setCurrentItem(nullptr);
            list->clearSelection();
            doors->setSelected(true);
            // Gives a cell's rectangle in viewport coordinates, which are the coordinates of the
            // grabbed image.
            auto cell = [list](QTreeWidgetItem* item, int column) {
                return list->visualRect(list->model()->index(list->indexOfTopLevelItem(item), column));
            };
            name = cell(walls, OdaLayerPropManagerDlg::NameColumn);
            on = cell(walls, OdaLayerPropManagerDlg::OnColumn);
            colour = cell(walls, OdaLayerPropManagerDlg::ColorColumn);
            status = cell(walls, OdaLayerPropManagerDlg::StatusColumn);
            statusSelected = cell(doors, OdaLayerPropManagerDlg::StatusColumn);
            base = list->palette().color(QPalette::Active, QPalette::Base);
            // The highlight colour group depends on whether the list's window is active, matching
            // the state the selected row is painted in.
            highlight = list->palette().color(list->isActiveWindow() ? QPalette::Active : QPalette::Inactive,
                                              QPalette::Highlight);
            // RGB32 makes pixel colours directly comparable with the opaque palette colours.
            picture = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        }, QStringLiteral("取消"));
        // A cell at least 12 px high is needed to hold the 12×12 state image checked below.
        QVERIFY(!picture.isNull() && name.height() >= 12);

        // The first column and row of pixels that differ from the window colour.
        auto inked = [&](const QRect& area) {
            // Grows a bounding box around every pixel that differs from the window colour. A null
            // QRect means the area is blank.
            QRect box;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (picture.pixelColor(x, y) != base)
                        box |= QRect(x, y, 1, 1);
                }
            }
            return box;
        };
        const QRect text = inked(name);
        // The text must start 6 to 8 px right of the cell's left edge. On failure, the message
        // reports both positions.
        QVERIFY2(text.left() >= name.left() + 6 && text.left() <= name.left() + 8,
                 qPrintable(QStringLiteral("text at %1, cell at %2").arg(text.left()).arg(name.left())));
        QVERIFY(text.top() >= name.top() + 1);

        // "On" is image 2 of the state images, drawn unscaled at the cell's corner.
        const QImage image = Frame::FrameImages::cells(205).value(2).toImage().convertToFormat(QImage::Format_ARGB32);
        // At 12×12 the state image fits the cell unscaled, so its pixels can be compared one to
        // one.
        QCOMPARE(image.size(), QSize(12, 12));
        int opaque = 0;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                // Only fully opaque image pixels are compared, because partly transparent ones
                // blend with the background and would not match the source.
                if (qAlpha(image.pixel(x, y)) != 255)
                    continue;
                ++opaque;
                QCOMPARE(picture.pixelColor(on.left() + x, on.top() + y), image.pixelColor(x, y));
            }
        }
        // Requires at least one opaque pixel; otherwise the loop would have checked nothing.
        QVERIFY(opaque > 0);

        // Walls is red: a swatch as wide as the cell is high, 1 px in; its name after it.
        const int side = colour.height();
        // Worked example for a 16 px high cell at x: the swatch is red from x+1 to x+14 and from
        // top+1 to bottom-1. Columns x and x+15 stay in the window colour.
        QCOMPARE(picture.pixelColor(colour.left(), colour.top()), base);
        QCOMPARE(picture.pixelColor(colour.left() + 1, colour.top() + 1), QColor(255, 0, 0));
        QCOMPARE(picture.pixelColor(colour.left() + side - 2, colour.bottom() - 1), QColor(255, 0, 0));
        QCOMPARE(picture.pixelColor(colour.left() + side - 1, colour.top() + side / 2), base);
        // The name area begins right after the swatch square, and its ink must start at least 6 px
        // further on.
        const QRect colourName = inked(colour.adjusted(side, 0, 0, 0));
        QVERIFY(colourName.left() >= colour.left() + side + 6);

        // A layer not in use has an empty status cell: window colour, or selection colour.
        QVERIFY(inked(status).isNull());
        // The selected row's empty status cell shows only the highlight colour at its centre.
        QCOMPARE(picture.pixelColor(statusSelected.center()), highlight);
    }

    // One click on "On" toggles every selected row; a second restores them.
    void toggleSelectedRows()
    {
        OdDbDatabasePtr db = fixture();
        const QStringList before = dumpLayers(db);
        QStringList afterOne;
        QStringList afterTwo;
        runManager(db, [&](OdaLayerPropManagerDlg* manager) {
            QTreeWidget* list = manager->layerList();
            // Layer 0 is left unselected as the control case.
            for (const char* name : {"Walls", "Doors", "Text"})
                list->topLevelItem(rowOf(list, QString::fromLatin1(name)))->setSelected(true);
            // A click on On in one selected row applies to every selected row, so Walls, Doors and
            // Text all go off.
            manager->clickCell(rowOf(list, QStringLiteral("Doors")), OdaLayerPropManagerDlg::OnColumn);
            afterOne = dumpLayers(db);
            manager->clickCell(rowOf(list, QStringLiteral("Doors")), OdaLayerPropManagerDlg::OnColumn);
            afterTwo = dumpLayers(db);
        }, QStringLiteral("确定"));
        // Exactly three lines contain " off1 "; the spaces stop it matching inside another field.
        QCOMPARE(afterOne.filter(QStringLiteral(" off1 ")).size(), 3);
        // Layer 0 comes first in table order and stays on because it was not selected.
        QVERIFY(afterOne.first().startsWith(QStringLiteral("0 off0")));
        // The second click turns all three back on, so the whole dump, current layer included,
        // equals the starting one.
        QCOMPARE(afterTwo, before);
    }

    void propertyReachesTheView_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("seen");
        // An empty choice means the click changes the layer directly, with no property dialog.
        // "row 3" picks colour 4, because row n holds colour n+1, and colour 4 is cyan. DASHED and
        // 2.11 mm are picked by item text.
        QTest::newRow("off") << int(OdaLayerPropManagerDlg::OnColumn) << QString() << "gone";
        QTest::newRow("frozen") << int(OdaLayerPropManagerDlg::FreezeColumn) << QString() << "gone";
        QTest::newRow("colour") << int(OdaLayerPropManagerDlg::ColorColumn) << "row 3" << "cyan";
        QTest::newRow("linetype") << int(OdaLayerPropManagerDlg::LinetypeColumn) << "DASHED" << "dashed";
        QTest::newRow("lineweight") << int(OdaLayerPropManagerDlg::LineweightColumn) << "2.11 mm" << "wider";
    }

    // A view shows a red line on layer Walls and a green one on Doors. Each property
    // the manager sets on Walls shows in the view's next frame while the manager is
    // still open, Doors as it was; Cancel undoes it and the frame is the first again.
    void propertyReachesTheView()
    {
        QFETCH(int, column);
        QFETCH(QString, choice);
        QFETCH(QString, seen);
        OdDbDatabasePtr db = fixture();
        // LWDISPLAY must be on for the 2.11 mm lineweight to widen the drawn line.
        db->setLWDISPLAY(true);
        {
            // DASHED draws 6 units and skips 6, a pattern of 12, so the 120-unit line keeps about
            // half its red pixels. The table is opened in its own block so that it is closed
            // before the layer table is opened.
            OdDbLinetypeTablePtr linetypes = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
            OdDbLinetypeTableRecordPtr dashed = OdDbLinetypeTableRecord::createObject();
            dashed->setName(OD_T("DASHED"));
            dashed->setNumDashes(2);
            dashed->setDashLengthAt(0, 6.0);
            dashed->setDashLengthAt(1, -6.0);
            dashed->setPatternLength(12.0);
            linetypes->add(dashed);
        }
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
        // Puts the Walls line at y = 0 and the Doors line at y = 40, both from x = 0 to 120.
        for (const auto& line : {std::make_pair(OD_T("Walls"), 0.0), std::make_pair(OD_T("Doors"), 40.0)}) {
            OdDbLinePtr entity = OdDbLine::cast(addLine(db, OdGePoint3d(0, line.second, 0),
                                                        OdGePoint3d(120, line.second, 0)).safeOpenObject(OdDb::kForWrite));
            entity->setLayer(layers->getAt(line.first));
        }
        // Closes the layer table before the view and the manager open it again.
        layers.release();

        // The picture is built after both lines exist, so zoomExtents frames them both.
        Picture picture(db);
        const QImage before = picture.frame();
        const int red = pixelsOf(before, Hue::Red);
        const int green = pixelsOf(before, Hue::Green);
        // Baselines: both lines must be drawn, red for Walls (colour 1) and green for Doors
        // (colour 3).
        QVERIFY(red > 100);
        QVERIFY(green > 100);
        QImage during;
        const int result = runManager(db, [&](OdaLayerPropManagerDlg* manager) {
            QTreeWidget* list = manager->layerList();
            const int walls = rowOf(list, QStringLiteral("Walls"));
            list->setCurrentItem(list->topLevelItem(walls));
            if (!choice.isEmpty()) {
                // Armed before clickCell opens the property dialog. The manager is passed as
                // `notThis` because it stays the active modal until the property dialog appears.
                whenModal([choice](QWidget* property) {
                    // Colour and lineweight dialogs hold a list widget, while the linetype dialog
                    // holds a tree.
                    if (auto* items = property->findChild<QListWidget*>()) {
                        if (choice.startsWith(QLatin1String("row ")))
                            items->setCurrentRow(choice.mid(4).toInt());
                        else
                            items->setCurrentItem(items->findItems(choice, Qt::MatchExactly).value(0));
                    } else if (auto* tree = property->findChild<QTreeWidget*>()) {
                        // MatchFixedString compares case-insensitively, so DASHED matches however
                        // the dialog spells the name.
                        tree->setCurrentItem(tree->findItems(choice, Qt::MatchFixedString).value(0));
                    }
                    button(property, QStringLiteral("确定"))->click();
                }, manager);
            }
            manager->clickCell(walls, column);
            // The frame is taken while the manager is still open, before OK or Cancel.
            during = picture.frame();
        }, QStringLiteral("取消"));
        QCOMPARE(result, int(Frame::FrameDialog::ResultCancel));
        const int redDuring = pixelsOf(during, Hue::Red);
        // Doors must look exactly as before, so the change touched only Walls.
        QCOMPARE(pixelsOf(during, Hue::Green), green);
        if (seen == QLatin1String("gone")) {
            // Turning Walls off or freezing it must remove every red pixel.
            QCOMPARE(redDuring, 0);
        } else if (seen == QLatin1String("cyan")) {
            QCOMPARE(redDuring, 0);
            // Requires cyan pixels numbering more than half the original red ones. On failure, the
            // message prints the cyan count.
            QVERIFY2(pixelsOf(during, Hue::Cyan) > red / 2, qPrintable(QString::number(pixelsOf(during, Hue::Cyan))));
        } else if (seen == QLatin1String("dashed")) {
            // With 600 red pixels before, for example, the dashed line must keep between 151 and
            // 449.
            QVERIFY2(redDuring > red / 4 && redDuring < red * 3 / 4,
                     qPrintable(QStringLiteral("%1 of %2").arg(redDuring).arg(red)));
        } else {
            // The 2.11 mm line must have more than twice the red pixels of the thin line.
            QVERIFY2(redDuring > red * 2, qPrintable(QStringLiteral("%1 of %2").arg(redDuring).arg(red)));
        }
        QVERIFY(during != before);
        // A frame taken after Cancel must equal the first one pixel for pixel, so the undo has to
        // reach the view as well as the layer table.
        const QImage after = picture.frame();
        QVERIFY2(after == before, "Cancel undid the change in the drawing but not in the view");
    }

    void addFillsTheGap()
    {
        OdDbDatabasePtr db = fixture();
        // Layer1 and Layer3 leave Layer2 free, which makes six layers: 0, Walls, Doors, Text,
        // Layer1 and Layer3.
        addLayer(db, OD_T("Layer1"));
        addLayer(db, OD_T("Layer3"));
        QStringList rows;
        QString total;
        runManager(db, [&](OdaLayerPropManagerDlg* manager) {
            // The assertions expect this command to add exactly one layer, named Layer2, as the
            // last row.
            manager->handleCommand(1054);
            rows = rowNames(manager->layerList());
            total = manager->totalText();
        }, QStringLiteral("确定"));
        QCOMPARE(rows.last(), QStringLiteral("Layer2"));
        // Six existing layers plus the new one give 7.
        QCOMPARE(total, QStringLiteral("7 Total layers"));
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
        // Because the manager closed with 确定, the new layer stays in the table.
        QVERIFY(layers->has(OdString(OD_T("Layer2"))));
    }

    // Toggles, a new layer, a new current layer and a colour chosen: Cancel puts the
    // layer table back exactly.
    void cancelRestoresEverything()
    {
        OdDbDatabasePtr db = fixture();
        const QStringList before = dumpLayers(db);
        QStringList during;
        const int result = runManager(db, [&](OdaLayerPropManagerDlg* manager) {
            QTreeWidget* list = manager->layerList();
            const int walls = rowOf(list, QStringLiteral("Walls"));
            list->setCurrentItem(list->topLevelItem(walls));
            // These clicks make Walls frozen, locked and not plotted, as the pattern checked below
            // shows.
            manager->clickCell(walls, OdaLayerPropManagerDlg::FreezeColumn);
            manager->clickCell(walls, OdaLayerPropManagerDlg::LockColumn);
            manager->clickCell(walls, OdaLayerPropManagerDlg::PlotColumn);
            // Adds one layer, which is why the dump taken during the run has one line more than
            // before.
            manager->OnNewLayer();
            // The check below expects Walls, the list's current row, to become the current layer.
            manager->OnSetCurrent();
            whenModal([](QWidget* colour) {
                auto* list = colour->findChild<QListWidget*>();
                // Row 41 is colour 42, following the same row-plus-one mapping as the colour
                // dialog.
                list->setCurrentRow(41);
                button(colour, QStringLiteral("确定"))->click();
            }, manager);
            manager->clickCell(walls, OdaLayerPropManagerDlg::ColorColumn);
            during = dumpLayers(db);
        }, QStringLiteral("取消"));
        QCOMPARE(result, int(Frame::FrameDialog::ResultCancel));
        QVERIFY(during.contains(QStringLiteral("current Walls")));
        QVERIFY2(during.filter(QStringLiteral("Walls off0 frozen1 locked1 plot0 colour42")).size() == 1,
                 qPrintable(during.join('\n')));
        QCOMPARE(during.size(), before.size() + 1);
        // After 取消 the dump matches the original again: the new layer is gone and the flags,
        // colour and current layer are back.
        QCOMPARE(dumpLayers(db), before);
    }

    void filters()
    {
        OdDbDatabasePtr db = fixture();
        OdLyLayerFilterManagerPtr manager = odlyGetLayerFilterManager(db);
        OdLyLayerFilterPtr root;
        OdLyLayerFilterPtr current;
        QCOMPARE(manager->getFilters(root, current), eOk);
        // Builds a group filter named Building holding Walls and Doors. It is nested under the
        // root, and the root is stored as the current filter.
        OdSmartPtr<OdLyLayerGroup> group = OdLyLayerGroup::createObject();
        group->setName(OD_T("Building"));
        OdDbLayerTablePtr layers = db->getLayerTableId().safeOpenObject();
        group->addLayerId(layers->getAt(OD_T("Walls")));
        group->addLayerId(layers->getAt(OD_T("Doors")));
        layers.release();
        root->addNested(group);
        QCOMPARE(manager->setFilters(root, root), eOk);

        // The recorder answers message boxes in queue order: No to the first delete prompt, then
        // Yes to the second.
        Frame::MessageBoxRecorder boxes;
        boxes.queueAnswer(Frame::AnswerNo);
        boxes.queueAnswer(Frame::AnswerYes);
        QStringList listed;
        int treeBefore = 0;
        int afterNo = 0;
        int afterYes = 0;
        runManager(db, [&](OdaLayerPropManagerDlg* dialog) {
            QTreeWidget* tree = dialog->filterTree();
            QTreeWidgetItem* top = tree->topLevelItem(0);
            QVERIFY(top && top->childCount() == 1);
            treeBefore = top->childCount();
            QCOMPARE(top->child(0)->text(0), QStringLiteral("Building"));
            // Clicking the filter lists only its member layers, in the order they were added.
            dialog->clickFilter(top->child(0));
            listed = rowNames(dialog->layerList());
            tree->setCurrentItem(top->child(0));
            // The first delete is declined, so the filter remains; the second is accepted and
            // removes it.
            dialog->deleteSelectedFilter();
            afterNo = top->childCount();
            dialog->deleteSelectedFilter();
            afterYes = top->childCount();
        }, QStringLiteral("确定"));
        QCOMPARE(listed, (QStringList{QStringLiteral("Walls"), QStringLiteral("Doors")}));
        QCOMPARE(int(boxes.boxes().size()), 2);
        QCOMPARE(boxes.boxes()[0].text, QStringLiteral("Delete this filter?"));
        QCOMPARE(boxes.boxes()[0].buttons, Frame::MessageButtons::YesNo);
        QCOMPARE(treeBefore, 1);
        QCOMPARE(afterNo, 1);
        QCOMPARE(afterYes, 0);
        OdLyLayerFilterPtr stored;
        // Closing with 确定 stores the deletion in the drawing, so the root has no nested filters
        // left.
        QCOMPARE(manager->getFilters(stored, current), eOk);
        QCOMPARE(int(stored->getNestedFilters().size()), 0);
    }

    void minimumSize()
    {
        OdDbDatabasePtr db = fixture();
        QSize initial;
        QSize smallest;
        runManager(db, [&](OdaLayerPropManagerDlg* manager) {
            initial = manager->size();
            // The dialog cannot shrink below the size it opened at, so the 100×100 request leaves
            // the size unchanged.
            manager->resize(100, 100);
            smallest = manager->size();
        }, QStringLiteral("取消"));
        QCOMPARE(smallest, initial);
    }

    void lineweightText_data()
    {
        QTest::addColumn<bool>("isIndex");
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("text");
        // Index rows are list positions: 0 reads 0.00 mm, 23 reads 2.11 mm, 24 Layer, 30 Block and
        // 31 Default. Value rows map -1, -2 and -3 to Layer, Block and Default, and 35 reads 0.35
        // mm.
        QTest::newRow("index 0") << true << 0 << "0.00 mm";
        QTest::newRow("index 23") << true << 23 << "2.11 mm";
        QTest::newRow("index 24") << true << 24 << "Layer";
        QTest::newRow("index 30") << true << 30 << "Block";
        QTest::newRow("index 31") << true << 31 << "Default";
        QTest::newRow("value -3") << false << -3 << "Default";
        QTest::newRow("value -2") << false << -2 << "Block";
        QTest::newRow("value -1") << false << -1 << "Layer";
        QTest::newRow("value 35") << false << 35 << "0.35 mm";
    }

    void lineweightText()
    {
        QFETCH(bool, isIndex);
        QFETCH(int, input);
        QFETCH(QString, text);
        // Index rows go through lineweightFromIndex first, so both forms are checked against the
        // same text function.
        const int value = isIndex ? LayerText::lineweightFromIndex(input) : input;
        QCOMPARE(LayerText::LineweightText(value), text);
    }

    void transparency()
    {
        // Alpha 255 reads 0 and alpha 0 reads 100, while 127 reads 50. Position 5 gives alpha 128,
        // which also reads 50, so the position-to-alpha-to-text round trip holds.
        QCOMPARE(LayerText::transparencyText(255), QStringLiteral("0"));
        QCOMPARE(LayerText::transparencyText(127), QStringLiteral("50"));
        QCOMPARE(LayerText::transparencyText(0), QStringLiteral("100"));
        QCOMPARE(LayerText::alphaFromPosition(5), 128);
        QCOMPARE(LayerText::transparencyText(LayerText::alphaFromPosition(5)), QStringLiteral("50"));
        QCOMPARE(LayerText::alphaFromPosition(0), 255);
    }

    void propertyDialogs()
    {
        OdaLayerPropertiesLineWeightDlg weight(35);
        // Gives 25 rows with Default first; the row for 0.35 mm is preselected from the value
        // passed in.
        QCOMPARE(weight.list()->count(), 25);
        QCOMPARE(weight.list()->item(0)->text(), QStringLiteral("Default"));
        QCOMPARE(weight.list()->currentItem()->text(), QStringLiteral("0.35 mm"));
        QCOMPARE(weight.findChild<QLabel*>(QStringLiteral("static1058"))->text(), QStringLiteral("Original : 0.35 mm"));
        whenModal([](QWidget* modal) {
            screenshot(modal, QStringLiteral("layer-lineweight"));
            modal->findChild<QListWidget*>()->setCurrentRow(0);
            button(modal, QStringLiteral("确定"))->click();
        });
        QCOMPARE(weight.runModal(), int(Frame::FrameDialog::ResultOk));
        // Row 0 is Default, which comes back as the value -3.
        QCOMPARE(weight.result(), -3);

        OdaLayerPropColorDlg colour(5);
        // Gives 255 rows, with colour n at row n-1: Color_5 is preselected, and row 254 returns
        // 255.
        QCOMPARE(colour.list()->count(), 255);
        QCOMPARE(colour.list()->currentItem()->text(), QStringLiteral("Color_5"));
        whenModal([](QWidget* modal) {
            screenshot(modal, QStringLiteral("layer-colour"));
            modal->findChild<QListWidget*>()->setCurrentRow(254);
            button(modal, QStringLiteral("确定"))->click();
        });
        QCOMPARE(colour.runModal(), int(Frame::FrameDialog::ResultOk));
        QCOMPARE(colour.result(), 255);

        OdaLayerPropTransparencyDlg transparency(3);
        QCOMPARE(transparency.windowTitle(), QStringLiteral("Layer Transparency"));
        QCOMPARE(transparency.list()->count(), 10);
        // Built with 3, the dialog preselects "30" among ten rows. Cancel leaves the result at the
        // initial 3.
        QCOMPARE(transparency.list()->currentItem()->text(), QStringLiteral("30"));
        whenModal([](QWidget* modal) {
            screenshot(modal, QStringLiteral("layer-transparency"));
            button(modal, QStringLiteral("取消"))->click();
        });
        QCOMPARE(transparency.runModal(), int(Frame::FrameDialog::ResultCancel));
        QCOMPARE(transparency.result(), 3);

        OdDbDatabasePtr db = fixture();
        OdDbLinetypeTablePtr linetypes = db->getLinetypeTableId().safeOpenObject();
        const OdDbObjectId continuous = linetypes->getAt(OD_T("Continuous"));
        linetypes.release();
        // Passing true hides BYBLOCK and BYLAYER; passing false shows exactly those two rows more.
        OdaLayerPropLineTypeDlg hidden(continuous, db, true);
        QStringList names;
        for (int i = 0; i < hidden.list()->topLevelItemCount(); ++i)
            names << hidden.list()->topLevelItem(i)->text(0).toUpper();
        QVERIFY(!names.contains(QStringLiteral("BYBLOCK")) && !names.contains(QStringLiteral("BYLAYER")));
        QCOMPARE(hidden.list()->currentItem()->text(0).toUpper(), QStringLiteral("CONTINUOUS"));
        whenModal([](QWidget* modal) {
            screenshot(modal, QStringLiteral("layer-linetype"));
            button(modal, QStringLiteral("确定"))->click();
        });
        QCOMPARE(hidden.runModal(), int(Frame::FrameDialog::ResultOk));
        // OK with no new choice returns the id the dialog started with.
        QCOMPARE(hidden.result(), continuous);
        OdaLayerPropLineTypeDlg all(continuous, db, false);
        QCOMPARE(all.list()->topLevelItemCount(), names.size() + 2);
    }

    void saveLinetypes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OdDbDatabasePtr db = fixture();
        {
            OdDbLinetypeTablePtr linetypes = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
            // Adds two patterned linetypes to the drawing's default ones.
            for (const char* name : {"DASHED", "CENTER"}) {
                OdDbLinetypeTableRecordPtr dashed = OdDbLinetypeTableRecord::createObject();
                dashed->setName(OdString(QString::fromLatin1(name)));
                dashed->setComments(OD_T("__ __"));
                dashed->setNumDashes(2);
                dashed->setDashLengthAt(0, 0.5);
                dashed->setDashLengthAt(1, -0.25);
                dashed->setPatternLength(0.75);
                linetypes->add(dashed);
            }
        }
        OdaLayerPropLineTypeDlg dialog(OdDbObjectId(), db, false);
        // Asked to save to x.txt, the dialog writes x.lin instead, and no x.txt exists afterwards.
        QVERIFY(dialog.saveTo(dir.filePath(QStringLiteral("x.txt"))));
        QFile file(dir.filePath(QStringLiteral("x.lin")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        OdDbLinetypeTablePtr linetypes = db->getLinetypeTableId().safeOpenObject();
        for (OdDbSymbolTableIteratorPtr it = linetypes->newIterator(); !it->done(); it->step()) {
            const QString name = it->getRecord()->getName().toQString();
            // The three without a pattern have no definition to write.
            if (QStringList{"BYBLOCK", "BYLAYER", "CONTINUOUS"}.contains(name.toUpper()))
                continue;
            // Each patterned linetype must appear as "*NAME", compared case-insensitively.
            QVERIFY2(text.contains(QLatin1Char('*') + name, Qt::CaseInsensitive), qPrintable(name + '\n' + text));
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.txt"))));
    }
};

TRV_TEST_MAIN(TestViewerLayers)
#include "tst_viewerlayers.moc"
