#pragma once

#include "CommandTarget.h"
#include "Profile.h"

#include <QApplication>
#include <QPointer>

#include <memory>

class QPrinter;

namespace Frame {

class ChildFrameBase;
class CommandRouter;
class ContextMenus;
class DocumentBase;
class DocumentManager;
class DocumentTemplate;
class MainFrameBase;
class ViewBase;

// The program's application object. A subclass gives the start steps in initInstance()
// and the end steps in exitInstance(); run() calls them around the event loop. It owns
// the profile, the document templates and documents, the main frame, the command router
// and the context menus, and is the last command target of the routing chain.
class FrameApplication : public QApplication, public CommandTarget
{
    Q_OBJECT
public:
    // Commands the application answers itself: exit, and the recent files 1..16.
    static constexpr int ExitCommand = 57665;
    static constexpr int FirstRecentFileCommand = 57616;
    static constexpr int LastRecentFileCommand = 57631;
    // Print Setup: the page setup dialog on printer().
    static constexpr int PrintSetupCommand = 57606;

    FrameApplication(int& argc, char** argv);
    ~FrameApplication() override;

    // The running application object, or null when the application is not ours.
    static FrameApplication* instance();

    // initInstance(); when it succeeds the event loop; then the main frame goes and
    // exitInstance() runs, whose result is returned (also after a failed start).
    int run();

    // Chooses the profile file: <XDG config>/<key>/<application name>.ini, with
    // `recentFileCount` recent files. Until this is called the profile lives under the
    // application name alone.
    void setProfileKey(const QString& key, int recentFileCount = 4);
    Profile& profile();

    // The folder of the program file with a trailing "/"; empty when it cannot be read.
    static QString programFolder();

    // The main frame; the application owns it from here on (it is deleted after the
    // event loop, before exitInstance()).
    void setMainFrame(MainFrameBase* frame);
    MainFrameBase* mainFrame() const;

    DocumentManager& documentManager() { return *m_documents; }
    void addDocumentTemplate(std::unique_ptr<DocumentTemplate> docTemplate);
    // Opens a file as a document (or activates the document already open on it); null
    // when it cannot be opened.
    DocumentBase* openDocumentFile(const QString& path);
    // A new, empty document; null when it cannot be made.
    DocumentBase* newDocument();

    // The active child frame of the main frame, its view and the view's document.
    ChildFrameBase* activeChildFrame() const;
    ViewBase* activeView() const;
    DocumentBase* activeDocument() const;

    // The application's one printer: Print Setup changes it, printing uses it.
    QPrinter* printer();

    CommandRouter& commandRouter() { return *m_router; }
    ContextMenus& contextMenus() { return *m_contextMenus; }
    // Routes `id`: active view, its document, its child frame, the main frame, this.
    bool routeCommand(int id);
    // Routes `id` once control is back in the event loop.
    void postCommand(int id);

protected:
    // The start steps; false ends the program.
    virtual bool initInstance() { return true; }
    // The end steps; the result becomes the program's exit code.
    virtual int exitInstance() { return 0; }

private:
    void openRecentFile(int id);
    void printSetup();

    std::unique_ptr<Profile> m_profile;
    std::unique_ptr<DocumentManager> m_documents;
    std::unique_ptr<CommandRouter> m_router;
    std::unique_ptr<ContextMenus> m_contextMenus;
    QPointer<MainFrameBase> m_mainFrame;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace Frame
