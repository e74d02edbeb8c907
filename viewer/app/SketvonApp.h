#pragma once

// The viewer's application object. It is at once the frame layer's application and
// the drawing runtime's system and host services, so the runtime, the documents and
// the commands reach files, messages and the progress meter through it.

#include "ExHostAppServices.h"
#include "ExSystemServices.h"
#include "FrameApplication.h"
#include "LaunchInfo.h"

#include <QPointer>
#include <QStringList>

class CSketvonDoc;

class CSketvonApp : public Frame::FrameApplication, public ExSystemServices, public ExHostAppServices
{
    Q_OBJECT
public:
    static constexpr int NewCommand = 57600;
    static constexpr int OpenCommand = 57601;
    static constexpr int AboutCommand = 57664;
    static constexpr int HelpCommand = 57670;

    // `launchArguments` are the program's arguments as main() copied them (index 0
    // the program); `token` the access token main() settled on. Qt itself is given
    // `argc`/`argv`.
    CSketvonApp(int& argc, char** argv, const QStringList& launchArguments, const QString& token);
    ~CSketvonApp() override;

    static CSketvonApp* instance();

    // The arguments and token main() settles on, given after construction by a program
    // that learns them only once the application object exists; InitInstance reads them.
    void SetLaunchArguments(const QStringList& launchArguments, const QString& token)
    {
        m_launchArguments = launchArguments;
        m_token = token;
    }

    // The program folder with a trailing "/"; empty when it cannot be read.
    QString GetExeDir() const;
    CLaunchInfo* GetLaunchInfo() { return &m_launchInfo; }
    // Slots 0 (source), 1 (destination) and 2 (result); other slots do nothing.
    void SetCompareDoc(int slot, CSketvonDoc* document);
    CSketvonDoc* GetCompareDoc(int slot) const;
    // Adds (false) or removes (true) the commands of group "Sketvon".
    static void RegisterCommands(bool remove);
    void PreLoadState();

    // The filter text of the open dialog.
    static QString openFilterText();
    void OnFileOpen();
    void OnAppAbout();
    void OnHelp();
    // The path Help opens; empty when the program folder has no help page.
    QString helpPath() const;

    bool startFailed() const { return m_startFailed; }
    // True once the start sequence has succeeded.
    bool isStarted() const { return m_started; }
    // True from the end sequence on: documents closing then end nothing more.
    bool isExiting() const { return m_exiting; }

    // Ends the program with exit code 1 (a view that cannot draw).
    void EndWithError();
    bool endedWithError() const { return m_endedWithError; }

    // The start and end sequences; run() calls them.
    bool InitInstance();
    int ExitInstance();

protected:
    bool initInstance() override;
    int exitInstance() override;

private:
    void installQtTranslations();

    QStringList m_launchArguments;
    QString m_token;
    QPointer<CSketvonDoc> m_resultDoc;
    QPointer<CSketvonDoc> m_sourceDoc;
    QPointer<CSketvonDoc> m_destDoc;
    CLaunchInfo m_launchInfo;
    bool m_runtimeStarted = false;
    bool m_commandsRegistered = false;
    bool m_kernelStarted = false;
    bool m_startFailed = false;
    bool m_started = false;
    bool m_exiting = false;
    bool m_endedWithError = false;
};
