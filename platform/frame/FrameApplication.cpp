/*
 * The application object: it owns the document manager, the profile, the printer, the command
 * router and the context menus, and guards the main frame. The router asks a lambda for its chain
 * on every route. The chain is built fresh from the current activation: active view, its document,
 * active child frame, main frame, then the application. The application itself answers Exit, the
 * recent-file range and Print Setup, and run() frames the event loop between initInstance and
 * exitInstance.
 */
#include "FrameApplication.h"

#include "ChildFrameBase.h"
#include "CommandRouter.h"
#include "ContextMenus.h"
#include "DocumentBase.h"
#include "DocumentManager.h"
#include "DocumentTemplate.h"
#include "MainFrameBase.h"
#include "ViewBase.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>

namespace Frame {

FrameApplication::FrameApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_documents(std::make_unique<DocumentManager>())
{
    // The chain is rebuilt on each call, so it follows activation changes. With no active child
    // frame it holds just the main frame and the application.
    m_router = std::make_unique<CommandRouter>([this] {
        QList<CommandTarget*> chain;
        if (ViewBase* view = activeView()) {
            chain.append(view);
            if (DocumentBase* doc = view->document())
                chain.append(doc);
        }
        if (ChildFrameBase* child = activeChildFrame())
            chain.append(child);
        if (MainFrameBase* frame = mainFrame())
            chain.append(frame);
        // The application comes last, so its own commands are reached only when no earlier target
        // handles the id.
        chain.append(this);
        return chain;
    });
    m_contextMenus = std::make_unique<ContextMenus>(*m_router);
    onCommand(ExitCommand, [this] {
        // With a main frame, closing it ends the program through its own close steps; without one
        // the event loop quits directly.
        if (m_mainFrame)
            m_mainFrame->close();
        else
            quit();
    });
    // Ids FirstRecentFileCommand through LastRecentFileCommand map to list indexes 0 upward.
    onCommandRange(FirstRecentFileCommand, LastRecentFileCommand, [this](int id) { openRecentFile(id); });
    onCommand(PrintSetupCommand, [this] { printSetup(); });
}

FrameApplication::~FrameApplication()
{
    // The main frame goes first, then the documents, while the router and the other members still
    // exist. The guard makes this a no-op when the frame was already deleted.
    delete m_mainFrame.data();
    m_documents.reset();
}

FrameApplication* FrameApplication::instance()
{
    // qobject_cast gives null when no application exists or the running one is not a
    // FrameApplication.
    return qobject_cast<FrameApplication*>(QCoreApplication::instance());
}

int FrameApplication::run()
{
    if (initInstance())
        exec();
    // Runs also after a failed start; deleting through an empty guard does nothing.
    delete m_mainFrame.data();
    return exitInstance();
}

void FrameApplication::setProfileKey(const QString& key, int recentFileCount)
{
    // Replaces any profile made earlier, including the default one profile() creates.
    m_profile = std::make_unique<Profile>(key, applicationName(), recentFileCount);
}

Profile& FrameApplication::profile()
{
    // Without setProfileKey, the first use makes a profile with an empty key.
    if (!m_profile)
        m_profile = std::make_unique<Profile>(QString(), applicationName());
    return *m_profile;
}

QString FrameApplication::programFolder()
{
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        return QString();
    // "/opt/app/bin/../bin" gives "/opt/app/bin/".
    return QDir::cleanPath(dir) + QLatin1Char('/');
}

void FrameApplication::setMainFrame(MainFrameBase* frame)
{
    // Held by QPointer, so a main frame deleted elsewhere reads as null from then on.
    m_mainFrame = frame;
}

MainFrameBase* FrameApplication::mainFrame() const
{
    return m_mainFrame.data();
}

void FrameApplication::addDocumentTemplate(std::unique_ptr<DocumentTemplate> docTemplate)
{
    m_documents->addTemplate(std::move(docTemplate));
}

DocumentBase* FrameApplication::openDocumentFile(const QString& path)
{
    return m_documents->openDocumentFile(path, m_mainFrame.data());
}

DocumentBase* FrameApplication::newDocument()
{
    return m_documents->newDocument(m_mainFrame.data());
}

ChildFrameBase* FrameApplication::activeChildFrame() const
{
    return m_mainFrame ? m_mainFrame->activeChildFrame() : nullptr;
}

ViewBase* FrameApplication::activeView() const
{
    ChildFrameBase* child = activeChildFrame();
    return child ? child->view() : nullptr;
}

DocumentBase* FrameApplication::activeDocument() const
{
    ViewBase* view = activeView();
    return view ? view->document() : nullptr;
}

bool FrameApplication::routeCommand(int id)
{
    return m_router->route(id);
}

void FrameApplication::postCommand(int id)
{
    m_router->post(id);
}

QPrinter* FrameApplication::printer()
{
    // Made on first use and kept, so settings chosen in Print Setup carry over to printing.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return m_printer.get();
}

void FrameApplication::printSetup()
{
    // On the heap under a guard: the main frame may go while the dialog runs.
    QPointer<QPageSetupDialog> dialog = new QPageSetupDialog(printer(), m_mainFrame.data());
    // The dialog edits printer() directly; its result is not checked.
    dialog->exec();
    // Does nothing when the main frame took the dialog with it.
    delete dialog.data();
}

void FrameApplication::openRecentFile(int id)
{
    // A copy, because a successful open adds the file to the recent list and may reorder it.
    // Indexes are taken from this snapshot.
    const QStringList recent = profile().recentFiles();
    // FirstRecentFileCommand + 2 gives index 2, the third entry; with only two entries it is
    // ignored below.
    const int index = id - FirstRecentFileCommand;
    if (index < 0 || index >= recent.size())
        return;
    const QString path = recent.at(index);
    // A file that can no longer be opened leaves the list, as it cannot be chosen again.
    if (!openDocumentFile(path))
        profile().removeRecentFile(path);
}

} // namespace Frame
