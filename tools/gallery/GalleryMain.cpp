// Renders every registered page into PNG files.
// Usage: trv_gallery [--out <folder>] [page name ...]

#include "Gallery.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// A function-local static, so pages registering from other files' static initializers find the map
// built whatever order those initializers run in. The map keeps names sorted, which is what makes
// pages run in name order.
std::map<QString, Gallery::PageFunction>& pages()
{
    static std::map<QString, Gallery::PageFunction> registry;
    return registry;
}

class FileSession : public Gallery::Session
{
public:
    explicit FileSession(const QDir& output)
        : mOutput(output)
    {
    }

    // Failures are counted per page; main adds them up after each page returns.
    void begin(const QString& page)
    {
        mPage = page;
        mFailures = 0;
    }
    int failures() const { return mFailures; }

    // Made on first use only, so a page that never asks for it shows no extra window.
    QWidget* parentWindow() override
    {
        if (!mParent) {
            mParent = std::make_unique<QWidget>();
            mParent->setObjectName(QStringLiteral("galleryParentWindow"));
            mParent->setWindowTitle(QStringLiteral("Corvela"));
            mParent->setStyleSheet(QStringLiteral("QWidget#galleryParentWindow { background: #F6F6F6; }"));
            mParent->resize(960, 640);
            mParent->move(40, 40);
            mParent->show();
            // Settled so that the window is shown and placed before any dialog is positioned over
            // it.
            settle();
        }
        return mParent.get();
    }

    void save(QWidget* widget, const QString& shot) override
    {
        // A widget already shown, such as a popped-up menu, keeps its place; only hidden ones are
        // shown.
        if (!widget->isVisible())
            widget->show();
        settle();
        write(widget->grab(), shot);
    }

    void saveHover(QWidget* widget, const QString& shot) override
    {
        if (!widget->isVisible())
            widget->show();
        settle();
        // A style sheet's :hover look needs the pointer really over the widget; the
        // attribute alone is the fallback where the pointer cannot be moved.
        QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
        // Up to 50 rounds of 10 ms, about half a second. Each round runs a short local loop so
        // that the enter event can arrive and underMouse() can change.
        for (int round = 0; round < 50 && !widget->underMouse(); ++round) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // The attribute is set, and later cleared, only when the pointer never arrived. A real
        // hover state is left to Qt.
        const bool moved = widget->underMouse();
        if (!moved)
            widget->setAttribute(Qt::WA_UnderMouse, true);
        widget->update();
        settle();
        write(widget->grab(), shot);
        if (!moved)
            widget->setAttribute(Qt::WA_UnderMouse, false);
        // The pointer goes to the corner so the next shot does not catch this widget's hover look.
        QCursor::setPos(0, 0);
        settle();
    }

    void saveScreen(const QString& shot) override
    {
        settle();
        QScreen* screen = QGuiApplication::primaryScreen();
        // grabWindow(0) asks for the whole screen. With no screen the picture stays null and
        // write() counts a failure.
        QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
        if (picture.isNull() && screen)
            picture = composeScreen(screen);
        write(picture, shot);
    }

    void settle() override
    {
        // Three rounds, because handling events and deletions can post more of both. Deferred
        // deletes are sent explicitly since processEvents alone can leave deleteLater requests
        // pending outside an event loop.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Called by main between pages, so each page gets a new parent window.
    void closeParent() { mParent.reset(); }

private:
    // Platforms without a frame buffer (offscreen) cannot grab the screen: the shown
    // windows are drawn where they stand instead, the stand-in main window first.
    QPixmap composeScreen(QScreen* screen)
    {
        // Screen-sized and black where no window stands. Windows land at their offset from the
        // screen's origin: a window at (40, 40) on a screen at (0, 0) is drawn at (40, 40).
        QPixmap picture(screen->geometry().size());
        picture.fill(Qt::black);
        QPainter painter(&picture);
        QList<QWidget*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window != mParent.get())
                windows << window;
        }
        if (mParent && mParent->isVisible())
            windows.prepend(mParent.get());
        for (QWidget* window : windows)
            painter.drawPixmap(window->geometry().topLeft() - screen->geometry().topLeft(), window->grab());
        return picture;
    }

    void write(const QPixmap& picture, const QString& shot)
    {
        // Page zButton with shot hover gives zButton_hover.png; an empty shot gives zButton.png.
        const QString name = shot.isEmpty() ? mPage : mPage + QLatin1Char('_') + shot;
        const QString file = mOutput.filePath(name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(file, "PNG")) {
            std::fprintf(stderr, "gallery: could not write %s\n", qPrintable(file));
            ++mFailures;
            return;
        }
        // Each written file is listed on stdout, and failures go to stderr.
        std::printf("%s\n", qPrintable(file));
    }

    QDir mOutput;
    QString mPage;
    int mFailures = 0;
    std::unique_ptr<QWidget> mParent;
};

void applyStyleSheet()
{
    // As the client does: the library's sheet is appended to the application's.
    QFile sheet(QStringLiteral(":/TRVStudio/Resources/Style/TRVStudio.qss"));
    // A missing sheet is only reported; pages still run, unstyled.
    if (!sheet.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gallery: the style sheet is missing\n");
        return;
    }
    qApp->setStyleSheet(qApp->styleSheet() + QString::fromUtf8(sheet.readAll()));
}

// Qt's offscreen platform never frees its screens. A reference from static memory,
// which outlives every destructor, tells the leak checker they are kept on purpose.
void keepScreens()
{
    // volatile keeps the stores from being dropped. At most eight screens are kept.
    [[maybe_unused]] static QScreen* volatile kept[8] = {};
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size() && i < 8; ++i)
        kept[i] = screens.at(i);
}

} // namespace

bool Gallery::registerPage(const char* name, PageFunction page)
{
    // For a duplicate name emplace keeps the first page and this returns false.
    return pages().emplace(QString::fromLatin1(name), page).second;
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    keepScreens();
    QString output = QStringLiteral("screenshots");
    QStringList wanted;
    const QStringList arguments = app.arguments().mid(1);
    // Anything other than --out with a value is taken as a page name. A trailing --out with
    // nothing after it becomes a page name too.
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--out") && i + 1 < arguments.size())
            output = arguments.at(++i);
        else
            wanted << arguments.at(i);
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(output));
        return 1;
    }
    applyStyleSheet();

    FileSession session{QDir(output)};
    int failures = 0;
    for (const auto& [name, page] : pages()) {
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        session.begin(name);
        page(session);
        // Closing the parent and settling after every page runs its deletions before the next page
        // starts.
        session.closeParent();
        session.settle();
        failures += session.failures();
    }
    // Names that match no page count as failures, so the exit code is 1.
    for (const QString& name : wanted) {
        if (pages().count(name) == 0) {
            std::fprintf(stderr, "gallery: no page %s\n", qPrintable(name));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
