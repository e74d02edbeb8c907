// The empty-view tips: where the picture and the lines land in a grab.

#include "EmptyTips.h"
#include "TestMain.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <functional>

using namespace Brevik::Pav::TRVStudio;

namespace {

// White 600×400 widget whose paint event hands itself to one tip painter, so a grab has a known
// size and a background where every unpainted pixel is pure white.
class TipView : public QWidget
{
public:
    explicit TipView(std::function<void(QWidget*)> tip)
        : mTip(std::move(tip))
    {
        // Without an auto-filled white Window role the unpainted pixels would not be 0xFFFFFF, and
        // both inkBands and pictureTop would see ink everywhere.
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        resize(600, 400);
    }

protected:
    void paintEvent(QPaintEvent*) override { mTip(this); }

private:
    std::function<void(QWidget*)> mTip;
};

// Inclusive bounds of a run of consecutive inked rows, together with the leftmost and rightmost
// inked columns over all of those rows.
struct Band
{
    int top;
    int bottom; // last row
    int left;
    int right; // last column
};

// Rows with any non-white pixel from row `from` on, grouped into bands.
QVector<Band> inkBands(const QImage& image, int from)
{
    // Each row with a non-white pixel either opens a band or extends the open one; a fully white
    // row closes it. For example, inked rows 5–7, then white row 8, then inked row 9 give two
    // bands. The alpha byte is masked off, so only colour counts.
    QVector<Band> bands;
    bool inBand = false;
    for (int y = from; y < image.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        if (left >= 0) {
            if (!inBand)
                bands.push_back({y, y, left, right});
            Band& band = bands.last();
            band.bottom = y;
            band.left = qMin(band.left, left);
            band.right = qMax(band.right, right);
        }
        inBand = left >= 0;
    }
    return bands;
}

// The row where the picture, composed on white, sits at column left; -1 if nowhere.
int pictureTop(const QImage& grab, const QImage& picture, int left)
{
    // The picture may be partly transparent and is painted over white in the grab, so it is
    // composed on white first. The match must be exact pixel for pixel, only at column left, and
    // the first matching row is returned.
    QImage composed(picture.size(), QImage::Format_RGB32);
    composed.fill(Qt::white);
    QPainter(&composed).drawImage(0, 0, picture);
    for (int top = 0; top + picture.height() <= grab.height(); ++top) {
        if (grab.copy(left, top, picture.width(), picture.height()) == composed)
            return top;
    }
    return -1;
}

} // namespace

class TipsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QFile sheet(QStringLiteral(":/TRVStudio/Resources/Style/TRVStudio.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        // Appends the studio style sheet, so the tips paint with the same fonts and colours as in
        // the application.
        qApp->setStyleSheet(qApp->styleSheet() + QString::fromUtf8(sheet.readAll()));
    }

    // The picture is centred across; the lines below it are centred across too, and
    // the block from the picture's top to the last baseline is centred down.
    void tipLayout_data()
    {
        // Index into the painter array built in the test, the picture's resource name, and the
        // number of text lines expected below the picture.
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("lines");
        QTest::newRow("file") << 0 << "Tips/tip_file_empty" << 2;
        QTest::newRow("favorite") << 1 << "Tips/tip_favorite_empty" << 1;
        QTest::newRow("share") << 2 << "Tips/tip_share_empty" << 1;
    }
    void tipLayout()
    {
        QFETCH(int, tip);
        QFETCH(QString, picture);
        QFETCH(int, lines);
        const std::function<void(QWidget*)> tips[] = {paintFileEmptyTip, paintFavoriteEmptyTip, paintShareEmptyTip};
        TipView view(tips[tip]);
        const QImage grab = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage image(QStringLiteral(":/TRVStudio/Resources/Images/") + picture + QStringLiteral(".png"));
        QVERIFY(!image.isNull());

        // Integer division: a 600-wide view and a 120-wide picture give 240. The picture must sit
        // exactly at that column.
        const int left = (view.width() - image.width()) / 2;
        const int top = pictureTop(grab, image, left);
        QVERIFY2(top >= 0, "the picture is not centred across");

        // The search starts on the first row below the picture, so the picture's own ink is never
        // counted as a line.
        const QVector<Band> bands = inkBands(grab, top + image.height());
        QCOMPARE(bands.size(), lines);
        // Distance in rows from the picture's bottom to the first line's top, which must lie
        // within 10–24.
        const int gap = bands.first().top - (top + image.height());
        QVERIFY2(gap >= 10 && gap <= 24, qPrintable(QString::number(gap)));
        // left + right + 1 is twice the band's centre. A band from column 250 to 349 gives 600,
        // the view's width, with 2 pixels of slack.
        for (const Band& band : bands)
            QVERIFY(qAbs((band.left + band.right + 1) - view.width()) <= 2);
        // The block ends on the last baseline; Chinese glyphs reach a little below it.
        const int blockBottom = bands.last().bottom;
        // top + blockBottom equal to the height means the block sits as far from the top as from
        // the bottom. For example, top 150 and last row 250 give 400.
        QVERIFY2(qAbs((top + blockBottom) - view.height()) <= 8,
                 qPrintable(QStringLiteral("block %1..%2").arg(top).arg(blockBottom)));
    }

    // A one-line block is shorter, so centring it vertically puts its picture lower than the
    // two-line file tip's picture.
    void oneLineTipsSitLowerThanTheFileTip()
    {
        const QImage fileImage(QStringLiteral(":/TRVStudio/Resources/Images/Tips/tip_file_empty.png"));
        const QImage favoriteImage(QStringLiteral(":/TRVStudio/Resources/Images/Tips/tip_favorite_empty.png"));
        TipView file(paintFileEmptyTip);
        TipView favorite(paintFavoriteEmptyTip);
        const int fileTop = pictureTop(file.grab().toImage().convertToFormat(QImage::Format_RGB32), fileImage,
                                       (file.width() - fileImage.width()) / 2);
        const int favoriteTop = pictureTop(favorite.grab().toImage().convertToFormat(QImage::Format_RGB32),
                                           favoriteImage, (favorite.width() - favoriteImage.width()) / 2);
        QVERIFY(fileTop >= 0 && favoriteTop >= 0);
        QVERIFY(favoriteTop > fileTop);
    }

    void nullWidgetDrawsNothing()
    {
        // Passing no widget must return without painting or crashing; the test passes simply by
        // getting through both calls.
        paintTip(nullptr, QImage(16, 16, QImage::Format_ARGB32), QStringLiteral("t"), QStringLiteral("s"));
        paintFileEmptyTip(nullptr);
    }
};

TRV_TEST_MAIN(TipsTest)
#include "tst_tips.moc"
