// The property grid and its editors on a 300 × 400 grid, and the markup pane on the
// markups of a document that records what the grid asks of it. Offscreen.

#include "Markup.h"
#include "PropertiesWnd.h"
#include "PropertyGrid.h"
#include "PropertyGridEditors.h"
#include "SketvonDoc.h"
#include "TestMain.h"
#include "WaitUntil.h"
#include "dialogs/MessageBox.h"

#include <QBuffer>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using Frame::MessageBoxRecorder;

namespace {

// A document that records the grid's calls; a deletion takes the markup out of the list
// and refills the pane, as the real one does.
class RecordingDoc : public CSketvonDoc
{
public:
    // Records each request to show a markup, with its erase flag, instead of drawing anything.
    // clickPictureAndText checks that a picture click arrives here with the flag set, and
    // deleteCross checks that nothing arrives.
    void ShowMarkup(CMarkup* markup, bool erasePrevious) override { shown.push_back({markup, erasePrevious}); }
    // Removal goes by address, so of two markups with the same description only the one whose
    // cross was pressed leaves the list. By the time true is returned, the list and any attached
    // pane are already refilled, which is what lets deleteCross inspect the grid right after the
    // click.
    bool DeleteMarkup(CMarkup* markup) override
    {
        deleted.push_back(markup);
        GetMarkupList()->GetMarkups().remove_if([markup](const CMarkup& m) { return &m == markup; });
        // A pane is attached only in the pane tests; with a bare grid the list shrinks but nothing
        // is rebuilt.
        if (pane)
            pane->UpdateMarkupList(GetMarkupList());
        return true;
    }
    // Appends a markup with fixed creator and time strings, so every section the pane builds from
    // it carries the same name and date values that paneSections compares. rev feeds the version
    // badge of the picture (3 draws "v3" in picture()), and screenshot holds the image bytes drawn
    // in the picture cell.
    CMarkup& add(const std::string& description, int rev = 1, const std::vector<unsigned char>& screenshot = {})
    {
        CMarkup& markup = GetMarkupList()->GetMarkups().emplace_back(this);
        // The id is "m" plus the list size after the append: the first markup gets "m1", the
        // second "m2".
        markup.markupId = "m" + std::to_string(GetMarkupList()->GetMarkups().size());
        markup.description = description;
        markup.creatorName = "张工";
        markup.createTime = "2026-12-1 9:30:0";
        markup.rev = rev;
        markup.screenshot = screenshot;
        return markup;
    }

    // One entry per ShowMarkup call, in call order.
    std::vector<std::pair<CMarkup*, bool>> shown;
    std::vector<CMarkup*> deleted;
    // Set by tests that want a deletion to refill the pane as the application would; left null
    // otherwise.
    CPropertiesWnd* pane = nullptr;
};

// Encodes a solid image as PNG bytes, the form the markup screenshot field holds. picture() uses a
// red 300 × 200 one, so every sampled point of the cell must read pure red.
std::vector<unsigned char> pngOf(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes into bytes, so the encoded file ends up in memory without touching the
    // disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// A picture of a few markups of the pane: a red and a blue drawing.
std::vector<unsigned char> screenshotPng(const QColor& colour)
{
    // Black vertical lines at x = 20, 80, 140, 200 and 260 give the picture a pattern that shows
    // how it was scaled in the saved images. The coloured rectangle tells the two markups of
    // panePictures apart.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    for (int x = 20; x < 300; x += 60)
        painter.drawLine(x, 20, x, 180);
    painter.setPen(QPen(colour, 4));
    painter.drawRect(80, 60, 120, 70);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// Builds a mouse event at a local point and delivers it synchronously, so the grid has handled it
// when send returns. The event's own button is none for a move and left otherwise. buttons is the
// state held during the event, which is how a drag (left held) differs from a hover (nothing held)
// in dividerDrag.
void send(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press holding the left button followed by a release holding none, both at the same point.
void click(QWidget* widget, const QPoint& pos)
{
    send(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, pos);
}

// Follows Qt's order for a double click: press, release, double-click event, release. The grid
// therefore sees a first click before the double click, which the sign-box and combo tests depend
// on.
void doubleClick(QWidget* widget, const QPoint& pos)
{
    click(widget, pos);
    send(widget, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    send(widget, QEvent::MouseButtonRelease, pos);
}

// Sends a vertical wheel turn of delta eighths of a degree at (50, 50) with no pixel delta, so
// only the angle can drive scrolling. 120 is one notch, and a negative value scrolls down.
void wheel(QWidget* widget, int delta)
{
    const QPoint pos(50, 50);
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Runs fn once the next modal widget is up.
void whenModal(std::function<void(QWidget*)> fn)
{
    // The zero-delay timer is queued before the test makes the call that opens a dialog; that call
    // blocks in the dialog's own event loop, where the timer then fires. waitUntil polls until a
    // modal widget exists, and fn runs while the dialog is open, so fn has to close it for the
    // blocked call to return.
    QTimer::singleShot(0, qApp, [fn] {
        QWidget* modal = nullptr;
        TrvTest::waitUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        fn(modal);
    });
}

QImage grabOf(QWidget* widget)
{
    // Renders the widget itself rather than the screen and drops alpha, so pixels compare equal to
    // opaque palette colours as QRgb values.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The window with a popup editor where it stands on the screen.
QImage withPopup(QWidget* window, QWidget* popup)
{
    // A popup editor is its own top-level window, so a grab of the window lacks it. This pastes
    // the popup's grab at its screen position mapped into window coordinates.
    const QImage base = grabOf(window);
    const QImage shot = grabOf(popup);
    const QPoint at = window->mapFromGlobal(popup->geometry().topLeft());
    // The output grows to cover both images: a list opening below a 400 px window makes it taller.
    // A popup left of or above the window gives a negative corner, which the -all.topLeft()
    // offsets shift back into view. Dark grey fills what neither covers.
    const QRect all = QRect(QPoint(0, 0), base.size()).united(QRect(at, shot.size()));
    QImage out(all.size(), QImage::Format_RGB32);
    out.fill(Qt::darkGray);
    QPainter painter(&out);
    painter.drawImage(-all.topLeft(), base);
    painter.drawImage(at - all.topLeft(), shot);
    return out;
}

// Compares every pixel of area, both edges included, against one colour and stops at the first
// that differs; area has to lie inside the image.
bool allOf(const QImage& image, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != colour)
                return false;
    return true;
}

// A window holding a grid of 300 × 400, active so that focus moves as a user's would.
struct GridWindow
{
    // The grid covers the whole window, so grid coordinates equal window coordinates. Activating
    // the window lets editors take focus as they would for a user; tests that open editors also
    // wait for it through active().
    GridWindow(const QSize& size = QSize(300, 400))
    {
        window.resize(size);
        grid = new CPropertyGrid;
        grid->Create(QRect(QPoint(0, 0), size), &window, 2);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Waits until the window system reports the window active and returns false if it never does;
    // callers wrap it in QVERIFY.
    bool active() { return QTest::qWaitForWindowActive(&window); }
    // Adds an expanded section, under the default title unless another is given, and returns the
    // section id the grid hands back.
    int section(const QString& title = QStringLiteral("门窗"), bool collapsed = false)
    {
        return grid->AddSection(title, collapsed);
    }
    // Runs a layout pass first, since rects are only current after one. Indexes sections by
    // position, not by id.
    const CPropertyGrid::GridSection& at(int index)
    {
        grid->updateLayout();
        return grid->sections().at(std::size_t(index));
    }
    // Looks an item up by id after a layout pass, so its name and value rects match what a click
    // would hit.
    const CPropertyGrid::GridItem& item(int id)
    {
        grid->updateLayout();
        return *grid->FindItem(id);
    }

    QWidget window;
    CPropertyGrid* grid = nullptr;
};

QString picturesDir()
{
    // The folder is fixed at build time. The pictures saved there are for a person to look at; no
    // test compares them.
    return QStringLiteral(MARKUP_PANE_PICTURES_DIR);
}

} // namespace

class TestPropertyGrid : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates the pictures folder when missing, then saves; a failed save is reported as a failure
    // of the running test.
    void savePicture(const QImage& image, const QString& name)
    {
        QDir().mkpath(picturesDir());
        QVERIFY(image.save(picturesDir() + QLatin1Char('/') + name));
    }

    // An editable item focused by a click on its name; the editor opens from its value.
    static void focusItem(GridWindow& w, int id) { click(w.grid, w.item(id).nameRect.center()); }

private slots:
    void initTestCase()
    {
        // The file-dialog cases write into this temporary folder, so a folder that could not be
        // made stops the run at the start.
        QVERIFY(m_dir.isValid());
    }

    void emptyGrid()
    {
        // The document stays detached; with no sections the grid must paint nothing but its base
        // colour over all 300 × 400 px, and show no scroll bar.
        GridWindow w;
        RecordingDoc document;
        w.grid->RecalcLayout();
        const QRgb back = w.grid->palette().color(QPalette::Base).rgb();
        QVERIFY(allOf(grabOf(w.grid), QRect(0, 0, 300, 400), back));
        QVERIFY(!w.grid->scrollBar() || !w.grid->scrollBar()->isVisible());
        for (const QPoint p : {QPoint(8, 10), QPoint(60, 10), QPoint(290, 10), QPoint(150, 200)})
            click(w.grid, p);
        // The clicks hit the sign area, the gutter, the right edge and the middle; with no rows
        // none of them may focus anything or open an editor.
        QCOMPARE(w.grid->focusedSection(), -1);
        QCOMPARE(w.grid->focusedItem(), -1);
        // A fresh 300 px grid starts its gutter at 60 px, the lower bound W/5 that dividerDrag
        // also reaches.
        QCOMPARE(w.grid->GetGutterWidth(), 60);
        QVERIFY(!w.grid->editor());
    }

    // A content height equal to the client height shows the bar: the range equals the page.
    void scrollBarAtTheClientHeight()
    {
        GridWindow w;
        // One header and two items make three rows, so the content is 3 × rh high.
        const int rh = w.grid->rowHeight();
        const int section = w.section();
        w.grid->AddStringItem(section, QStringLiteral("a"), QStringLiteral("1"), false, false);
        w.grid->AddStringItem(section, QStringLiteral("b"), QStringLiteral("2"), false, true);
        // One pixel more than the content: everything fits and the bar stays hidden.
        w.grid->resize(300, 3 * rh + 1);
        QVERIFY(!w.grid->isScrollBarShown());
        // At exactly the content height the bar shows although nothing is hidden. Its page is 3 ×
        // rh and its maximum 0, since maximum plus page equals the content height.
        w.grid->resize(300, 3 * rh);
        QVERIFY(w.grid->isScrollBarShown());
        QScrollBar* bar = w.grid->scrollBar();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->pageStep(), 3 * rh);
        QCOMPARE(bar->maximum() + bar->pageStep(), 3 * rh);
        // The bar stands at the grid's right edge over its full height.
        QCOMPARE(bar->geometry(), QRect(300 - bar->width(), 0, bar->width(), 3 * rh));
    }

    void wheel_data()
    {
        // delta is the angle sent; rows is how many row heights the view should then be scrolled
        // from the top.
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("rows");
        // Half a notch scrolls nothing, and each whole notch of 120 scrolls three rows, so -240
        // gives 6 × rh.
        QTest::newRow("less than a notch") << -60 << 0;
        QTest::newRow("one notch") << -120 << 3;
        QTest::newRow("two notches") << -240 << 6;
    }

    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(int, rows);
        GridWindow w;
        // Forty header rows are far more than 400 px hold, leaving room to scroll six rows down.
        for (int i = 0; i < 40; ++i)
            w.section(QString::number(i));
        w.grid->RecalcLayout();
        ::wheel(w.grid, delta);
        // The scroll value is in pixels and comes out a whole number of rows.
        QCOMPARE(w.grid->scrollBar()->value(), rows * w.grid->rowHeight());
        // Back up never goes past the top.
        ::wheel(w.grid, 240);
        // Two notches up from at most six rows down would reach -6 rows; the value stops at the
        // top, 0.
        QCOMPARE(w.grid->scrollBar()->value(), 0);
    }

    // A press 2 px from the gutter drags it, even on a header; it stays in [W/5, 4W/5].
    void dividerDrag()
    {
        GridWindow w;
        w.section();
        w.grid->RecalcLayout();
        const int y = w.grid->rowHeight() / 2;
        // x = 62 lies 2 px right of the 60 px gutter, inside the grab zone. y is the middle of the
        // section header, which would otherwise take the press.
        send(w.grid, QEvent::MouseButtonPress, QPoint(62, y), Qt::LeftButton);
        // The width moves by the mouse's travel and then clamps: 60 + 1938 passes 4 × 300 / 5 =
        // 240, so the width stops at 240.
        send(w.grid, QEvent::MouseMove, QPoint(2000, y), Qt::LeftButton);
        QCOMPARE(w.grid->GetGutterWidth(), 240);
        // This move travels -2500 from the last point; 240 - 2500 clamps to the lower bound, 300 /
        // 5 = 60.
        send(w.grid, QEvent::MouseMove, QPoint(-500, y), Qt::LeftButton);
        QCOMPARE(w.grid->GetGutterWidth(), 60);
        // Travel is counted from the last mouse position and added to the clamped width. Going
        // from -500 to -450 adds 50 to 60, giving 110, although the mouse stays far left of the
        // grid.
        send(w.grid, QEvent::MouseMove, QPoint(-450, y), Qt::LeftButton);
        QCOMPARE(w.grid->GetGutterWidth(), 110);
        send(w.grid, QEvent::MouseButtonRelease, QPoint(-450, y));
        // The header was not clicked as such.
        QCOMPARE(w.grid->focusedSection(), -1);
        // After the release a move with no button held is only a hover and leaves the width alone.
        send(w.grid, QEvent::MouseMove, QPoint(2000, y));
        QCOMPARE(w.grid->GetGutterWidth(), 110);
    }

    // The press toggles the section, the double click toggles it back.
    void doubleClickOnTheSignBox()
    {
        GridWindow w;
        const int section = w.section();
        w.grid->AddStringItem(section, QStringLiteral("提交人"), QStringLiteral("张工"), false, true);
        // The sign box sits at the header's left; its centre is read after a layout pass.
        const QPoint sign = w.at(0).signRect.center();
        // One click on the sign both collapses the section and focuses its header.
        click(w.grid, sign);
        QVERIFY(w.grid->FindSection(section)->collapsed);
        QCOMPARE(w.grid->focusedSection(), section);
        // Only the double-click event and its release, with no new press: the double click alone
        // toggles the section back to expanded.
        send(w.grid, QEvent::MouseButtonDblClick, sign, Qt::LeftButton);
        send(w.grid, QEvent::MouseButtonRelease, sign);
        QVERIFY(!w.grid->FindSection(section)->collapsed);
        // A full double click on the title ends with exactly one toggle: the section is collapsed
        // again.
        doubleClick(w.grid, w.at(0).titleRect.center());
        QVERIFY(w.grid->FindSection(section)->collapsed);
    }

    void clickPictureAndText()
    {
        GridWindow w;
        RecordingDoc document;
        CMarkup& markup = document.add("外墙");
        // Linking the section to the markup lets the grid name that markup when its picture is
        // clicked; -1 appends the section at the end.
        const int section = w.grid->AddSection(QStringLiteral("外墙"), false, -1, &markup);
        const int name = w.grid->AddStringItem(section, QStringLiteral("提交人"), QStringLiteral("张工"), false, false);
        // The picture item has an empty name, so its row shows only the drawing.
        w.grid->AddMarkupPictureItem(section, QString(), &markup, false, false, true);
        click(w.grid, w.at(0).titleRect.center());
        QCOMPARE(w.grid->focusedSection(), section);

        const CPropertyGrid::GridItem& picture = w.at(0).items.back();
        // A click on the picture asks the document to show its markup with erasePrevious set. It
        // also clears the focus of both section and item.
        click(w.grid, picture.valueRect.center());
        QCOMPARE(document.shown.size(), std::size_t(1));
        QCOMPARE(document.shown.front().first, &markup);
        QVERIFY(document.shown.front().second);
        QCOMPARE(w.grid->focusedSection(), -1);
        QCOMPARE(w.grid->focusedItem(), -1);

        // A value click on a non-editable string focuses the row but opens no editor and shows no
        // markup.
        click(w.grid, w.item(name).valueRect.center());
        QCOMPARE(w.grid->focusedItem(), name);
        QVERIFY(!w.grid->editor());
        QCOMPARE(document.shown.size(), std::size_t(1));
        // Its name cell is highlighted though nothing can be edited.
        const QImage image = grabOf(w.grid);
        const QRect row = w.item(name).nameRect;
        // x = 22 lies inside the 60 px name cell and 2 px below the row's top; that pixel must be
        // the highlight colour.
        QCOMPARE(image.pixel(22, row.top() + 2), w.grid->palette().color(QPalette::Highlight).rgb());
        // A non-editable row gets no "..." button, so its rect is invalid.
        QVERIFY(!w.grid->buttonRect().isValid());
    }

    void deleteCross_data()
    {
        // answer is the reply queued for the confirmation box; deletes is how many markups the
        // document should then have deleted.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("deletes");
        QTest::newRow("No") << int(Frame::AnswerNo) << 0;
        QTest::newRow("Yes") << int(Frame::AnswerYes) << 1;
    }

    // A Yes refills the grid inside the click: nothing of the old rows is touched after.
    void deleteCross()
    {
        QFETCH(int, answer);
        QFETCH(int, deletes);
        RecordingDoc document;
        document.add("外墙 标注");
        document.add("门窗");
        CPropertiesWnd pane;
        document.pane = &pane;
        pane.resize(300, 400);
        pane.show();
        // Builds one section per markup; the first is the one whose cross gets clicked.
        pane.UpdateMarkupList(document.GetMarkupList());
        CPropertyGrid* grid = pane.grid();
        grid->updateLayout();
        // The cross of the first section, read after a layout pass.
        const QPoint cross = grid->sections().front().deleteRect.center();
        // Records message boxes instead of showing them and answers from the queue, so the click
        // returns without a modal loop.
        MessageBoxRecorder boxes;
        boxes.queueAnswer(answer);
        click(grid, cross);
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
        // The prompt is a fixed prefix followed by the markup's description, asked with Yes and
        // No.
        QCOMPARE(boxes.boxes().front().text, QStringLiteral("是否删除批注:外墙 标注"));
        QCOMPARE(boxes.boxes().front().buttons, Frame::MessageButtons::YesNo);
        QCOMPARE(int(document.deleted.size()), deletes);
        // On Yes the click returns with the grid already rebuilt from the shorter list. Only the
        // second markup's section is left, and it is now first.
        QCOMPARE(int(grid->sections().size()), 2 - deletes);
        QCOMPARE(grid->sections().front().title, deletes ? QStringLiteral("门窗") : QStringLiteral("外墙 标注"));
        // Deleting never asks the document to show a markup.
        QVERIFY(document.shown.empty());
    }

    void itemIds()
    {
        GridWindow w;
        // Section ids follow one another: the second is first + 1.
        const int first = w.section();
        const int second = w.section(QStringLiteral("二"));
        QCOMPARE(second, first + 1);
        // Item ids are counted over the whole grid, not per section, starting at 0.
        QCOMPARE(w.grid->AddStringItem(first, QStringLiteral("名"), QString()), 0);
        // A name already used in the same section is refused with -1, and so is an unknown section
        // id.
        QCOMPARE(w.grid->AddStringItem(first, QStringLiteral("名"), QStringLiteral("x")), -1);
        QCOMPARE(w.grid->AddStringItem(99, QStringLiteral("别"), QString()), -1);
        // The next accepted item gets 1, so the refused ones consumed no id.
        QCOMPARE(w.grid->AddStringItem(first, QStringLiteral("别"), QString()), 1);
        // Names count per section and by letter case.
        QCOMPARE(w.grid->AddStringItem(second, QStringLiteral("名"), QString()), 2);
        QCOMPARE(w.grid->AddStringItem(first, QStringLiteral("Name"), QString()), 3);
        QCOMPARE(w.grid->AddStringItem(first, QStringLiteral("name"), QString()), 4);
        // Inserted before a given section.
        QCOMPARE(w.grid->AddSection(QStringLiteral("前"), false, second), 2);
        QCOMPARE(w.grid->sections().at(1).title, QStringLiteral("前"));
    }

    // The focus ids outlive RemoveAll: the same refill focuses the same row.
    void refillKeepsTheFocusedId()
    {
        RecordingDoc document;
        document.add("外墙");
        document.add("门窗");
        CPropertiesWnd pane;
        pane.resize(300, 400);
        pane.show();
        pane.UpdateMarkupList(document.GetMarkupList());
        CPropertyGrid* grid = pane.grid();
        grid->updateLayout();
        // The second markup's section, item 1, which paneSections shows to be the date row.
        const CPropertyGrid::GridItem& date = grid->sections().at(1).items.at(1);
        const int id = date.id;
        // Clicking its value focuses it without editing, since pane items are not editable.
        click(grid, date.valueRect.center());
        QCOMPARE(grid->focusedItem(), id);
        // A refill rebuilds every row, and the ids come out in the same order, so the stored focus
        // id lands on the same row again. The date reference points into the old rows and is not
        // used after this.
        pane.UpdateMarkupList(document.GetMarkupList());
        QCOMPARE(grid->focusedItem(), id);
        QCOMPARE(grid->FindItem(id)->name, QStringLiteral("提交日期"));
        const QImage image = grabOf(grid);
        // The refilled row has the highlight in its name cell, as before the refill.
        QCOMPARE(image.pixel(22, grid->FindItem(id)->nameRect.top() + 2),
                 grid->palette().color(QPalette::Highlight).rgb());
    }

    void keys()
    {
        GridWindow w;
        const int rh = w.grid->rowHeight();
        // Three sections of ten items give 33 rows, with item ids 0 to 29 in row order.
        for (int i = 0; i < 3; ++i) {
            const int section = w.section(QString::number(i));
            for (int j = 0; j < 10; ++j)
                w.grid->AddStringItem(section, QString::number(j), QString(), false, false);
        }
        w.grid->RecalcLayout();
        QVERIFY(w.grid->isScrollBarShown());
        // Up with nothing focused moves nothing.
        QTest::keyClick(w.grid, Qt::Key_Up);
        QCOMPARE(w.grid->focusedSection(), -1);
        QCOMPARE(w.grid->focusedItem(), -1);
        // With nothing focused, Down goes to the first header.
        QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(w.grid->focusedSection(), 0);

        // Down to the row below the window: the smallest scroll shows it whole.
        const int visibleRows = 400 / rh;
        // visibleRows whole rows fit in 400 px. After that many more Downs the focus is on row
        // visibleRows, whose bottom is (visibleRows + 1) × rh, and the grid scrolls just enough to
        // show it. With rh = 20, 20 rows fit, row 20 ends at 420, and the value is 20.
        for (int i = 0; i < visibleRows; ++i)
            QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(w.grid->scrollBar()->value(), (visibleRows + 1) * rh - 400);
        // Going back up the same number of rows returns to the first header, and the view scrolls
        // back to 0 to show it.
        for (int i = 0; i < visibleRows; ++i)
            QTest::keyClick(w.grid, Qt::Key_Up);
        QCOMPARE(w.grid->focusedSection(), 0);
        QCOMPARE(w.grid->scrollBar()->value(), 0);

        // Left collapses the focused section, Right expands it, '/' and '*' all of them.
        QTest::keyClick(w.grid, Qt::Key_Left);
        QVERIFY(w.grid->FindSection(0)->collapsed);
        QTest::keyClick(w.grid, Qt::Key_Right);
        QVERIFY(!w.grid->FindSection(0)->collapsed);
        // '/' collapses every section, '+' and '-' expand or collapse just the focused one, and
        // '*' expands them all.
        QTest::keyClick(w.grid, '/');
        for (const CPropertyGrid::GridSection& section : w.grid->sections())
            QVERIFY(section.collapsed);
        QTest::keyClick(w.grid, '+');
        QVERIFY(!w.grid->FindSection(0)->collapsed);
        QTest::keyClick(w.grid, '-');
        QVERIFY(w.grid->FindSection(0)->collapsed);
        QTest::keyClick(w.grid, '*');
        for (const CPropertyGrid::GridSection& section : w.grid->sections())
            QVERIFY(!section.collapsed);

        // Up from the first header goes to the last row; Down there wraps to the first header.
        QTest::keyClick(w.grid, Qt::Key_Up);
        // Up from the first header wraps to the last row, item 29 in the third section, with the
        // view scrolled to its end.
        QCOMPARE(w.grid->focusedItem(), 29);
        QCOMPARE(w.grid->scrollBar()->value(), w.grid->scrollBar()->maximum());
        // Down from the last row wraps to the first header and scrolls back to the top.
        QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(w.grid->focusedSection(), 0);
        QCOMPARE(w.grid->focusedItem(), -1);
        QCOMPARE(w.grid->scrollBar()->value(), 0);
        // The items of a collapsed section are skipped.
        w.grid->ExpandSection(1, false);
        // With the second section collapsed, ten Downs from the first header walk items 0 to 9.
        // The next Down reaches the second header, and the one after skips its hidden items
        // straight to the third header.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(w.grid->focusedItem(), 9);
        QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(w.grid->focusedSection(), 1);
        QTest::keyClick(w.grid, Qt::Key_Down);
        QCOMPARE(w.grid->focusedSection(), 2);
    }

    // Long texts end in an ellipsis at their cell's end; the title runs under the cross.
    void longTexts()
    {
        const QString title = QStringLiteral("外墙保温层做法与节点详图不一致，请设计单位复核并补充说明");
        const QString value = QStringLiteral("结构专业负责人（建筑设计研究院第三分院）");
        // Each render builds a fresh window with one section holding one item, so two renders
        // differ only in the texts passed.
        const auto render = [](const QString& sectionTitle, const QString& itemValue) {
            GridWindow w;
            const int section = w.section(sectionTitle);
            w.grid->AddStringItem(section, QStringLiteral("提交人"), itemValue, false, true);
            return grabOf(w.grid);
        };
        GridWindow probe;
        const int w = 300;
        const QFontMetrics bold(probe.grid->boldFont());
        const QFontMetrics normal(probe.grid->normalFont());
        const int rh = probe.grid->rowHeight();
        // Both texts must overflow their cells or the comparison proves nothing. The title may use
        // w - 28 px, the value w - 60 - 8 px after the 60 px gutter.
        QVERIFY(bold.horizontalAdvance(title) > w - 28);
        QVERIFY(normal.horizontalAdvance(value) > w - 60 - 8);
        // Eliding by hand to those widths must give a picture identical to the grid's own, which
        // pins the widths the grid elides at.
        const QString shownTitle = bold.elidedText(title, Qt::ElideRight, w - 28);
        const QString shownValue = normal.elidedText(value, Qt::ElideRight, w - 60 - 8);
        QVERIFY(shownTitle.endsWith(QChar(0x2026)));
        const QImage full = render(title, value);
        QCOMPARE(full, render(shownTitle, shownValue));
        savePicture(full, QStringLiteral("grid-long-texts.png"));

        // A title that just fits is drawn whole, its end under the cross.
        QString fitting = QStringLiteral("外墙");
        // Grows the title by 'i' until it passes w - 28 - 8 px, so it ends within the last pixels
        // before the w - 28 limit. The check below holds only if one 'i' is narrower than 8 px.
        while (bold.horizontalAdvance(fitting) <= w - 28 - 8)
            fitting += QLatin1Char('i');
        QVERIFY(bold.horizontalAdvance(fitting) <= w - 28);
        // The last 11 px of the header row hold the delete cross. A header with this title must
        // paint there differently from an empty one, so the title is drawn whole and runs under
        // the cross.
        const QRect underCross(w - 11, 0, 11, rh);
        QVERIFY(render(fitting, QString()).copy(underCross) != render(QString(), QString()).copy(underCross));
    }

    void picture_data()
    {
        // kind selects no bytes, bytes that do not decode as PNG, or a real red PNG.
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("no bytes") << QByteArray("none");
        QTest::newRow("not PNG") << QByteArray("bytes");
        QTest::newRow("PNG 300 x 200") << QByteArray("png");
    }

    void picture()
    {
        QFETCH(QByteArray, kind);
        RecordingDoc document;
        std::vector<unsigned char> bytes;
        // Bytes that fail to decode must draw exactly like having no picture.
        if (kind == "bytes")
            bytes = {'B', 'M', 'n', 'o', 't', ' ', 'p', 'n', 'g'};
        else if (kind == "png")
            bytes = pngOf(QSize(300, 200), Qt::red);
        // rev 3 is what the badge shows.
        CMarkup& markup = document.add("外墙", 3, bytes);
        GridWindow w;
        const int section = w.grid->AddSection(QStringLiteral("外墙"), false, -1, &markup);
        w.grid->AddMarkupPictureItem(section, QString(), &markup, false, false, true);
        const QRect cell = w.at(0).items.front().valueRect;
        const int rh = w.grid->rowHeight();
        // The picture row starts below the header, covers the value column right of the 60 px
        // gutter, and is six rows high.
        QCOMPARE(cell, QRect(60, rh, 300 - 60, 6 * rh));
        const QImage image = grabOf(w.grid);
        const QRgb shade = w.grid->palette().color(QPalette::Button).rgb();
        // Without a decodable picture the cell stays in the base colour. With the red PNG every
        // sampled point must be pure red, so the picture fills the whole cell whatever its
        // proportions.
        const QRgb fill = kind == "png" ? qRgb(255, 0, 0) : w.grid->palette().color(QPalette::Base).rgb();
        const int left = cell.left();
        // bottom is one past the cell's last row, so the badge spans rows bottom - 23 to bottom -
        // 4 and columns left + 3 to left + 27. Points at left + 1 and left + 2, left + 28, and
        // bottom - 24 hug it from outside.
        const int bottom = cell.bottom() + 1;
        // The picture (or nothing) over the whole value cell, whatever its shape.
        // (The column of the gutter and the row of the header's line show under no picture.)
        for (const QPoint p : {QPoint(left + 1, cell.top() + 1), QPoint(cell.right(), cell.top() + 1),
                               cell.bottomRight(), QPoint(left + 1, bottom - 24), QPoint(left + 2, bottom - 10),
                               QPoint(left + 28, bottom - 10), cell.center()})
            QCOMPARE(image.pixel(p), fill);
        // The badge: 25 × 20 at (left + 3, bottom − 23), with "v3" in it.
        const QRect badge(left + 3, bottom - 23, 25, 20);
        // The four corners are in the button shade, and since not every pixel is, something (the
        // version text) is drawn inside.
        for (const QPoint p : {badge.topLeft(), badge.topRight(), badge.bottomLeft(), badge.bottomRight()})
            QCOMPARE(image.pixel(p), shade);
        QVERIFY(!allOf(image, badge, shade));
        // One pixel below and one to the right show the fill again, bounding the badge at 25 × 20.
        QCOMPARE(image.pixel(badge.left(), badge.bottom() + 1), fill);
        QCOMPARE(image.pixel(badge.right() + 1, badge.top()), fill);
        savePicture(image, QStringLiteral("grid-picture-%1.png").arg(QString::fromLatin1(kind)));
    }

    void rowHeights()
    {
        RecordingDoc document;
        CMarkup& markup = document.add("外墙");
        GridWindow w;
        const int rh = w.grid->rowHeight();
        // Row height is the font's line height plus 8 px; a picture row is six of them.
        QCOMPARE(rh, QFontMetrics(w.window.font()).height() + 8);
        QCOMPARE(w.grid->pictureRowHeight(), 6 * rh);
        const int section = w.grid->AddSection(QStringLiteral("外墙"), false, -1, &markup);
        w.grid->AddStringItem(section, QStringLiteral("提交人"), QString(), false, false);
        w.grid->AddMarkupPictureItem(section, QString(), &markup, false, false, false);
        w.grid->AddStringItem(section, QStringLiteral("提交日期"), QString(), false, true);
        const CPropertyGrid::GridSection& s = w.at(0);
        // The title starts at x = 20, after the 9 × 9 sign box at (4, 6). The 8 × 9 cross stands
        // at x = 288 and ends 4 px before the 300 px edge.
        QCOMPARE(s.titleRect, QRect(20, 0, 280, rh));
        QCOMPARE(s.signRect, QRect(4, 6, 9, 9));
        QCOMPARE(s.deleteRect, QRect(288, 6, 8, 9));
        QCOMPARE(s.items.at(0).nameRect, QRect(0, rh, 60, rh));
        // Rows stack downward: the first item at rh and the picture from 2 × rh for 6 × rh, so the
        // third item starts at 8 × rh.
        QCOMPARE(s.items.at(1).nameRect, QRect(0, 2 * rh, 60, 6 * rh));
        QCOMPARE(s.items.at(2).valueRect, QRect(60, 8 * rh, 240, rh));
    }

    void dropDownBelowTheLastOption_data()
    {
        // A combo and a bool both open the same drop-down list editor.
        QTest::addColumn<int>("type");
        QTest::newRow("combo") << int(CPropertyGrid::ItemCombo);
        QTest::newRow("bool") << int(CPropertyGrid::ItemBool);
    }

    void dropDownBelowTheLastOption()
    {
        QFETCH(int, type);
        GridWindow w;
        QVERIFY(w.active());
        const int section = w.section();
        const int index = 1;
        const bool yes = true;
        // AddItem takes the value through an untyped pointer whose target has to match the item
        // type: an int index for a combo, a bool for a bool item.
        const void* value = type == CPropertyGrid::ItemCombo ? static_cast<const void*>(&index) : &yes;
        // After the value come three flags, then the option list.
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemType(type), QStringLiteral("选"), value, true,
                                       false, true, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        // A click on an editable value opens the list editor straight away.
        click(w.grid, w.item(id).valueRect.center());
        auto* combo = qobject_cast<CPropertyGridCombo*>(w.grid->editor());
        QVERIFY(combo);
        // The popup can be slow to appear offscreen; 60 s is only the upper bound of the wait.
        QTRY_VERIFY_WITH_TIMEOUT(combo->isVisible(), 60000);
        const int options = int(combo->options().size());
        // The list is one line per option plus 2 px. Its current line is the value: index 1 for
        // the combo, 0 for a true bool.
        QCOMPARE(combo->height(), options * combo->lineHeight() + 2);
        QCOMPARE(combo->GetCurSel(), type == CPropertyGrid::ItemCombo ? 1 : 0);
        // Placed under the row, from the gutter to the row's end.
        QCOMPARE(combo->geometry().topLeft(),
                 w.grid->mapToGlobal(QPoint(60, w.item(id).valueRect.top() + w.grid->rowHeight())));
        // The list opens right under the row, starting at the gutter, x = 60, and is 240 px wide,
        // the value column's width.
        QCOMPARE(combo->width(), 240);

        // A point in the strip after the last option line, inside the list but on no option.
        const QPoint below(5, options * combo->lineHeight() + 1);
        send(combo, QEvent::MouseButtonPress, below, Qt::LeftButton);
        send(combo, QEvent::MouseButtonRelease, below);
        // That press still commits, with one change signal carrying the item id. The combo takes
        // an index equal to the option count, one past the last, and the bool becomes false.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.front().front().toInt(), id);
        const CPropertyGrid::GridItem& item = *w.grid->FindItem(id);
        if (type == CPropertyGrid::ItemCombo)
            QCOMPARE(item.intValue, options);
        else
            QVERIFY(!item.boolValue);
        // The editor is released first and destroyed later, so the test waits for both the grid's
        // pointer and the child widget to go.
        QTRY_VERIFY_WITH_TIMEOUT(!w.grid->editor(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(w.window.findChildren<CPropertyGridCombo*>().isEmpty(), 60000);
        if (type == CPropertyGrid::ItemCombo) {
            // The index lies past the options: the cell shows nothing.
            const QRect text = w.item(id).valueRect.adjusted(2, 2, -2, -2);
            QVERIFY(allOf(grabOf(w.grid), text, w.grid->palette().color(QPalette::Base).rgb()));
        }
    }

    // An undefined bool opens its list with the first option highlighted; keys move it.
    void undefinedBoolList()
    {
        GridWindow w;
        QVERIFY(w.active());
        const int section = w.section();
        const bool value = false;
        // The last true makes the item start undefined. Its list offers True and False with no
        // selection, -1.
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemBool, QStringLiteral("可见"), &value, true, true);
        click(w.grid, w.item(id).valueRect.center());
        auto* combo = qobject_cast<CPropertyGridCombo*>(w.grid->editor());
        QVERIFY(combo);
        QCOMPARE(combo->options(), (QStringList{QStringLiteral("True"), QStringLiteral("False")}));
        QCOMPARE(combo->GetCurSel(), -1);
        const QRgb focus = w.grid->palette().color(QPalette::Highlight).rgb();
        const QImage list = grabOf(combo);
        // With nothing selected the first line is still drawn highlighted and the second is not.
        QCOMPARE(list.pixel(2, 2), focus);
        QVERIFY(list.pixel(2, 2 + combo->lineHeight()) != focus);
        savePicture(withPopup(&w.window, combo), QStringLiteral("grid-editor-list.png"));
        // Two Downs stop at the last option, index 1, and two Ups stop at 0: the keys do not wrap.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->GetCurSel(), 1);
        QTest::keyClick(combo, Qt::Key_Up);
        QTest::keyClick(combo, Qt::Key_Up);
        QCOMPARE(combo->GetCurSel(), 0);
        // Return commits the highlighted option, True, and the item stops being undefined.
        QTest::keyClick(combo, Qt::Key_Return);
        QVERIFY(w.grid->FindItem(id)->boolValue);
        QVERIFY(!w.grid->FindItem(id)->undefined);
        // Esc ends a list without a value.
        click(w.grid, w.item(id).valueRect.center());
        combo = qobject_cast<CPropertyGridCombo*>(w.grid->editor());
        QVERIFY(combo);
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        // Esc closes the list without any change signal.
        QTest::keyClick(combo, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!w.grid->editor(), 60000);
        QCOMPARE(changed.count(), 0);
    }

    void inPlaceEsc_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shown");
        // shown is the text the edit starts with. The double is shown to six decimals, so
        // 0.1234567 appears as 0.123457.
        QTest::newRow("string") << int(CPropertyGrid::ItemString) << QStringLiteral("外墙");
        QTest::newRow("double") << int(CPropertyGrid::ItemDouble) << QStringLiteral("0.123457");
    }

    // Esc commits the text the edit started with.
    void inPlaceEsc()
    {
        QFETCH(int, type);
        QFETCH(QString, shown);
        GridWindow w;
        QVERIFY(w.active());
        const int section = w.section();
        const QString text = QStringLiteral("外墙");
        const double number = 0.1234567;
        const bool isString = type == CPropertyGrid::ItemString;
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemType(type), QStringLiteral("值"),
                                       isString ? static_cast<const void*>(&text) : &number, true, isString);
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        click(w.grid, w.item(id).valueRect.center());
        auto* edit = qobject_cast<CPropertyGridInPlaceEdit*>(w.grid->editor());
        QVERIFY(edit);
        QCOMPARE(edit->text(), shown);
        const QRect cell = w.item(id).valueRect;
        // The edit covers the value cell from 1 px right of the gutter and 4 px below the row's
        // top, out to the grid's right edge.
        QCOMPARE(edit->geometry(), QRect(61, cell.top() + 4, 300 - 61, cell.height() - 4));
        QTest::keyClicks(edit, QStringLiteral("99"));
        // The typed "99" is dropped. Esc commits the starting text, sends one change signal and
        // leaves the item defined; the double comes back as the 0.123457 that was shown.
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(changed.count(), 1);
        const CPropertyGrid::GridItem& item = *w.grid->FindItem(id);
        QVERIFY(!item.undefined);
        if (isString)
            QCOMPARE(item.stringValue, text);
        else
            QCOMPARE(item.doubleValue, 0.123457);
        QTRY_VERIFY_WITH_TIMEOUT(!w.grid->editor(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(w.grid->findChildren<CPropertyGridInPlaceEdit*>().isEmpty(), 60000);
    }

    void inPlaceNumbers_data()
    {
        // typed is the text entered and value the integer expected after Return; signalled says
        // whether a change is expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("signalled");
        // With nothing typed the value stays 7, still undefined, and no signal is sent. Otherwise
        // leading blanks are skipped and the leading number is read as far as it goes, and text
        // with no digits gives 0.
        QTest::newRow("empty") << QString() << 7 << false;
        QTest::newRow("12ab") << QStringLiteral("12ab") << 12 << true;
        QTest::newRow("ab") << QStringLiteral("ab") << 0 << true;
        QTest::newRow("blanks first") << QStringLiteral("  -5") << -5 << true;
    }

    void inPlaceNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(bool, signalled);
        GridWindow w;
        QVERIFY(w.active());
        const int section = w.section();
        const int start = 7;
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemInteger, QStringLiteral("数"), &start, true, true);
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        click(w.grid, w.item(id).valueRect.center());
        auto* edit = qobject_cast<CPropertyGridInPlaceEdit*>(w.grid->editor());
        QVERIFY(edit);
        // Undefined: the box starts empty.
        QCOMPARE(edit->text(), QString());
        // The start value 7 is not shown, because the item is undefined.
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w.grid->FindItem(id)->intValue, value);
        QCOMPARE(w.grid->FindItem(id)->undefined, !signalled);
        QCOMPARE(changed.count(), signalled ? 1 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(!w.grid->editor(), 60000);
        // After the edit closes, the row stays focused.
        QCOMPARE(w.grid->focusedItem(), id);
    }

    // A press elsewhere in the grid ends the edit with its text, as losing the focus does.
    void inPlaceEndsOnAPressElsewhere()
    {
        GridWindow w;
        QVERIFY(w.active());
        const int section = w.section();
        const QString text = QStringLiteral("甲");
        // Given only the value, the item comes out editable, as the edit that opens below shows.
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemString, QStringLiteral("名"), &text);
        const int other = w.grid->AddStringItem(section, QStringLiteral("别"), QString());
        click(w.grid, w.item(id).valueRect.center());
        auto* edit = qobject_cast<CPropertyGridInPlaceEdit*>(w.grid->editor());
        QVERIFY(edit);
        // Typed keys reach the edit only once it holds focus.
        QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), 60000);
        QTest::keyClicks(edit, QStringLiteral("yz"));
        savePicture(grabOf(w.grid), QStringLiteral("grid-editor-inplace.png"));
        // A press on another row ends the edit, keeps the typed text appended to the start text,
        // and focuses the pressed row.
        click(w.grid, w.item(other).nameRect.center());
        QCOMPARE(w.grid->FindItem(id)->stringValue, QStringLiteral("甲yz"));
        QCOMPARE(w.grid->focusedItem(), other);
        QTRY_VERIFY_WITH_TIMEOUT(w.grid->findChildren<CPropertyGridInPlaceEdit*>().isEmpty(), 60000);
    }

    void calendar()
    {
        GridWindow w;
        QVERIFY(w.active());
        const int section = w.section();
        const QDateTime date(QDate(2026, 3, 5), QTime(0, 0));
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemDate, QStringLiteral("日期"), &date);
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        click(w.grid, w.item(id).valueRect.center());
        QPointer<CPropertyGridMonthCalCtrl> calendar = qobject_cast<CPropertyGridMonthCalCtrl*>(w.grid->editor());
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 5));
        // The calendar opens on the item's date at its preferred size, and its right edge meets x
        // = 300 of the grid in screen coordinates.
        QCOMPARE(calendar->size(), calendar->sizeHint());
        // Its right edge lines up with the row's end.
        QCOMPARE(calendar->geometry().right() + 1, w.grid->mapToGlobal(QPoint(300, 0)).x());
        savePicture(withPopup(&w.window, calendar), QStringLiteral("grid-editor-calendar.png"));

        // A click into its own parts keeps it open.
        auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
        // The next-month arrow is a child of the calendar, so clicking it moves from month 3 to 4
        // without closing the editor.
        QVERIFY(next);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(calendar->monthShown(), 4);
        QVERIFY(calendar->isVisible());
        QCOMPARE(w.grid->editor(), calendar.data());
        // A press outside it closes it without a value.
        send(calendar, QEvent::MouseButtonPress, QPoint(-20, -20), Qt::LeftButton);
        // A press at (-20, -20) in calendar coordinates lies outside it. The editor deletes
        // itself, which the QPointer sees as null; no signal is sent and the date is unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(!calendar, 60000);
        QVERIFY(!w.grid->editor());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(w.grid->FindItem(id)->dateValue, date);

        // Enter picks the selected date.
        click(w.grid, w.item(id).valueRect.center());
        calendar = qobject_cast<CPropertyGridMonthCalCtrl*>(w.grid->editor());
        QVERIFY(calendar);
        calendar->setSelectedDate(QDate(2026, 3, 9));
        // Return commits the selected date with one change signal and closes the calendar.
        QTest::keyClick(calendar, Qt::Key_Return);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(w.grid->FindItem(id)->dateValue.date(), QDate(2026, 3, 9));
        QTRY_VERIFY_WITH_TIMEOUT(!calendar, 60000);
    }

    // A double click on a focused editable combo moves its index; without options it
    // has nowhere to go.
    void comboDoubleClick_data()
    {
        // options, the index expected after the double click, and the number of change signals
        // expected.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("changes");
        // Without options the start index 1 stays; with two options, 1 + 1 wraps to 0.
        QTest::newRow("without options") << QStringList() << 0 << 0;
        QTest::newRow("two options, wraps") << QStringList{QStringLiteral("甲"), QStringLiteral("乙")} << 0 << 1;
    }

    void comboDoubleClick()
    {
        QFETCH(QStringList, options);
        QFETCH(int, index);
        QFETCH(int, changes);
        GridWindow w;
        const int section = w.section();
        const int start = 1;
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemCombo, QStringLiteral("选"), &start, true, false,
                                       true, options);
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        // The double click's first click focuses the row, and the double click steps the index; no
        // editor is left open either way.
        doubleClick(w.grid, w.item(id).nameRect.center());
        QCOMPARE(w.grid->FindItem(id)->intValue, options.isEmpty() ? start : index);
        QCOMPARE(changed.count(), changes);
        QVERIFY(!w.grid->editor());
    }

    void dialogs_data()
    {
        // Each dialog-backed type, once with OK and once with Cancel.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("accept");
        for (const bool accept : {true, false}) {
            const char* answer = accept ? "OK" : "Cancel";
            QTest::addRow("colour, %s", answer) << int(CPropertyGrid::ItemColor) << accept;
            QTest::addRow("font, %s", answer) << int(CPropertyGrid::ItemFont) << accept;
            QTest::addRow("file, %s", answer) << int(CPropertyGrid::ItemFile) << accept;
        }
    }

    void dialogs()
    {
        QFETCH(int, type);
        QFETCH(bool, accept);
        GridWindow w;
        QVERIFY(w.active());
        const int section = w.section();
        const QColor colour(10, 20, 30);
        const QFont font(QStringLiteral("WenQuanYi Micro Hei"), 9);
        // The file the dialog selects has to exist for the dialog to accept it.
        const QString path = m_dir.filePath(QStringLiteral("plan.dwg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // start need not exist; it is only the item's starting value.
        const QString start = m_dir.filePath(QStringLiteral("old.dwg"));
        // The value pointer matches the item type: a QColor, a QFont or a QString path.
        const void* value = type == CPropertyGrid::ItemColor  ? static_cast<const void*>(&colour)
                            : type == CPropertyGrid::ItemFont ? static_cast<const void*>(&font)
                                                              : &start;
        // The item starts undefined. The option string carries the filter, which the file dialog
        // shows as exactly one name filter.
        const int id = w.grid->AddItem(section, CPropertyGrid::ItemType(type), QStringLiteral("项"), value, true, true,
                                       true, {QStringLiteral("DWG files (*.dwg)|*.dwg||")});
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        // Focused by name, so the button shows without an editor being open.
        focusItem(w, id);
        QString picture;
        QStringList startedAt;
        // Runs inside the dialog's loop once it is up. It checks that the dialog starts from the
        // item's value and changes that value. When accepting it also saves a picture, then closes
        // with OK or Cancel.
        whenModal([&](QWidget* modal) {
            picture = QStringLiteral("grid-editor-dialog-%1.png").arg(type);
            if (auto* dialog = qobject_cast<QColorDialog*>(modal)) {
                QCOMPARE(dialog->currentColor(), colour);
                dialog->setCurrentColor(QColor(200, 100, 50));
            } else if (auto* dialog = qobject_cast<QFontDialog*>(modal)) {
                QCOMPARE(dialog->currentFont().pointSize(), 9);
                QFont bigger = dialog->currentFont();
                bigger.setPointSize(14);
                dialog->setCurrentFont(bigger);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                QCOMPARE(dialog->nameFilters().size(), 1);
                // Records where the file dialog starts before pointing it at the temporary folder.
                startedAt = dialog->selectedFiles();
                dialog->setDirectory(m_dir.path());
                dialog->selectFile(path);
            }
            if (accept)
                savePicture(modal->grab().toImage(), picture);
            auto* dialog = qobject_cast<QDialog*>(modal);
            QVERIFY(dialog);
            accept ? dialog->accept() : dialog->reject();
        });
        // The "..." button, then its release over it, runs the dialog.
        const QRect button = w.grid->buttonRect();
        // The button is a square of row height at the right end of the focused row.
        QCOMPARE(button, QRect(300 - w.grid->rowHeight(), w.item(id).nameRect.top(), w.grid->rowHeight(),
                               w.grid->rowHeight()));
        // Press and release over the button run the dialog, which blocks until the closure above
        // closes it.
        click(w.grid, button.center());
        // picture is set only inside the closure, so an empty one means no dialog opened.
        QVERIFY(!picture.isEmpty());
        const CPropertyGrid::GridItem& item = *w.grid->FindItem(id);
        QCOMPARE(changed.count(), accept ? 1 : 0);
        // OK writes the new value, sends one change and makes the item defined. Cancel keeps the
        // starting value, sends nothing and leaves it undefined.
        QCOMPARE(item.undefined, !accept);
        if (type == CPropertyGrid::ItemColor)
            QCOMPARE(item.colorValue, accept ? QColor(200, 100, 50) : colour);
        else if (type == CPropertyGrid::ItemFont)
            QCOMPARE(item.fontValue.pointSize(), accept ? 14 : 9);
        else
            QCOMPARE(item.stringValue, accept ? path : start);
        // The file dialog starts at the item's value.
        if (type == CPropertyGrid::ItemFile)
            QCOMPARE(startedAt, QStringList{start});
    }

    // Folders have no chooser and items that are not editable open nothing.
    void dialogsThatChangeNothing()
    {
        GridWindow w;
        const int section = w.section();
        // A folder item has no chooser, and the colour item is made non-editable by the false
        // fifth argument.
        const QString folder = QStringLiteral("/tmp/图纸");
        const QColor colour(1, 2, 3);
        const int folderId = w.grid->AddItem(section, CPropertyGrid::ItemFolder, QStringLiteral("目录"), &folder);
        const int fixed = w.grid->AddItem(section, CPropertyGrid::ItemColor, QStringLiteral("色"), &colour, false);
        QSignalSpy changed(w.grid, &CPropertyGrid::WM_GRID_ITEM_CHANGED);
        // Double clicks on both names open no modal widget and change nothing.
        doubleClick(w.grid, w.item(folderId).nameRect.center());
        doubleClick(w.grid, w.item(fixed).nameRect.center());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w.grid->FindItem(folderId)->stringValue, folder);
    }

    // --- the markup pane

    void paneResize()
    {
        // The pane sizes its grid to itself and starts the gutter at a third of its 300 px width,
        // 100.
        CPropertiesWnd pane;
        pane.resize(300, 400);
        pane.show();
        QCOMPARE(pane.grid()->geometry(), QRect(0, 0, 300, 400));
        QCOMPARE(pane.grid()->GetGutterWidth(), 100);
        pane.grid()->SetGutterWidth(200);
        // Resizing sets the gutter back to a third of the new width: 450 / 3 = 150, not the 200
        // set before.
        pane.resize(450, 400);
        QCOMPARE(pane.grid()->GetGutterWidth(), 150);
        QCOMPARE(pane.grid()->geometry(), QRect(0, 0, 450, 400));
        // With no section focused, GetCurrentSection leaves the id at its null value.
        OdDbObjectId id = OdDbObjectId::kNull;
        pane.GetCurrentSection(id);
        QVERIFY(id.isNull());
    }

    void paneSections()
    {
        // An empty description and two equal ones each still get their own section, in list order.
        RecordingDoc document;
        document.add("");
        document.add("外墙");
        document.add("外墙");
        CPropertiesWnd pane;
        document.pane = &pane;
        pane.resize(300, 400);
        pane.show();
        pane.UpdateMarkupList(document.GetMarkupList());
        CPropertyGrid* grid = pane.grid();
        const std::vector<CPropertyGrid::GridSection>& sections = grid->sections();
        QCOMPARE(sections.size(), std::size_t(3));
        // Walks the document's list alongside the sections, so each section must point at its own
        // markup.
        auto markup = document.GetMarkupList()->GetMarkups().begin();
        for (const CPropertyGrid::GridSection& section : sections) {
            QCOMPARE(section.markup, &*markup);
            QCOMPARE(section.title, QString::fromStdString(markup->description));
            // Each section holds the creator, the date text and the picture, none of them
            // editable.
            QCOMPARE(section.items.size(), std::size_t(3));
            QCOMPARE(section.items.at(0).name, QStringLiteral("提交人"));
            QCOMPARE(section.items.at(0).stringValue, QStringLiteral("张工"));
            QCOMPARE(section.items.at(1).name, QStringLiteral("提交日期"));
            QCOMPARE(section.items.at(1).stringValue, QStringLiteral("2026-12-1 9:30:0"));
            QCOMPARE(section.items.at(2).type, CPropertyGrid::ItemMarkupPicture);
            QCOMPARE(section.items.at(2).markup, &*markup);
            for (const CPropertyGrid::GridItem& item : section.items)
                QVERIFY(!item.editable);
            ++markup;
        }
        grid->updateLayout();
        MessageBoxRecorder boxes;
        boxes.queueAnswer(Frame::AnswerNo);
        // The empty description still opens the prompt, whose text then ends at the colon; No
        // deletes nothing.
        click(grid, sections.at(0).deleteRect.center());
        QCOMPARE(boxes.boxes().size(), std::size_t(1));
        QCOMPARE(boxes.boxes().front().text, QStringLiteral("是否删除批注:"));
        QVERIFY(document.deleted.empty());
        // Values that cannot be edited are drawn in the disabled text colour.
        QVERIFY(grid->palette().color(QPalette::Disabled, QPalette::Text)
                != grid->palette().color(QPalette::WindowText));
    }

    void paneRebuildAndLastDeletion()
    {
        RecordingDoc document;
        document.add("外墙");
        CPropertiesWnd pane;
        document.pane = &pane;
        pane.resize(300, 400);
        pane.show();
        pane.UpdateMarkupList(document.GetMarkupList());
        CPropertyGrid* grid = pane.grid();
        grid->updateLayout();
        // Collapses the only section with a click on its sign.
        click(grid, grid->sections().front().signRect.center());
        QVERIFY(grid->sections().front().collapsed);
        // A refill rebuilds the sections expanded, dropping the collapsed state.
        pane.UpdateMarkupList(document.GetMarkupList());
        QVERIFY(!grid->sections().front().collapsed);

        grid->updateLayout();
        // With no answer queued the deletion still goes through, so the document drops its only
        // markup and refills the pane empty.
        MessageBoxRecorder boxes;
        click(grid, grid->sections().front().deleteRect.center());
        QCOMPARE(document.deleted.size(), std::size_t(1));
        QVERIFY(grid->sections().empty());
        // With the last markup gone, the grid paints only its base colour.
        QVERIFY(allOf(grabOf(grid), QRect(0, 0, 300, 400), grid->palette().color(QPalette::Base).rgb()));
        // A null list leaves the grid empty too.
        pane.UpdateMarkupList(nullptr);
        QVERIFY(grid->sections().empty());
    }

    // The pane as the user sees it; each picture is looked at.
    void panePictures()
    {
        RecordingDoc document;
        document.add("外墙 标注", 3, screenshotPng(Qt::red));
        document.add("三层卫生间排水立管位置与给排水平面图不符，请设计单位核对后回复并修改相应节点详图", 1,
                     screenshotPng(Qt::blue));
        // The pane sits in a 300 × 600 window, tall enough for both sections with their pictures,
        // so no bar shows.
        QWidget window;
        window.resize(300, 600);
        CPropertiesWnd pane(&window);
        pane.resize(300, 600);
        document.pane = &pane;
        window.show();
        pane.UpdateMarkupList(document.GetMarkupList());
        CPropertyGrid* grid = pane.grid();
        QVERIFY(!grid->isScrollBarShown());
        savePicture(grabOf(&pane), QStringLiteral("pane-two-markups.png"));

        grid->updateLayout();
        // Collapses the first section for one picture; ExpandAll(true) then opens every section
        // again.
        click(grid, grid->sections().front().signRect.center());
        savePicture(grabOf(&pane), QStringLiteral("pane-collapsed.png"));
        grid->ExpandAll(true);

        // 320 px no longer fits both sections, so the bar appears; one wheel notch then scrolls
        // three rows down.
        pane.resize(300, 320);
        QVERIFY(grid->isScrollBarShown());
        ::wheel(grid, -120);
        savePicture(grabOf(&pane), QStringLiteral("pane-scroll-bar.png"));

        grid->updateLayout();
        // Clicks the first row of the second section, which must leave an item focused for the
        // last picture.
        click(grid, grid->sections().at(1).items.at(0).valueRect.center());
        QVERIFY(grid->focusedItem() >= 0);
        savePicture(grabOf(&pane), QStringLiteral("pane-focused-row.png"));
    }
};

TRV_TEST_MAIN(TestPropertyGrid)

#include "tst_propertygrid.moc"
