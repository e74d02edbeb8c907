// Pages of the library's ground: the generated pictures and the empty-view tips.

#include "Gallery.h"

#include "AFileIconTable.h"
#include "EmptyTips.h"

#include <QDirIterator>
#include <QListWidget>
#include <QSplitter>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace Studio = Brevik::Pav::TRVStudio;

namespace {

// A white panel whose paint event draws one of the tips.
class TipPanel : public QWidget
{
public:
    // Keeps the painting function and calls it on every paint. The ground is white and the size
    // fixed, so all three tips are saved at the same size.
    explicit TipPanel(std::function<void(QWidget*)> tip)
        : mTip(std::move(tip))
    {
        // Auto-fill with a white Window colour means the ground is painted white before paintEvent
        // runs the tip.
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        resize(520, 360);
    }

protected:
    // The event itself is ignored. The tip receives only the widget and draws on it again on each
    // paint.
    void paintEvent(QPaintEvent*) override { mTip(this); }

private:
    std::function<void(QWidget*)> mTip;
};

} // namespace

// The sprite sheet saved at its own size.
TRV_GALLERY_PAGE(fileIcons)
{
    QLabel sheet;
    const QPixmap picture(QStringLiteral(":/TRVStudio/Resources/Images/Main/fileIcons.png"));
    sheet.setPixmap(picture);
    // Larger than the screen: not shown, so that nothing limits its size.
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    // If the resource is missing, the pixmap is null and the label is sized 0x0.
    sheet.resize(picture.size());
    session.save(&sheet);
}

// Every picture of the table at twice its size (the sprite sheet has its own page),
// on a light grey ground so that white pictures show.
TRV_GALLERY_PAGE(pictures)
{
    QWidget board;
    board.setObjectName(QStringLiteral("pictureBoard"));
    // The object-name selector limits the grey to the board itself. The QLabel rule sets the
    // names' font size.
    board.setStyleSheet(QStringLiteral("QWidget#pictureBoard { background: #E9E9E9; } QLabel { font-size: 10px; }"));
    auto* grid = new QGridLayout(&board);
    grid->setSpacing(6);
    QStringList paths;
    // Walks the resource tree recursively and collects every PNG below the images folder.
    QDirIterator it(QStringLiteral(":/TRVStudio/Resources/Images"), {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // Sorted so that the grid's order does not depend on the order the iterator returns.
    paths.sort();
    paths.removeAll(QStringLiteral(":/TRVStudio/Resources/Images/Main/fileIcons.png"));
    const int columns = 8;
    // Each picture takes two grid rows: the image above, its name below. For example, i = 10 gives
    // row 2, column 2, with the name in row 3.
    for (int i = 0; i < paths.size(); ++i) {
        const QPixmap picture(paths.at(i));
        auto* image = new QLabel(&board);
        image->setAlignment(Qt::AlignCenter);
        // Doubles the size but caps it at 160x120, keeping the aspect ratio. For example, 100x40
        // asks for 160x80, which fits as 160x64.
        image->setPixmap(picture.scaled(qMin(picture.width() * 2, 160), qMin(picture.height() * 2, 120),
                                        Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Removes the common prefix and the four characters of ".png". For example,
        // ":/TRVStudio/Resources/Images/Main/x.png" becomes "Main/x".
        auto* name = new QLabel(paths.at(i).mid(QStringLiteral(":/TRVStudio/Resources/Images/").size()).chopped(4),
                                &board);
        name->setAlignment(Qt::AlignCenter);
        grid->addWidget(image, 2 * (i / columns), i % columns);
        grid->addWidget(name, 2 * (i / columns) + 1, i % columns);
    }
    session.save(&board);
}

TRV_GALLERY_PAGE(fileTypeIcons)
{
    // Large and small icons as the file views get them, by name.
    QWidget board;
    board.setObjectName(QStringLiteral("iconBoard"));
    board.setStyleSheet(QStringLiteral("QWidget#iconBoard { background: white; } QLabel { color: #666666; }"));
    auto* grid = new QGridLayout(&board);
    // Each row gives a name, whether it is a folder, and whether it is an app folder. Names cover
    // an uppercase extension, a double extension, no extension, a plain folder and an app folder.
    const struct
    {
        const char* name;
        bool folder;
        bool appFolder;
    } rows[] = {{"报告.docx", false, false}, {"图纸.DWG", false, false}, {"模型.ifc", false, false},
                {"archive.tar.gz", false, false}, {"noext", false, false}, {"项目资料", true, false},
                {"应用数据", true, true}, {"a.jar", false, false}};
    // One column per row. The share-link icon then takes the next free column, in the small-icon
    // row with its label below and nothing above.
    int column = 0;
    for (const auto& row : rows) {
        QIcon smallIcon;
        QIcon largeIcon;
        Studio::AFileIconTable::getFileIcons(QString::fromUtf8(row.name), row.folder, row.appFolder, smallIcon,
                                             largeIcon);
        auto* large = new QLabel(&board);
        // The large icon is drawn at 96x72 and the small one at 32x32, the two sizes the file
        // views use.
        large->setPixmap(largeIcon.pixmap(96, 72));
        auto* small = new QLabel(&board);
        small->setPixmap(smallIcon.pixmap(32, 32));
        auto* name = new QLabel(QString::fromUtf8(row.name), &board);
        grid->addWidget(large, 0, column, Qt::AlignCenter);
        grid->addWidget(small, 1, column, Qt::AlignCenter);
        grid->addWidget(name, 2, column, Qt::AlignCenter);
        ++column;
    }
    auto* link = new QLabel(&board);
    link->setPixmap(Studio::AFileIconTable::getShareLinkIcon().pixmap(32, 32));
    grid->addWidget(link, 1, column, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("分享链接"), &board), 2, column, Qt::AlignCenter);
    session.save(&board);
}

TRV_GALLERY_PAGE(emptyTips)
{
    // Each panel gets a different tip function and is saved under its own name.
    TipPanel file(Studio::paintFileEmptyTip);
    session.save(&file, QStringLiteral("file"));
    TipPanel favorite(Studio::paintFavoriteEmptyTip);
    session.save(&favorite, QStringLiteral("favorite"));
    TipPanel share(Studio::paintShareEmptyTip);
    session.save(&share, QStringLiteral("share"));
}

// The sheet's common part: the font, the thin scroll bars and the splitter handle.
TRV_GALLERY_PAGE(commonStyle)
{
    QSplitter splitter;
    splitter.setObjectName(QStringLiteral("commonStyleSplitter"));
    splitter.setStyleSheet(QStringLiteral("QListWidget { font-size: 12px; color: #666666; }"));
    // Thirty rows of 24 pixels, with 8 visible, leave most rows out of view, so the vertical
    // scroll bar shows. The horizontal bar is turned off.
    const int rowHeight = 24;
    const int visibleRows = 8;
    for (const QString& stem : {QStringLiteral("项目资料"), QStringLiteral("施工图纸")}) {
        auto* list = new QListWidget(&splitter);
        list->setFrameShape(QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int i = 1; i <= 30; ++i) {
            auto* item = new QListWidgetItem(QStringLiteral("%1 第%2版.dwg").arg(stem).arg(i), list);
            // Width 0 means the hint only fixes the row height.
            item->setSizeHint(QSize(0, rowHeight));
        }
        splitter.addWidget(list);
    }
    // 24 * 8 = 192 pixels tall, with the two lists side by side across 420.
    splitter.resize(420, rowHeight * visibleRows);
    session.save(&splitter);
}
