#pragma once

#include "SketvonApp.h"
#include "SketvonDoc.h"

#include <QPointer>
#include <QString>
#include <QTest>

#include <initializer_list>

// Opens the drawing as the one the viewer was started for, with views of the layouts
// named (lower case, as the service's manifest names them), and waits until its layout
// tabs are built (the service's thread ends in a failure here, the names set stay).
// Null when it does not open or its views never come.
inline CSketvonDoc* openLaunchDrawing(const QString& path, std::initializer_list<const char*> layoutNames)
{
    CSketvonApp& app = *CSketvonApp::instance();
    CLaunchInfo* launch = app.GetLaunchInfo();
    launch->localPath = CLaunchInfo::launchPath(path);
    for (const char* name : layoutNames)
        launch->viewIdByName.insert(QString::fromLatin1(name), QStringLiteral("v-") + QString::fromLatin1(name));
    QPointer<CSketvonDoc> document = qobject_cast<CSketvonDoc*>(app.openDocumentFile(path));
    if (!document || !QTest::qWaitFor([&document] { return !document || !document->viewsPending(); }, 60000))
        return nullptr;
    return document;
}
