/*
 * Runs the viewer's start and end sequences and its application-level commands. The constructor
 * binds the New, Open, About and Help command ids. InitInstance then brings up the drawing
 * runtime, settings, frame, command registration and first document in a fixed order, setting a
 * flag after each stage. ExitInstance, and the destructor for the runtime, use those flags to undo
 * only the stages that ran. The comparison slots are QPointers, so a deleted document reads back
 * as null, and AppViewerHost gives the shared commands the active document, its view and the
 * frame's current section.
 */
#include "SketvonApp.h"

#include "ServiceConfig.h"

#include "AboutDlg.h"
#include "PreviewDIB.h"
#include "ChildFrm.h"
#include "CompareEngine.h"
#include "ContextMenus.h"
#include "DocumentManager.h"
#include "DocumentTemplate.h"
#include "ExGlobal.h"
#include "IDesktopPlatform.h"
#include "MainFrm.h"
#include "OdDbDxfReader.h"
#include "OdEdCommandStack.h"
#include "OdError.h"
#include "OdRxModule.h"
#include "SketvonCommands.h"
#include "SketvonDoc.h"
#include "SketvonView.h"
#include "TagCommands.h"
#include "dialogs/FileDialogs.h"
#include "dialogs/MessageBox.h"
#include "dialogs/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUrl>

CSketvonApp::CSketvonApp(int& argc, char** argv, const QStringList& launchArguments, const QString& token)
    : Frame::FrameApplication(argc, argv), m_launchArguments(launchArguments), m_token(token)
{
    setApplicationName(QStringLiteral("Sketvon"));
    installQtTranslations();
    onCommand(NewCommand, [this] { newDocument(); });
    onCommand(OpenCommand, [this] { OnFileOpen(); });
    onCommand(AboutCommand, [this] { OnAppAbout(); });
    onCommand(HelpCommand, [this] { OnHelp(); });
}

// The translator is parented to the application, so once installed it lives as long as the
// application does. When loading fails, it is deleted at once.
void CSketvonApp::installQtTranslations()
{
    // Qt's own buttons and dialogs (the message boxes' OK, the file dialogs) speak the
    // program's language, Chinese, whatever the system's locale.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator);
        return;
    }
    qWarning("Qt's Chinese translations are missing (Debian package qttranslations5-l10n)");
    delete translator;
}

CSketvonApp::~CSketvonApp()
{
    // Documents hold databases of the runtime: they go while it still runs.
    documentManager().closeAllDocuments();
    // Objects queued with deleteLater are destroyed here, before odUninitialize, rather than on a
    // later event-loop pass that would come too late.
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Guarded by the flag, so a runtime already shut down by ExitInstance is not uninitialized a
    // second time.
    if (m_runtimeStarted) {
        odUninitialize();
        m_runtimeStarted = false;
    }
}

CSketvonApp* CSketvonApp::instance()
{
    return qobject_cast<CSketvonApp*>(Frame::FrameApplication::instance());
}

QString CSketvonApp::GetExeDir() const
{
    return programFolder();
}

void CSketvonApp::SetCompareDoc(int slot, CSketvonDoc* document)
{
    switch (slot) {
    case 0: m_sourceDoc = document; break;
    case 1: m_destDoc = document; break;
    case 2: m_resultDoc = document; break;
    default: break;
    }
}

CSketvonDoc* CSketvonApp::GetCompareDoc(int slot) const
{
    switch (slot) {
    case 0: return m_sourceDoc.data();
    case 1: return m_destDoc.data();
    case 2: return m_resultDoc.data();
    default: return nullptr;
    }
}

namespace {

// The application as the selection and zoom commands see it.
class AppViewerHost : public Sketvon::ViewerHost {
public:
    // Null when there is no application or when the active document is not a CSketvonDoc.
    CSketvonDoc* activeDocument() override
    {
        auto* app = qobject_cast<Frame::FrameApplication*>(QCoreApplication::instance());
        return app ? dynamic_cast<CSketvonDoc*>(app->activeDocument()) : nullptr;
    }
    bool hasView(CSketvonDoc* document) override { return document && document->GetView(); }
    void redrawViews(CSketvonDoc* document) override
    {
        if (document)
            document->updateAllViews();
    }
    void postCommand(int id) override
    {
        if (auto* app = qobject_cast<Frame::FrameApplication*>(QCoreApplication::instance()))
            app->postCommand(id);
    }
    void zoomWindow(const OdGePoint3d& first, const OdGePoint3d& second, OdGsView* view) override
    {
        OdGePoint3d a = first;
        OdGePoint3d b = second;
        CSketvonDoc::zoomWindow(a, b, view);
    }
    bool currentSection(OdDbObjectId& id) override
    {
        // Cleared first. The result is true whenever a main frame exists, whatever id
        // GetCurrentSection leaves.
        id = OdDbObjectId();
        auto* app = qobject_cast<Frame::FrameApplication*>(QCoreApplication::instance());
        auto* frame = app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr;
        if (!frame)
            return false;
        frame->GetCurrentSection(id);
        return true;
    }
    OdExEditorObject* viewEditor(CSketvonDoc* document) override
    {
        CSketvonView* view = document ? document->GetView() : nullptr;
        return view ? ExGlobal::getViewEditor(view) : nullptr;
    }
    void setInsertPointIds(CSketvonDoc* document, const OdDbObjectIdArray& ids) override
    {
        if (document)
            document->SetInsertPointIds(ids);
    }
};

// A static object, so the pointer handed to setViewerHost stays valid until removal clears it.
AppViewerHost g_viewerHost;

} // namespace

void CSketvonApp::RegisterCommands(bool remove)
{
    Sketvon::setViewerHost(remove ? nullptr : &g_viewerHost);
    OdEdCommandStackPtr stack = odedRegCmds();
    for (OdEdCommand* command : Sketvon::commandsInRegistrationOrder()) {
        // The tag commands of the markup review take the place of their stand-ins.
        if (OdEdCommand* tag = tagCommandFor(command->globalName()))
            command = tag;
        // Removal repeats the same substitution, so the stack loses exactly the commands that were
        // added.
        if (remove)
            stack->removeCmd(command);
        else
            stack->addCommand(command);
    }
}

void CSketvonApp::PreLoadState()
{
    contextMenus().addMenu(Frame::StringTable::text(Frame::StringTable::EditMenu), 119);
    contextMenus().addMenu(Frame::StringTable::text(Frame::StringTable::ExplorerMenu), 174);
}

bool CSketvonApp::initInstance()
{
    return InitInstance();
}

int CSketvonApp::exitInstance()
{
    return ExitInstance();
}

bool CSketvonApp::InitInstance()
{
    m_startFailed = true;
    try {
        // The application itself is passed as the system services, so the runtime's file access
        // goes through it.
        odInitialize(static_cast<ExSystemServices*>(this));
        m_runtimeStarted = true;
        // GetExeDir ends with a slash, so importerDir becomes the dwgimport folder inside the
        // program folder, or just dwgimport when the folder is unknown.
        OdDbDwgImportSettings import = odDbDwgImportSettings();
        import.importerDir = OdString(GetExeDir() + QStringLiteral("dwgimport"));
        odDbSetDwgImportSettings(import);
    } catch (...) {
        Frame::FrameMessageBox::show(nullptr, QStringLiteral("Teigha Initialization error"));
        return false;
    }

    // The viewer lies in a folder of the client's: the client's service.ini serves both.
    if (!GetExeDir().isEmpty())
        Brevik::Pav::ServiceConfig::setIniFallbackFolder(QDir::cleanPath(GetExeDir() + QStringLiteral("..")));
    // The comparison's progress texts go to the program's console output.
    CCompareEngine::setConsoleHook([](const OdString& text) { odPrintConsoleString(OD_T("%ls"), text.c_str()); });

    setProfileKey(QStringLiteral("Sketvon"), 4);
    PreLoadState();

    addDocumentTemplate(std::make_unique<Frame::DocumentTemplate>(
        Frame::StringTable::text(Frame::StringTable::DocumentTemplate), [] { return new CSketvonDoc; },
        [] { return new CChildFrame; }, [] { return new CSketvonView; }));

    // The main frame exists before commands are registered and before the first document is made.
    setMainFrame(new CMainFrame);

    try {
        // Marked first: the end removes whatever part of them got in.
        m_commandsRegistered = true;
        RegisterCommands(false);
        ExGlobal::RxInit(true);
        m_kernelStarted = true;
    } catch (const OdError& error) {
        Frame::FrameMessageBox::show(nullptr, error.description().toQString());
        return false;
    }

    m_launchInfo.fill(m_launchArguments, m_token);
    m_token.clear();

    // Modules this runtime does not have load as null and are left out.
    odrxDynamicLinker()->loadModule(OD_T("GripPoints"), true);
    odrxDynamicLinker()->loadModule(OD_T("ExCommands"), true);

    // Without a local path, a blank document is started. A path that fails to open returns null,
    // which ends the start with m_startFailed still true.
    Frame::DocumentBase* document = m_launchInfo.localPath.isEmpty() ? newDocument()
                                                                     : openDocumentFile(m_launchInfo.localPath);
    if (!document)
        return false;

    mainFrame()->showMaximized();
    m_startFailed = false;
    m_started = true;
    return true;
}

int CSketvonApp::ExitInstance()
{
    // Set before the documents close, so any check of isExiting during the close sees that the end
    // sequence is running.
    m_exiting = true;
    // Documents close and their deferred deletions run before commands are removed and the runtime
    // stops, the reverse of the start order.
    documentManager().closeAllDocuments();
    sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (m_commandsRegistered) {
        RegisterCommands(true);
        m_commandsRegistered = false;
    }
    if (m_kernelStarted) {
        ExGlobal::RxInit(false);
        m_kernelStarted = false;
    }
    if (m_runtimeStarted) {
        odUninitialize();
        m_runtimeStarted = false;
    }
    // Exit code 1 when the start never completed or EndWithError ran; otherwise 0.
    return m_startFailed || m_endedWithError ? 1 : 0;
}

void CSketvonApp::EndWithError()
{
    m_endedWithError = true;
    // quit only leaves the event loop; ExitInstance reports the error code afterwards.
    quit();
}

QString CSketvonApp::openFilterText()
{
    // Label and pattern pairs separated by '|', with the list closed by "||".
    QString filter = QStringLiteral("DWG files (*.dwg)|*.dwg|DXF files (*.dxf)|*.dxf|");
    // Loading with the silent flag returns null when the module is absent, so the DGN entry
    // appears only when its importer loads.
    if (!odrxDynamicLinker()->loadModule(OD_T("TD_DgnImport"), true).isNull())
        filter += QStringLiteral("DGN files (*.dgn)|*.dgn|");
    if (!odrxDynamicLinker()->loadModule(OD_T("TD_Dwf7Import"), true).isNull())
        filter += QStringLiteral("DWF files (*.dwf)|*.dwf|XPS files (*.dwfx)|*.dwfx|");
    filter += QStringLiteral("All Files (*.*)|*.*||");
    return filter;
}

void CSketvonApp::OnFileOpen()
{
    // The preview lives only while the dialog is open, and an empty path opens nothing.
    CPreviewDIB preview;
    const QString path = Frame::chooseFileToOpen(mainFrame(), openFilterText(), preview);
    if (!path.isEmpty())
        openDocumentFile(path);
}

void CSketvonApp::OnAppAbout()
{
    CAboutDlg dialog(mainFrame());
    dialog.runModal();
}

QString CSketvonApp::helpPath() const
{
    const QString folder = GetExeDir();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QStringLiteral("help/index.html");
    // isFile rejects both a missing path and a directory of that name.
    return QFileInfo(path).isFile() ? path : QString();
}

void CSketvonApp::OnHelp()
{
    const QString path = helpPath();
    // The same message covers a help page that is missing and one the desktop platform fails to
    // open.
    if (path.isEmpty() || !Brevik::Pav::Platform::desktopPlatform().openDownloadedFile(QUrl::fromLocalFile(path)))
        Frame::FrameMessageBox::show(mainFrame(), QStringLiteral("帮助文件无法打开"), QString(),
                                     Frame::MessageIcon::Exclamation);
}
